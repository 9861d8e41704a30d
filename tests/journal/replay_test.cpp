// Replay: a journaled market computed again matches to the last bit; a changed factor table
// or a changed journal is found at the first computation that differs, named by store, period
// and field.

#include "journal/replay.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <charconv>

#include "journal/journal.h"
#include "rules/simulated_market.h"
#include "tests/game/game_fixture.h"

namespace blax {
namespace {

using testing::TempDirectory;

// Plays markets by script with a journal attached, then has replayMarket compute them again from
// the journal file and checks the report's kind, count and message. The fixture supplies a
// temporary folder and the factor table that play and replay share; tests then alter one input,
// either the factors passed to the replay or a byte in the journal, to see the difference found.
// Playing comes first and the journal object is gone before the replay, so what is compared comes
// from the file.
std::string shortest(double v) {
  char buffer[40];
  // to_chars without a precision gives the fewest digits that read back as the same double, so two
  // values one last place apart still print differently.
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

struct ReplayTest : ::testing::Test {
  void SetUp() override {
    // A skip here also skips the test body, which would otherwise run with no factors loaded.
    if (!std::filesystem::exists(testing::factorFilePath())) GTEST_SKIP() << "no factor table";
    factors = testing::shippedFactors();
  }

  // A market of three stores over three sessions: four periods with changing decisions, saved;
  // one period given up with N; two more periods from the saved state.
  void playJournaledMarket() {
    JournalOpening opening;
    auto journal = MarketJournal::open(dir.path(), opening);
    SimulatedMarket sim = startSimulatedMarket(factors, 3, journal.get());
    for (int p = 1; p <= 4; ++p) {
      // p % 3 + 1 moves the margin change around the stores: periods 1 to 4 change stores 2, 3, 1
      // and 2, to 33.5, 37, 40.5 and 44.
      sim.market.workingDecisions[p % 3 + 1].marginPercent[p] = Real6::fromDouble(30 + 3.5 * p);
      sim.market.workingDecisions[2].advertising = Real6(400 * p);
      sim.market.workingDecisions[3].staffChangeDepts134 = static_cast<std::int16_t>(p - 2);
      playPeriod(sim, journal.get());
    }
    journal->onSessionEnded(sim.market, sim.session, true);
    // Taken after period 4, this is the state both later sessions start from, so the period given
    // up in session 2 leaves no trace in session 3.
    const AreaSnapshot saved = snapshotOf(sim.market, 0, 3);

    for (int session = 2; session <= 3; ++session) {
      SimulatedMarket later;
      later.market.factors = factors;
      later.market.activitySummaries = sim.market.activitySummaries;
      loadSnapshot(saved, later.market);
      later.session = sim.session;
      later.session.continuingMarket = true;
      later.session.startDate = "00010" + std::to_string(session);
      openMarket(later.market, later.session, journal.get());
      later.market.workingDecisions[1].goodsOrdered[2] = Real6(20000 + 1000 * session);
      // Session 2 plays one period and session 3 two; only session 3 then ends as saved.
      for (int p = 1; p <= session - 1; ++p) playPeriod(later, journal.get());
      journal->onSessionEnded(later.market, later.session, session == 3);
    }
  }

  std::unique_ptr<JournalReader> reader() {
    std::string error;
    auto r = JournalReader::open(dir.path() / kJournalFile, error);
    EXPECT_NE(r, nullptr) << error;
    return r;
  }

  TempDirectory dir;
  FactorTable factors;
};

// The total is 1 + 4 + 1 + 2: continuing a market adds no opening computation, and a period given
// up still counts.
TEST_F(ReplayTest, EveryComputationOfEverySessionMatches) {
  playJournaledMarket();
  const ReplayReport report = replayMarket(*reader(), 'A', factors);
  EXPECT_EQ(report.kind, ReplayReport::Kind::kMatch) << report.message;
  // The opening one, four period ends, the one given up, two more.
  EXPECT_EQ(report.computations, 8);
  EXPECT_EQ(report.message, "All 8 computations of market area A match the journal.");
}

TEST_F(ReplayTest, AChangedFactorTableIsNamedAsTheCause) {
  playJournaledMarket();
  FactorTable changed = factors;
  // One factor raised by 1% is enough. Which store and field differ first is left open, so only
  // fixed parts of the message are checked.
  changed[20] = changed[20] * Real6::fromDouble(1.01);
  const ReplayReport report = replayMarket(*reader(), 'A', changed);
  ASSERT_EQ(report.kind, ReplayReport::Kind::kDifferent);
  EXPECT_EQ(report.message.rfind("Replay of market area A: ", 0), 0u) << report.message;
  EXPECT_NE(report.message.find(" differs: store "), std::string::npos) << report.message;
  EXPECT_NE(report.message.find("\nThe factor table is not the one the market was played with"
                                " (now sha256 "),
            std::string::npos)
      << report.message;
  EXPECT_NE(report.message.find("): that is the cause."), std::string::npos);
}

TEST_F(ReplayTest, AChangedResultIsFoundByStorePeriodAndField) {
  playJournaledMarket();
  // Store 2's net worth after period 2, one unit in its last place higher.
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open((dir.path() / kJournalFile).c_str(), &h), SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(h,
                     "SELECT computation_id, store_records FROM computations WHERE kind ="
                     " 'period' AND computation = 2",
                     -1, &q, nullptr);
  ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
  const auto id = sqlite3_column_int64(q, 0);
  const auto* blob = static_cast<const std::uint8_t*>(sqlite3_column_blob(q, 1));
  // Copied out because SQLite's blob pointer is no longer valid once the statement is finalized.
  std::vector<std::uint8_t> records(blob, blob + sqlite3_column_bytes(q, 1));
  sqlite3_finalize(q);
  // The records lie one after another in store order, so skipping one record reaches store 2; 522
  // is the offset of its net worth.
  const std::size_t at = StoreDetailRecord::kSize + 522;
  const double original = Real6::decode(records.data() + at).toDouble();
  // The lowest mantissa byte follows the exponent byte, hence at + 1.
  ++records[at + 1];
  const double tampered = Real6::decode(records.data() + at).toDouble();
  sqlite3_prepare_v2(h, "UPDATE computations SET store_records = ? WHERE computation_id = ?", -1,
                     &q, nullptr);
  sqlite3_bind_blob(q, 1, records.data(), static_cast<int>(records.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(q, 2, id);
  ASSERT_EQ(sqlite3_step(q), SQLITE_DONE);
  sqlite3_finalize(q);
  sqlite3_close(h);

  const ReplayReport report = replayMarket(*reader(), 'A', factors);
  ASSERT_EQ(report.kind, ReplayReport::Kind::kDifferent);
  // Compared whole, so a remark about the factor table would fail here: the factors are unchanged
  // and must not be blamed.
  EXPECT_EQ(report.message,
            "Replay of market area A: computation 2 (period 2) differs: store 2,"
            " netWorth: journal " +
                shortest(tampered) + ", replay " + shortest(original));
}

TEST_F(ReplayTest, AMarketTheJournalHoldsFromAStateLoadedReplaysFromThere) {
  SimulatedMarket sim = startSimulatedMarket(factors, 2);
  // Played without a journal, so the file knows nothing of these three periods and the count below
  // is 2, not 5.
  for (int p = 1; p <= 3; ++p) playPeriod(sim);
  {
    JournalOpening opening;
    auto journal = MarketJournal::open(dir.path(), opening);
    sim.session.continuingMarket = true;
    openMarket(sim.market, sim.session, journal.get());
    playPeriod(sim, journal.get());
    playPeriod(sim, journal.get());
  }
  const ReplayReport report = replayMarket(*reader(), 'A', factors);
  EXPECT_EQ(report.kind, ReplayReport::Kind::kMatch) << report.message;
  EXPECT_EQ(report.computations, 2);
}

TEST_F(ReplayTest, AnAreaWithoutAMarketSaysSo) {
  playJournaledMarket();
  const ReplayReport report = replayMarket(*reader(), 'C', factors);
  // An area with no market gets a kind of its own, not a match of zero computations.
  EXPECT_EQ(report.kind, ReplayReport::Kind::kNothing);
  EXPECT_EQ(report.message, "The journal holds no market of area C.");
}

}  // namespace
}  // namespace blax
