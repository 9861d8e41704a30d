// The working values in the market journal: kept with every computation, read back exactly,
// an older journal upgraded in place, and a continued market's W and forecast from them.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/game.h"
#include "journal/journal.h"
#include "journal/journal_reader.h"
#include "journal/schema.h"
#include "platform/headless.h"
#include "rules/simulated_market.h"
#include "tests/game/game_fixture.h"
#include "tests/journal/sql_reads.h"

namespace blax {
namespace {

using testing::count;
using testing::exec;
using testing::real;
using testing::TempDirectory;

struct JournalValues : ::testing::Test {
  void SetUp() override {
    if (!std::filesystem::exists(testing::factorFilePath())) GTEST_SKIP() << "no factor table";
  }
  std::unique_ptr<MarketJournal> open() { return MarketJournal::open(dir.path(), opening); }
  std::filesystem::path db() const { return dir.path() / kJournalFile; }
  // A market of three stores, its opening and `periods` period ends journaled; the working
  // values of each computation as the session held them.
  std::vector<WorkingValues> play(MarketJournal& journal, int periods) {
    sim = startSimulatedMarket(testing::shippedFactors(), 3, &journal);
    std::vector<WorkingValues> kept = {*sim.session.lastComputation};
    sim.market.workingDecisions[2].marginPercent[3] = 46;
    sim.market.workingDecisions[3].goodsOrdered[1] = 1200;
    for (int p = 1; p <= periods; ++p) {
      playPeriod(sim, &journal);
      kept.push_back(*sim.session.lastComputation);
    }
    return kept;
  }
  TempDirectory dir;
  JournalOpening opening;
  SimulatedMarket sim;
};

TEST_F(JournalValues, EveryComputationKeepsItsWorkingValuesExactly) {
  auto journal = open();
  ASSERT_NE(journal, nullptr);
  const std::vector<WorkingValues> kept = play(*journal, 3);
  journal.reset();

  std::string error;
  auto reader = JournalReader::open(db(), error);
  ASSERT_NE(reader, nullptr) << error;
  const auto line = reader->lineage(reader->latestMarket('A')->id);
  ASSERT_EQ(line.size(), kept.size());
  for (std::size_t i = 0; i < line.size(); ++i) {
    EXPECT_EQ(reader->workingValues(line[i]), kept[i]) << "computation " << line[i].computation;
  }
  // Readable with SQL alone: the price effect of store 2's department 3 in period 2.
  const AppliedEffect* price = nullptr;
  const DepartmentWorkingValues& dept3 = kept[2].stores[2].departments[3];
  for (int i = 0; i < dept3.effectCount; ++i) {
    if (dept3.effects[static_cast<std::size_t>(i)].effect == DemandEffect::kPrice) {
      price = &dept3.effects[static_cast<std::size_t>(i)];
    }
  }
  ASSERT_NE(price, nullptr);
  EXPECT_LT(price->value, 1);
  EXPECT_EQ(real(db(),
                 "SELECT value FROM working_values JOIN computations USING (computation_id)"
                 " WHERE computation = 2 AND store = 2 AND department = 3 AND"
                 " name = 'priceEffect'"),
            price->value.toDouble());
}

TEST_F(JournalValues, AnOlderJournalIsUpgradedInPlace) {
  {
    auto journal = open();
    play(*journal, 1);
    journal->onSessionEnded(sim.market, sim.session, true);
  }
  // As version 1 left it: its tables (no working values), holding the rows played.
  const auto played = dir.path() / "played.db";
  std::filesystem::rename(db(), played);
  {
    sql::Database v1(db(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    upgradeJournal(v1, 0, 1);
    v1.exec("ATTACH DATABASE '" + played.string() + "' AS played");
    v1.exec("INSERT INTO main.markets SELECT * FROM played.markets");
    v1.exec("INSERT INTO main.managers SELECT * FROM played.managers");
    v1.exec(
        "INSERT INTO main.sessions SELECT session_id, market_id, run_date, run_time, continued,"
        " started_at, ended_at, ended_how, resolution, resolved_at FROM played.sessions");
    for (const char* table : {"computations", "commits", "store_results"}) {
      v1.exec(std::string("INSERT INTO main.") + table + " SELECT * FROM played." + table);
    }
  }
  const std::int64_t computations = count(db(), "SELECT count(*) FROM computations");

  auto journal = open();
  ASSERT_NE(journal, nullptr);
  EXPECT_EQ(opening.kind, JournalOpening::Kind::kOpened);
  EXPECT_EQ(count(db(), "PRAGMA user_version"), kJournalVersion);
  EXPECT_EQ(count(db(), "SELECT count(*) FROM computations"), computations);
  EXPECT_EQ(count(db(), "SELECT count(*) FROM working_values"), 0);

  // What version 1 kept has no working values; what this one keeps has.
  JournalReader reader(journal->database());
  const auto line = reader.lineage(reader.latestMarket('A')->id);
  ASSERT_EQ(line.size(), 2u);
  EXPECT_FALSE(reader.workingValues(line.back()));
  sim.session.continuingMarket = true;
  openMarket(sim.market, sim.session, journal.get());
  playPeriod(sim, journal.get());
  const auto longer = reader.lineage(reader.latestMarket('A')->id);
  ASSERT_EQ(longer.size(), 3u);
  EXPECT_EQ(reader.workingValues(longer.back()), sim.session.lastComputation);
}

// The game on the headless PC over a real filebase in `dir`.
struct Program : testing::GameRun {
  Program(const std::filesystem::path& dir, std::string_view script, const DateTime& start)
      : GameRun(dir, script, start, {50, 2}) {}
};

constexpr DateTime kInitialized{1993, 3, 1, 16, 30, 0, 0};
constexpr DateTime kPlayed{1993, 3, 3, 9, 5, 7, 0};
constexpr DateTime kNextDay{1993, 3, 4, 14, 2, 33, 0};
constexpr DateTime kDayAfter{1993, 3, 5, 10, 12, 0, 0};

// A market played one period and saved, then continued by each of `between` (scripts from the
// title on, an hour apart), and then continued once more: W there explains that period.
void continuedMarketExplainsItsLastPeriod(const std::filesystem::path& dir,
                                          std::initializer_list<std::string_view> between) {
  testing::writeEmptyFilebase(dir, kInitialized);
  // Ben's margin of 45 in department 1 sets the stores apart.
  std::optional<WorkingValues> values;
  OneBased<DecisionRecord, 4> decisions;
  {
    // The game holds the filebase's lock until it is gone.
    Program first(dir,
                  "Enter 1 2 'Ann' Enter 'Ben' Enter F1 F10 x F2 I Enter '45' Enter End F10 x"
                  " End x Esc y y",
                  kPlayed);
    ASSERT_EQ(first.run(), 0);
    values = first.game.session().lastComputation;
    decisions = first.game.session().computedDecisions;
    ASSERT_TRUE(values);
  }
  DateTime at = kNextDay;
  for (std::string_view script : between) {
    Program idle(dir, script, at);
    ASSERT_EQ(idle.run(), 0) << script;
    ++at.hour;
  }

  Program continued(dir, "Enter 2 a F2 W", kDayAfter);
  EXPECT_EQ(continued.run(), -1);
  EXPECT_EQ(continued.text(59, 1, 19), " WHY - DEPARTMENTS ");
  EXPECT_EQ(continued.text(2, 3, 9), "PERIOD  1");
  EXPECT_EQ(continued.game.session().lastComputation, values);
  // A forecast keeps the rivals at the decisions that computation read.
  EXPECT_EQ(continued.game.session().computedDecisions, decisions);
  EXPECT_EQ(continued.game.session().computedDecisions[2].marginPercent[1], Real6(45));
  // Every session's loaded state names the period it goes on from.
  EXPECT_EQ(testing::one(dir / kJournalFile,
                         "SELECT group_concat(p.kind || ' ' || p.computation) FROM computations c"
                         " JOIN computations p ON p.computation_id = c.parent_id"
                         " WHERE c.kind = 'loaded'"),
            between.size() == 0 ? "period 1" : "period 1,period 1,period 1");
}

TEST_F(JournalValues, AContinuedMarketExplainsItsLastPeriodFromTheJournal) {
  continuedMarketExplainsItsLastPeriod(dir.path(), {});
}

TEST_F(JournalValues, ASessionBetweenThatComputedNothingChangesNothingOfThat) {
  // Continued and saved without a period computed; continued and left unsaved.
  continuedMarketExplainsItsLastPeriod(dir.path(), {"Enter 2 a Esc y y", "Enter 2 a Esc y n"});
}

TEST_F(JournalValues, AContinuedMarketWithoutItsJournalSaysSo) {
  testing::writeEmptyFilebase(dir.path(), kInitialized);
  {
    Program first(dir.path(), "Enter 1 2 'Ann' Enter 'Ben' Enter Esc y y", kPlayed);
    ASSERT_EQ(first.run(), 0);
  }
  std::filesystem::remove(dir.path() / kJournalFile);
  Program without(dir.path(), "Enter 2 a F2 W", kNextDay);
  EXPECT_EQ(without.run(), -1);
  EXPECT_EQ(without.text(1, 25, 72),
            "No reasons kept for period  1: the market's journal has no entry for it.");
}

}  // namespace
}  // namespace blax
