// The export of a journal: the results CSV holds every computation's store records exactly as
// blaxsim writes them, and the decisions CSV, read back as blaxsim reads decisions, computes
// the same market again.

#include "export/journal_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "export/debrief.h"
#include "tests/export/journal_fixture.h"
#include "tests/game/game_fixture.h"

namespace blax {
namespace {

using testing::TempDirectory;

// Reads in binary, so that line ends and odd bytes are compared just as they lie on disk. A file
// that cannot be opened gives an empty string.
std::string contentsOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One change for each store, in periods 1, 2 and 3, naming only a few of the decision fields. What
// a row leaves out has to come from the decisions already in force, which the round-trip test
// below relies on.
constexpr const char* kDecisions =
    "period,store,marginPercent[1],goodsOrdered[2],saleItems[3],advertising,"
    "staffChangeDepts134,borrow\n"
    "1,1,45,2500,3,900,2,0\n"
    "2,2,41.5,1800,0,350,-1,5000\n"
    "3,3,33.3,4100,9,1200,0,0\n";

// Each test plays markets into a journal in an inner block, so that the writer is destroyed before
// exported() or the test itself opens the same file for reading. The areas read back then go to
// the export functions, whose output is compared with what playIntoJournal returned or with fixed
// text.
struct ExportTest : ::testing::Test {
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, so without the table neither the loading below nor the test's
    // body runs.
    if (!std::filesystem::exists(testing::factorFilePath())) GTEST_SKIP() << "no factor table";
    factors = testing::shippedFactors();
    std::istringstream in(kDecisions);
    std::string error;
    // The limits, 3 stores and 4 periods, are the size of the market that the first two tests
    // play.
    changes = *readDecisionChanges(in, 3, 4, error);
  }
  std::unique_ptr<MarketJournal> journalIn(const TempDirectory& d) {
    JournalOpening opening;
    return MarketJournal::open(d.path(), opening);
  }
  // The reader is held by the fixture and not by this function, so it is still open while a test
  // uses the areas. A second call replaces it, so use the areas of the first call before making
  // another.
  std::vector<AreaExport> exported(const TempDirectory& d, std::optional<char> only = {}) {
    std::string error;
    reader = JournalReader::open(d.path() / kJournalFile, error);
    EXPECT_NE(reader, nullptr) << error;
    return collectAreas(*reader, only);
  }

  // Declared first and so destroyed last: the reader is gone before the directory object that its
  // journal lies in.
  TempDirectory dir;
  FactorTable factors;
  std::vector<DecisionChange> changes;
  std::unique_ptr<JournalReader> reader;
};

TEST_F(ExportTest, TheResultsAreEveryComputationAsBlaxsimWritesIt) {
  std::string played;
  {
    auto journal = journalIn(dir);
    played = testing::playIntoJournal(*journal, factors, {'A', {"Ann", "Ben", "Cy"}, 4, changes});
  }
  const auto areas = exported(dir);
  ASSERT_EQ(areas.size(), 1u);
  // The opening and the four periods played make five entries.
  EXPECT_EQ(areas[0].line.size(), 5u);
  std::ostringstream csv;
  writeAreaResultsCsv(csv, areas[0]);
  // Compared as whole text, so the order of the columns and the format of every number count too.
  EXPECT_EQ(csv.str(), played);
  EXPECT_EQ(storeLabel(areas[0], 2), "Store 2 (Ben)");
}

TEST_F(ExportTest, TheDecisionsComputeTheSameMarketAgain) {
  std::string played;
  {
    auto journal = journalIn(dir);
    played = testing::playIntoJournal(*journal, factors, {'A', {"Ann", "Ben", "Cy"}, 4, changes});
  }
  std::ostringstream csv;
  writeAreaDecisionsCsv(csv, exported(dir)[0]);
  const std::string text = csv.str();
  // Store 2 from period 2 on, as the decisions file set it, carried to the later periods.
  EXPECT_NE(text.find("\n2,2,41.5,34,42,36,3950,1800,"), std::string::npos) << text;
  // No row of kDecisions is for period 4: the 41.5 and the 1800 are carried on from period 2,
  // while 34, 42, 36 and 3950 were never set by the file at all.
  EXPECT_NE(text.find("\n4,2,41.5,34,42,36,3950,1800,"), std::string::npos) << text;
  // The leading newline ties the search to the start of a row, where the period stands.
  EXPECT_EQ(text.find("\n0,"), std::string::npos) << "the opening has no decisions of its own";

  std::istringstream in(text);
  std::string error;
  const auto again = readDecisionChanges(in, 3, 4, error);
  ASSERT_TRUE(again) << error;
  // The export writes every store in every period, 4 x 3 = 12 rows, although only three changes
  // went in.
  EXPECT_EQ(again->size(), 12u);
  TempDirectory other;
  // A second directory gives the replayed market a journal of its own.
  auto journal = journalIn(other);
  EXPECT_EQ(testing::playIntoJournal(*journal, factors, {'A', {"Ann", "Ben", "Cy"}, 4, *again}),
            played);
}

TEST_F(ExportTest, EveryAreaInOrderOrTheOneAskedFor) {
  {
    auto journal = journalIn(dir);
    // C is played before A, so the order checked below cannot simply be the order of play.
    testing::playIntoJournal(*journal, factors, {'C', {"Cy", "Di"}, 1, {}});
    testing::playIntoJournal(*journal, factors, {'A', {"Ann", "Ben"}, 2, {}});
  }
  const auto all = exported(dir);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].market.areaLetter, 'A');
  EXPECT_EQ(all[1].market.areaLetter, 'C');
  EXPECT_EQ(all[1].line.size(), 2u);
  const auto one = exported(dir, 'C');
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].market.managers[2], "Di");
  // An area without a market gives an empty list, not an error.
  EXPECT_TRUE(exported(dir, 'B').empty());
}

