// Keeping the journal small: markets no game can play again move to an archive that reads as
// a journal, numbered after what it holds; the whole-file check that the start-up leaves out.

#include "journal/archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journal/journal.h"
#include "journal/journal_reader.h"
#include "rules/simulated_market.h"
#include "tests/game/game_fixture.h"
#include "tests/journal/sql_reads.h"

namespace blax {
namespace {

using testing::exec;
using testing::one;
using testing::TempDirectory;

struct ArchiveTest : ::testing::Test {
  void SetUp() override {
    if (!std::filesystem::exists(testing::factorFilePath())) GTEST_SKIP() << "no factor table";
  }
  std::filesystem::path db() const { return dir.path() / kJournalFile; }
  std::filesystem::path archive() const { return dir.path() / "ARCHIVE.DB"; }
  // A new market of area A, `periods` played, its session saved.
  void playMarket(int stores, int periods) {
    JournalOpening o;
    auto j = MarketJournal::open(dir.path(), o);
    ASSERT_NE(j, nullptr);
    SimulatedMarket s = startSimulatedMarket(testing::shippedFactors(), stores, j.get());
    for (int p = 0; p < periods; ++p) playPeriod(s, j.get());
    j->onSessionEnded(s.market, s.session, true);
  }
  // Each market of the file by its store count, with the computation numbers of its line.
  static std::string markets(const std::filesystem::path& file) {
    std::string error, out;
    auto reader = JournalReader::open(file, error);
    EXPECT_NE(reader, nullptr) << error;
    if (!reader) return error;
    for (const JournalMarket& m : reader->markets()) {
      out += std::to_string(m.storeCount) + ":";
      for (const JournalComputation& c : reader->lineage(m.id)) {
        out += std::to_string(c.computation);
      }
      out += " ";
    }
    return out;
  }

  TempDirectory dir;
};

TEST_F(ArchiveTest, MarketsNoGameCanPlayAgainMoveToTheArchive) {
  playMarket(2, 1);
  playMarket(3, 2);
  playMarket(4, 1);  // the area's latest: stays
  ArchiveResult r = archiveMarkets(db(), archive());
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.markets, 2);
  EXPECT_TRUE(r.shrunk);
  EXPECT_EQ(markets(archive()), "2:01 3:012 ");
  EXPECT_EQ(markets(db()), "4:01 ");
  EXPECT_EQ(one(archive(), "SELECT count(*) FROM store_results"), std::to_string(2 * 2 + 3 * 3));
  EXPECT_EQ(one(db(), "SELECT count(*) FROM store_results"), std::to_string(4 * 2));

  // Later: the market of 4 is replaced, and the next one finishes its game.
  playMarket(2, 3);
  exec(db(),
       "PRAGMA ignore_check_constraints = ON; UPDATE computations SET game_finished = 1"
       " WHERE computation_id = (SELECT max(computation_id) FROM computations)");
  r = archiveMarkets(db(), archive());
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.markets, 2);
  EXPECT_EQ(markets(archive()), "2:01 3:012 4:01 2:0123 ");
  EXPECT_EQ(markets(db()), "");
  EXPECT_EQ(one(archive(), "SELECT count(*) FROM pragma_foreign_key_check"), "0");
  EXPECT_EQ(fullCheck(archive()), "");

  // The journal goes on.
  playMarket(2, 1);
  EXPECT_EQ(markets(db()), "2:01 ");
  EXPECT_EQ(archiveMarkets(db(), archive()).markets, 0);
}

TEST_F(ArchiveTest, AMarketStillBeingPlayedOrOfferedBackStays) {
  playMarket(2, 1);
  {
    // Killed: its periods wait for the recovery question.
    JournalOpening o;
    auto j = MarketJournal::open(dir.path(), o);
    SimulatedMarket s = startSimulatedMarket(testing::shippedFactors(), 3, j.get());
    playPeriod(s, j.get());
  }
  exec(db(), "UPDATE computations SET game_finished = 1");
  EXPECT_EQ(archiveMarkets(db(), archive()).markets, 1);
  EXPECT_EQ(markets(db()), "3:01 ");
}

TEST_F(ArchiveTest, WhatIsNoJournalIsRefusedAndNothingMoves) {
  playMarket(2, 1);
  playMarket(2, 1);
  testing::writeFileBytes(archive(), std::vector<std::uint8_t>(4096, 'x'));
  ArchiveResult r = archiveMarkets(db(), archive());
  EXPECT_NE(r.error, "");
  EXPECT_EQ(r.markets, 0);
  EXPECT_EQ(markets(db()), "2:01 2:01 ");
}

TEST_F(ArchiveTest, TheFullCheckFindsWhatTheStartUpLeavesOut) {
  playMarket(2, 3);
  EXPECT_EQ(fullCheck(db()), "");
  exec(db(), "CREATE TRIGGER t AFTER INSERT ON commits BEGIN SELECT 1; END");
  EXPECT_EQ(fullCheck(db()), "the journal's tables are not its own (unknown trigger t)");
  exec(db(), "DROP TRIGGER t");
  // The computations' pages, scribbled over past the small tables the start-up checks.
  auto bytes = testing::fileBytes(db());
  ASSERT_GT(bytes.size(), 4096u * 12);
  for (std::size_t i = bytes.size() - 4096 * 4; i < bytes.size(); i += 5) bytes[i] ^= 0x5a;
  testing::writeFileBytes(db(), bytes);
  EXPECT_EQ(fullCheck(db()), "the journal is damaged");
}

}  // namespace
}  // namespace blax
