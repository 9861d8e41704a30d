// What the users see of a filebase in trouble: a damaged area in the summary and at the
// continue prompt, a save refused for a read-only file, and a save that landed although a
// step after its commit point failed.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "filebase/atomic_file_set.h"
#include "filebase/filebase.h"
#include "rules/market_rules.h"
#include "tests/filebase/filebase_fixture.h"
#include "tests/game/game_fixture.h"

namespace blax::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr DateTime kInitialized{1993, 3, 1, 16, 30, 0, 0};

using Program = testing::GameRun;

// The filebase's files and the factor file; the market journal beside them changes with
// every run and is no part of them.
std::map<std::string, Bytes> filebaseFiles(const std::filesystem::path& dir) {
  auto files = test::snapshot(dir);
  std::erase_if(files, [](const auto& file) { return file.first.starts_with("BIJOURNL."); });
  return files;
}

struct FilebaseFaults : ::testing::Test {
  void SetUp() override {
    if (!std::filesystem::exists(factorFilePath())) GTEST_SKIP() << "no factor table built";
    writeEmptyFilebase(dir.path(), kInitialized);
  }
  std::filesystem::path file(const char* name) const { return dir.path() / name; }

  // Areas A and B hold saved markets of two stores, A after 3 periods, B after 2.
  void twoSavedMarkets() {
    patchRecord<SystemLogRecord>(file(kSystemLogFile), 0,
                                 [](SystemLogRecord& l) { l.lastGameKey.assign("B 1"); });
    for (std::size_t slot : {0u, 1u, 4u, 5u}) {
      patchRecord<ActivitySummaryRecord>(file(kActivitySummaryFile), slot,
                                         [&](ActivitySummaryRecord& a) {
                                           a.numberOfStores = 2;
                                           a.periodsInGame = 12;
                                           a.periodsFinished = slot < 4 ? 3 : 2;
                                           a.netWorth = Real6(123456);
                                           a.managerName.assign(slot % 2 == 0 ? "Ann" : "Ben");
                                           a.lastPlayedDate.assign("930302");
                                           a.lastPlayedTime.assign("1015");
                                         });
    }
  }

  TempDirectory dir;
};

// Net worths far beyond the summary's column (which once stopped the program before the
// summary with a run-time error) are written shortened in it, and their area plays on.
TEST_F(FilebaseFaults, ANetWorthBeyondItsColumnIsShortenedAndItsAreaPlays) {
  twoSavedMarkets();
  patchRecord<ActivitySummaryRecord>(file(kActivitySummaryFile), 1, [](ActivitySummaryRecord& a) {
    a.netWorth = Real6::fromDouble(-1.7e38);
  });
  {
    Program r(dir.path(), "Enter");
    EXPECT_EQ(r.run(), -1);
    const std::string line = r.text(2, 8, 77);
    EXPECT_EQ(line.substr(0, 44), "   A        3       2     Ben               ");
    EXPECT_EQ(line.substr(44, 7), formatSummaryNetWorth(Real6::fromDouble(-1.7e38)));
    EXPECT_EQ(line.substr(51, 9), "         ");  // the columns after it stay in place
    EXPECT_EQ(line.substr(60, 9), "93/MAR/02");
  }
  Program r(dir.path(), "Enter 2 a");
  EXPECT_EQ(r.run(), -1);
  EXPECT_TRUE(r.game.session().continuingMarket);
  EXPECT_EQ(r.game.session().areaLetter, 'A');
}

TEST_F(FilebaseFaults, AFigureTheReportsCannotShowRefusesTheAreaAtTheContinuePrompt) {
  twoSavedMarkets();
  // Area B's store 1 (record 5): a market share that the reports' "times 100" overflows.
  patchRecord<StoreDetailRecord>(file(kStoreDetailFile), 4, [](StoreDetailRecord& s) {
    s.marketShare = Real6::fromDouble(1e37);
  });
  const auto before = filebaseFiles(dir.path());
  {
    Program r(dir.path(), "Enter 2 b");
    EXPECT_EQ(r.run(), -1);
    EXPECT_EQ(r.text(1, 25, 80),
              " Market area B is damaged: record 5 of BI0DR.DAT holds an unusable figure.  *** ");
  }
  Program again(dir.path(), "Enter 2 b x");
  EXPECT_EQ(again.run(), -1);
  EXPECT_EQ(again.text(1, 20, 27), "ENTER MARKET AREA (A-G) ...");  // asked again
  EXPECT_FALSE(again.game.filebase().areaLoaded());
  EXPECT_EQ(filebaseFiles(dir.path()), before);
}

TEST_F(FilebaseFaults, AReadOnlyFileRefusesTheSaveAndTheQuestionStaysOpen) {
  ASSERT_EQ(::chmod(file(kDecisionFile).c_str(), 0444), 0);
  const auto before = filebaseFiles(dir.path());
  {
    Program waiting(dir.path(), "Enter 1 2 'Ann' Enter 'Ben' Enter Esc y y");
    EXPECT_EQ(waiting.run(), -1);
    EXPECT_EQ(waiting.text(1, 25, 80),
              " Not saved: BI0LD.DAT is read-only. Make it writable, or answer N.          *** ");
  }
  {
    Program r(dir.path(), "Enter 1 2 'Ann' Enter 'Ben' Enter Esc y y x");
    EXPECT_EQ(r.run(), -1);
    EXPECT_EQ(r.text(1, 25, 56), " Do you wish to SAVE the results of this session (Y/N) ?");
  }
  Program r(dir.path(), "Enter 1 2 'Ann' Enter 'Ben' Enter Esc y y x n");
  EXPECT_EQ(r.run(), 0);
  EXPECT_EQ(filebaseFiles(dir.path()), before);
}

TEST_F(FilebaseFaults, ASaveThatLandedButCouldNotFinishSaysSoAndAsksNoMore) {
  // The save's first rename, after its commit point, and every rename after it fail.
  auto failingRenames = [] {
    auto ops = std::make_unique<test::FaultyFileOps>();
    ops->countOnly = IoStep::kRename;
    ops->failAt = 0;
    ops->persistent = true;
    ops->failCode = EIO;
    return ops;
  };
  const std::string keys = "Enter 1 2 'Ann' Enter 'Ben' Enter Esc y y";
  {
    auto ops = failingRenames();
    Program waiting(dir.path(), keys, *ops);
    EXPECT_EQ(waiting.run(), -1);
    EXPECT_EQ(waiting.text(1, 25, 80),
              " Saved; finished at next start (BISYSLOG.DAT: error 5, Input/output error)  *** ");
  }
  TempDirectory other;
  writeEmptyFilebase(other.path(), kInitialized);
  {
    auto ops = failingRenames();
    Program r(other.path(), keys + " x", *ops);
    EXPECT_EQ(r.run(), 0);  // no second question: the key ends the program
  }
  // The next start puts the new files in place.
  Filebase next(other.path());
  ASSERT_TRUE(next.lock().ok());
  const Bytes summaries = fileBytes(other.path() / kActivitySummaryFile);
  ASSERT_GE(summaries.size(), ActivitySummaryRecord::kSize);
  EXPECT_EQ(
      ActivitySummaryRecord::decode(std::span<const std::uint8_t, ActivitySummaryRecord::kSize>(
                                        summaries.data(), ActivitySummaryRecord::kSize))
          .managerName.text(),
      "Ann             ");
  EXPECT_FALSE(std::filesystem::exists(other.path() / kCommitMarkerFile));
}

}  // namespace
}  // namespace blax::testing