TEST_F(ExportTest, BothCsvFilesOfEveryAreaLandInAFolderMadeForThem) {
  {
    auto journal = journalIn(dir);
    testing::playIntoJournal(*journal, factors, {'C', {"Cy", "Di"}, 1, {}});
    testing::playIntoJournal(*journal, factors, {'A', {"Ann", "Ben"}, 2, changes});
  }
  const auto areas = exported(dir);
  ASSERT_EQ(areas.size(), 2u);
  const std::filesystem::path out = dir.path() / "class" / "csv";
  std::string error;
  ASSERT_TRUE(writeAreaCsvFiles(out.string(), areas, error)) << error;
  // Two files for each of two areas; the exact count also shows that nothing else is left in the
  // folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), {}), 4);
  for (const AreaExport& a : areas) {
    const std::string stem = (out / "area-").string() + a.market.areaLetter;
    std::ostringstream results, decisions;
    writeAreaResultsCsv(results, a);
    writeAreaDecisionsCsv(decisions, a);
    EXPECT_EQ(contentsOf(stem + "-results.csv"), results.str());
    EXPECT_EQ(contentsOf(stem + "-decisions.csv"), decisions.str());
  }

  // A folder that cannot be made, a file that cannot be written: said with its name.
  const std::filesystem::path blocked = dir.path() / "blocked";
  { std::ofstream(blocked) << "a file"; }
  // A plain file stands where the parent folder should be, so no folder can be made below it,
  // whatever the user's rights.
  EXPECT_FALSE(writeAreaCsvFiles((blocked / "csv").string(), areas, error));
  // rfind from position 0 matches only at the start; the reason after the colon is left open.
  EXPECT_EQ(error.rfind((blocked / "csv").string() + ": ", 0), 0u) << error;
  std::filesystem::remove(out / "area-C-decisions.csv");
  // A folder under the file's own name stops it from being opened for writing. The file has to be
  // removed first, or the folder could not be made.
  std::filesystem::create_directory(out / "area-C-decisions.csv");
  EXPECT_FALSE(writeAreaCsvFiles(out.string(), areas, error));
  EXPECT_EQ(error, (out / "area-C-decisions.csv").string() + ": cannot be written");
}

TEST_F(ExportTest, TheTextReportIsOfOneMarketIntoAFileOrOntoStandardOutput) {
  {
    auto journal = journalIn(dir);
    testing::playIntoJournal(*journal, factors, {'C', {"Cy", "Di"}, 1, {}});
    testing::playIntoJournal(*journal, factors, {'A', {"Ann", "Ben"}, 2, changes});
  }
  const auto both = exported(dir);
  std::ostringstream screen;
  std::string error;
  // The name "-" stands for standard output, which is the stream passed in. With two markets
  // nothing may be written to it, not even a part.
  EXPECT_FALSE(writeDebriefTextFile("-", both, screen, error));
  EXPECT_EQ(error,
            "the journal holds markets of areas A, C: the class report is of one market, chosen "
            "with --area X or --market N");
  EXPECT_EQ(screen.str(), "");

  const auto one = exported(dir, 'A');
  std::ostringstream expected;
  writeDebriefText(expected, debriefOf(one[0]));
  ASSERT_TRUE(writeDebriefTextFile("-", one, screen, error)) << error;
  EXPECT_EQ(screen.str(), expected.str());
  const std::string file = (dir.path() / "report.txt").string();
  ASSERT_TRUE(writeDebriefTextFile(file, one, screen, error)) << error;
  EXPECT_EQ(contentsOf(file), expected.str());

  EXPECT_FALSE(writeDebriefTextFile(dir.path().string(), one, screen, error));
  EXPECT_EQ(error, dir.path().string() + ": cannot be written");
  std::ostringstream closed;
  // With badbit set every write to the stream fails, and the function has to report that instead
  // of success.
  closed.setstate(std::ios::badbit);
  EXPECT_FALSE(writeDebriefTextFile("-", one, closed, error));
  EXPECT_EQ(error, "standard output cannot be written");
}

TEST_F(ExportTest, TheListSaysWhatBecameOfEachMarket) {
  {
    // Four markets in the order in which the list numbers them. The two with saved = false show
    // "-" for the periods played; the third also counts as replaced, because a later market was
    // started in its area C.
    auto journal = journalIn(dir);
    testing::PlayedMarket given{'A', {"Ann", "Ben"}, 1, {}};
    given.saved = false;
    testing::playIntoJournal(*journal, factors, given);
    testing::playIntoJournal(*journal, factors, {'B', {"Cy", "Di"}, 2, {}, "991231", "2359"});
    testing::PlayedMarket two{'C', {"Ed", "Flo"}, 2, {}, "000229", "0001"};
    two.saved = false;
    testing::playIntoJournal(*journal, factors, two);
    testing::playIntoJournal(*journal, factors, {'C', {"Gus", "Hal"}, 1, {}, "270104", "1420"});
  }
  std::string error;
  // Opened here directly, since the list is made from the reader and not from collected areas.
  reader = JournalReader::open(dir.path() / kJournalFile, error);
  ASSERT_NE(reader, nullptr) << error;
  std::ostringstream out;
  writeMarketList(out, *reader);
  EXPECT_EQ(out.str(),
            "Market Area Stores Started            Played State\n"
            "     1 A         2 2027-01-04 09:05  - of 26 1 period computed, not saved\n"
            "     2 B         2 1999-12-31 23:59  2 of 26 not finished\n"
            "     3 C         2 2000-02-29 00:01  - of 26 2 periods not saved, replaced\n"
            "     4 C         2 2027-01-04 14:20  1 of 26 not finished\n");
}

TEST(ExportStamp, IsoDatesAndTimesOrQuestionMarks) {
  struct Case {
    const char* date;
    const char* time;
    const char* shown;
  };
  const Case cases[] = {
      {"270104", "1420", "2027-01-04 14:20"},
      {"930303", " 905", "1993-03-03 09:05"},
      {"691231", "0000", "2069-12-31 00:00"},
      {"700101", "2359", "1970-01-01 23:59"},
      {"271304", "1420", "\?\?\?\?-\?\?-\?\? \?\?:\?\?"},
      {"2701", "1420", "\?\?\?\?-\?\?-\?\? \?\?:\?\?"},
      {"270104", "2460", "\?\?\?\?-\?\?-\?\? \?\?:\?\?"},
      {"27o104", "1420", "\?\?\?\?-\?\?-\?\? \?\?:\?\?"},
  };
  for (const Case& c : cases) EXPECT_EQ(isoStamp(c.date, c.time), c.shown) << c.date << c.time;
}

// A manager's name holding escape sequences and control bytes reaches no export raw.
TEST_F(ExportTest, NamesFromTheJournalShowOnlyPrintableBytes) {
  const std::string hostile = "\x1b[2J\x1b]0;x\x07\x1b[31m\xff";
  {
    auto journal = journalIn(dir);
    testing::playIntoJournal(*journal, factors, {'A', {hostile, "Ben\r\n"}, 1, {}});
  }
  const auto areas = exported(dir);
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_EQ(storeLabel(areas[0], 1), "Store 1 (?[2J?]0;x??[31m?)");
  // Carriage return and newline are replaced one for one as well, so a name cannot break a line of
  // the report.
  EXPECT_EQ(storeLabel(areas[0], 2), "Store 2 (Ben\?\?)");
  std::ostringstream text;
  writeDebriefText(text, debriefOf(areas[0]));
  // The newline is the one control byte allowed, as it ends the report's own lines.
  for (unsigned char c : text.str()) EXPECT_TRUE(c == '\n' || (c >= ' ' && c <= '~')) << int(c);
  EXPECT_NE(text.str().find("Store 1: ?[2J?]0;x??[31m?"), std::string::npos) << text.str();
}

}  // namespace
}  // namespace blax
