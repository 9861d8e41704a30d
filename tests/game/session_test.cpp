// Whole runs of the game over a filebase in a temporary directory: title, summary, market
// setup, play, end of game and save, and a later run that continues.

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/kit.h"
#include "filebase/file_ops.h"
#include "platform/scan_codes.h"
#include "rules/market_rules.h"
#include "tests/game/game_fixture.h"
#include "tests/support/golden_screen.h"

namespace blax::testing {
namespace {

// Reads record `index`, counted from 0, of a file of records without gaps. The check is an EXPECT
// because ASSERT cannot be used in a function that returns a value; a file that is too short
// therefore fails the test and gives a default record instead of reading past the end.
template <class Record>
Record recordIn(const std::filesystem::path& path, std::size_t index) {
  const std::vector<std::uint8_t> bytes = fileBytes(path);
  EXPECT_GE(bytes.size(), (index + 1) * Record::kSize) << path;
  if (bytes.size() < (index + 1) * Record::kSize) return Record{};
  return Record::decode(std::span<const std::uint8_t, Record::kSize>(
      bytes.data() + index * Record::kSize, Record::kSize));
}

// The order of the three times matters: the filebase is made on 1 March, runs start on 3 March
// unless told otherwise, and kLater is the day after. A run whose clock is behind the log is
// turned away.
constexpr DateTime kInitialized{1993, 3, 1, 16, 30, 0, 0};
constexpr DateTime kLater{1993, 3, 4, 14, 2, 33, 0};

// One run of the program in `dir`.
using Program = GameRun;

struct SessionTest : ::testing::Test {
  void SetUp() override {
    // A skip in SetUp also skips the body of the test, so no test goes on without the factor file
    // that writeEmptyFilebase copies.
    if (!std::filesystem::exists(factorFilePath())) GTEST_SKIP() << "no factor table built";
    writeEmptyFilebase(dir.path(), kInitialized);
  }
  std::filesystem::path file(const char* name) const { return dir.path() / name; }
  // GoogleTest makes a new fixture object for each test, so every test starts with its own
  // untouched filebase.
  TempDirectory dir;
};

// Keys from the title to the main screen of a new market with the given names.
std::string newMarketKeys(std::initializer_list<const char*> names) {
  // For {"Ann", "Ben"} this gives "Enter 1 2 'Ann' Enter 'Ben' Enter": past the title, new market,
  // two stores, then the names. The number of names is typed as the store count, so it must be
  // from 2 to 4.
  std::string keys = "Enter 1 " + std::to_string(names.size());
  for (const char* name : names) keys += std::string(" '") + name + "' Enter";
  return keys;
}

// One period: every store commits, then End.
std::string periodKeys(int stores) {
  // periodKeys(2) gives " F1 F10 x F2 F10 x End x". The leading blank lets it be appended directly
  // to other keys.
  std::string keys;
  for (int s = 1; s <= stores; ++s) keys += " F" + std::to_string(s) + " F10 x";
  return keys + " End x";
}

TEST(Title, EscEndsWithoutTouchingAnyFile) {
  TempDirectory empty;
  {
    // The 'a' has no effect on the title. Without a key after Esc the run stops in the exit
    // prompt, where its text and colour can be read.
    Program waiting(empty.path(), "a Esc");
    EXPECT_EQ(waiting.run(), -1);
    EXPECT_EQ(waiting.text(1, 20, 48), "ESC ===>   E X I T  selected,  press any key ...");
    EXPECT_EQ(waiting.hp.attrAt(1, 20), 0x0E);
  }
  {
    Program r(empty.path(), "Esc x");
    EXPECT_EQ(r.run(), 0);
    // The directory must stay empty: a run that ends at the title may not leave even a helper file
    // behind.
    EXPECT_TRUE(std::filesystem::is_empty(empty.path()));
    // The screen is handed back with the usual light grey on black and a visible cursor.
    EXPECT_EQ(r.hp.screen().textAttribute(), 0x07);
    EXPECT_TRUE(r.hp.screen().cursorVisible());
  }
}

TEST(Title, PictureIsLeftForTheTextModeBeforeGoingOn) {
  const std::filesystem::path picture =
      std::filesystem::path(BLAX_BINARY_DIR) / "data" / "blax31x.PCX";
  if (!std::filesystem::exists(picture)) GTEST_SKIP() << "no title picture built";
  for (const char* key : {"Enter", "Esc"}) {
    TempDirectory d;
    std::filesystem::copy_file(picture, d.path() / "blax31x.PCX");
    // Both scripts run out, hence -1: after Enter the run waits at the error for the missing
    // filebase, after Esc at the exit prompt. The directory holds nothing but the picture.
    Program r(d.path(), std::string("a ") + key);
    EXPECT_EQ(r.run(), -1) << key;
    EXPECT_TRUE(r.game.session().pictureShown) << key;
    EXPECT_EQ(r.game.session().savedTextMode, Vga::kColourText) << key;
    EXPECT_EQ(r.hp.vga().mode(), Vga::kColourText) << key;
    // Enter goes on to the loading, where the cursor is hidden again.
    if (std::string_view(key) == "Enter") {
      EXPECT_FALSE(r.hp.screen().cursorVisible());
    }
  }
}

TEST(Title, MonochromeAdapter) {
  TempDirectory empty;
  {
    // In a colour text mode the program cannot run there: it ends at once.
    Program r(empty.path(), "");
    // The adapter is changed between construction and run(), since it is run() that looks at it.
    r.hp.screen().setMonochromeAdapter(true);
    EXPECT_EQ(r.run(), 0);
    // Not a single frame was presented, so the program ended before it drew anything.
    EXPECT_EQ(r.hp.presents(), 0u);
  }
  {
    Program r(empty.path(), "Enter");
    r.hp.screen().setMonochromeAdapter(true);
    // With the mode set to monochrome text as well, the same adapter is accepted and the run gets
    // as far as the missing filebase.
    r.hp.vga().setMode(Vga::kMonoText);
    EXPECT_EQ(r.run(), -1);
    EXPECT_TRUE(r.game.session().monochrome);
    EXPECT_EQ(r.game.session().savedTextMode, Vga::kMonoText);
    EXPECT_EQ(r.hp.vga().mode(), Vga::kMonoText);
    EXPECT_EQ(r.game.kit().messageAttribute, 0x0C);
    EXPECT_EQ(r.hp.attrAt(1, 25), 0x0C);  // the file error on the monochrome message line
  }
}

TEST(Title, MissingFilebaseShowsItsMessageAndStops) {
  TempDirectory empty;
  {
    Program waiting(empty.path(), "Enter");
    EXPECT_EQ(waiting.run(), -1);
    EXPECT_EQ(waiting.text(1, 25, 40), " I/O RESET  ERROR --- File: BISYSLOG.DAT");
  }
  {
    Program r(empty.path(), "Enter x");
    EXPECT_EQ(r.run(), 1);  // the game could not start
  }
}

TEST_F(SessionTest, SummaryOfANewFilebaseMatchesItsGoldenScreen) {
  Program r(dir.path(), "Enter 2 Up Down");  // '2' and the arrows do nothing before a first save
  EXPECT_EQ(r.run(), -1);
  EXPECT_TRUE(matchesGoldenScreen(r.hp.screen(), "tests/game/golden/summary.txt"));
}

TEST_F(SessionTest, NewMarketPromptsAndStoreCount) {
  {
    Program r(dir.path(), "Enter 1 5 x");  // '5' and 'x' end the field and the prompt comes again
    EXPECT_EQ(r.run(), -1);
    EXPECT_EQ(r.text(1, 20, 57), "Market area assigned is A.  Enter No. of stores (2-4) ...");
    EXPECT_EQ(r.hp.attrAt(1, 20), 0x1E);
    // The prompt fills columns 1 to 57, so the arrow stands after two blanks.
    EXPECT_EQ(r.hp.charAt(60, 20), cp437::kArrowDown);
    EXPECT_EQ(r.hp.charAt(1, 22), cp437::kDarkShade);  // the menu legend is gone
  }
  {
    Program names(dir.path(), "Enter 1 3 Space Enter");  // a name of one blank is asked again
    EXPECT_EQ(names.run(), -1);
    EXPECT_EQ(names.text(1, 20, 40), "Enter the Manager's Name for Store No. 1");
    // The store count has been typed, but the session does not take it over while the names are
    // still being entered.
    EXPECT_EQ(names.game.session().storeCount, 0);
  }
}

TEST_F(SessionTest, NewMarketIsSetUpPlayedAndSaved) {
  {
    // The third name is left empty and is stored as 16 blanks, unlike a typed single blank, which
    // is asked for again. At the end Esc leaves the main screen, the first y confirms and the
    // second answers the save question.
    Program r(dir.path(), newMarketKeys({"Ann", "Ben", ""}) + " Esc y y");
    r.hp.random().script({50, 3});  // r = 50: 15 + 3 periods
    EXPECT_EQ(r.run(), 0);
    const SessionState& s = r.game.session();
    EXPECT_EQ(s.areaLetter, 'A');
    EXPECT_EQ(s.storeCount, 3);
    EXPECT_EQ(s.gameLength, 18);
    EXPECT_EQ(s.managerName[3], std::string(16, ' '));
    EXPECT_GE(r.hp.random().randomizeCalls(), 1);

    const auto log = recordIn<SystemLogRecord>(file("BISYSLOG.DAT"), 0);
    EXPECT_EQ(log.lastGameKey.text(), "A 1");
    EXPECT_EQ(log.lastAreaLetter, 'A');
    EXPECT_EQ(log.logDate.text(), "930303");
    EXPECT_EQ(log.logTime.text(), " 905 7");  // seconds with a leading blank
    // Area A has records 0 to 3 of the file, one for each possible store. Files count from 0 but
    // the arrays in memory from 1, hence k - 1.
    for (int k = 1; k <= 3; ++k) {
      const auto slot = recordIn<ActivitySummaryRecord>(file("BI0LG.DAT"), k - 1);
      EXPECT_EQ(slot.numberOfStores, 3);
      EXPECT_EQ(slot.periodsInGame, 18);
      EXPECT_EQ(slot.periodsFinished, 0);
      EXPECT_EQ(slot.startDate.text(), "930303");
      EXPECT_EQ(slot.startTime.text(), " 905");
      EXPECT_EQ(slot.lastPlayedTime.text(), " 905");
      EXPECT_EQ(slot.gameFinished, 'N');
      EXPECT_EQ(slot.winner, 'N');
    }
    EXPECT_EQ(recordIn<ActivitySummaryRecord>(file("BI0LG.DAT"), 0).managerName.text(),
              "Ann             ");
    // The market has three stores, so the fourth record of the area stays without any.
    EXPECT_EQ(recordIn<ActivitySummaryRecord>(file("BI0LG.DAT"), 3).numberOfStores, 0);

    // Started but never computed: not in the summary, yet its area is taken, and it can be
    // continued by its letter.
  }
  {
    Program next(dir.path(), "Enter 1", kLater);
    EXPECT_EQ(next.run(), -1);
    // The window's first line is on row 6. The bottom marker directly below it on row 7 means that
    // no market is listed.
    EXPECT_EQ(next.text(2, 7, 22), "--- Bottom of Data ---");
    EXPECT_EQ(next.text(1, 20, 26), "Market area assigned is B.");
  }
  {
    Program cont(dir.path(), "Enter 2 a", kLater);
    EXPECT_EQ(cont.run(), -1);
    EXPECT_TRUE(cont.game.session().continuingMarket);
    // No period was computed before the save, so the market goes on with its first.
    EXPECT_EQ(cont.game.session().currentPeriod, 1);
    EXPECT_EQ(cont.game.session().gameLength, 18);
    EXPECT_EQ(cont.text(4, 5, 16), " Market Area  A ");
  }
}

TEST_F(SessionTest, ContinuedMarketShowsInTheSummaryAndGoesOn) {
  // These outlive the first program, which must be destroyed at the end of its block: as long as
  // it lives it holds the filebase, and the next program would be refused.
  Real6 worth, firstWorth;
  {
    // Store 1 advertises more than store 2, so the two stores' figures differ.
    std::string advertise = " F1 I Enter";
    // Twelve Enters, for rows 5 to 16, step over the fields before advertising. If the order of
    // the fields changed, the 2000 would land elsewhere and the ASSERT_EQ below would stop the
    // test.
    for (int row = 5; row < 17; ++row) advertise += " Enter";
    advertise += " '2000' Enter End";
    Program first(dir.path(), newMarketKeys({"Ann", "Ben"}) + advertise + periodKeys(2) +
                                  periodKeys(2) + " Esc y y");
    EXPECT_EQ(first.run(), 0);
    worth = first.game.market().storeRecords[2].netWorth;
    firstWorth = first.game.market().storeRecords[1].netWorth;
    ASSERT_EQ(first.game.market().workingDecisions[1].advertising, Real6(2000));
  }
  {
    Program next(dir.path(), "Enter", kLater);
    EXPECT_EQ(next.run(), -1);
    // Top marker, two stores, separator and bottom marker.
    ASSERT_EQ(next.game.summaryLines().size(), 5u);
    // Row 6 shows the first summary line, so store 1 is on row 7 and store 2 on row 8. The window
    // starts at column 2, which makes position 0 of this string position 0 of the summary line.
    const std::string line = next.text(2, 8, 77);
    EXPECT_EQ(line.substr(0, 42), "   A        2       2     Ben             ");
    EXPECT_EQ(line.substr(44, 7), formatSummaryNetWorth(worth));
    // A worth of zero would also match if the figure had never been saved, so it is ruled out
    // here.
    EXPECT_NE(line.substr(44, 7), "      0");
    const std::string firstLine = next.text(2, 7, 77);
    EXPECT_EQ(firstLine.substr(0, 42), "   A        2       1     Ann             ");
    EXPECT_EQ(firstLine.substr(44, 7), formatSummaryNetWorth(firstWorth));
    // Different figures prove that each line shows its own store's worth and not the same one
    // twice.
    EXPECT_NE(firstLine.substr(44, 7), line.substr(44, 7));
    // The blanks at the start include the empty WINNER column. The date is that of the run that
    // saved, not of this later one.
    EXPECT_EQ(line.substr(51, 25), "         93/MAR/03   9:05");
    EXPECT_EQ(next.text(2, 9, 2), "  ");
    EXPECT_EQ(next.text(2, 10, 22), "--- Bottom of Data ---");
  }
  {
    Program cont(dir.path(), "Enter 2 a F2", kLater);
    EXPECT_EQ(cont.run(), -1);
    const SessionState& s = cont.game.session();
    // Two periods were played and saved, so the third is next.
    EXPECT_EQ(s.currentPeriod, 3);
    EXPECT_EQ(s.storeCount, 2);
    EXPECT_EQ(s.managerName[2], "Ben             ");
    EXPECT_FALSE(s.gameFinished);
    EXPECT_EQ(cont.game.market().storeRecords[2].netWorth, worth);
    EXPECT_EQ(cont.text(34, 18, 2), " 3");
    EXPECT_EQ(cont.text(27, 21, 3), "Ben");
    // The arrows are not carried over from the earlier run: a continued market starts again with
    // '=' in all four places.
    for (int x : {27, 42, 56, 69}) EXPECT_EQ(cont.hp.charAt(x, 5), '=');
  }
}

TEST_F(SessionTest, DateBeforeTheLogEndsWithoutSaveQuestion) {
  const auto before = fileBytes(file("BISYSLOG.DAT"));
  {
    // 28 February is before the filebase was made on 1 March, which is enough to stop the program
    // before the menu.
    Program waiting(dir.path(), "Enter", DateTime{1993, 2, 28, 12, 0, 0, 0});
    EXPECT_EQ(waiting.run(), -1);
    EXPECT_EQ(waiting.text(1, 25, 58),
              " System DATE/TIME inconsistent with Log date.  Restart ...");
  }
  {
    Program r(dir.path(), "Enter x", DateTime{1993, 2, 28, 12, 0, 0, 0});
    EXPECT_EQ(r.run(), 0);  // no save question: the script has no answer for it
    EXPECT_EQ(fileBytes(file("BISYSLOG.DAT")), before);
  }
}

TEST_F(SessionTest, EscAtTheMenuSavesNothing) {
  const auto before = fileBytes(file("BI0LG.DAT"));
  {
    Program r(dir.path(), "Enter Esc");
    EXPECT_EQ(r.run(), 0);  // no save question: the script has no answer for it
    EXPECT_EQ(fileBytes(file("BI0LG.DAT")), before);

    // Esc inside an entry leaves only Esc working at the menu.
  }
  {
    // After the first Esc the 1 and the 2 do nothing, and the last Esc ends the program. If the 1
    // still started an entry, the 2 would be taken as its store count.
    Program entry(dir.path(), "Enter 1 Esc 1 2 Esc");
    EXPECT_EQ(entry.run(), 0);
    EXPECT_EQ(entry.game.session().storeCount, 0);
  }
}

TEST_F(SessionTest, ASecondProgramOnTheFilebaseStops) {
  Program first(dir.path(), "Enter");
  EXPECT_EQ(first.run(), -1);  // holds the filebase at its menu
  Program second(dir.path(), "Enter");
  EXPECT_EQ(second.run(), -1);
  EXPECT_EQ(second.text(1, 25, 40), " The BLAX INC. filebase is in use by ano");
  Program third(dir.path(), "Enter x");
  EXPECT_EQ(third.run(), 1);  // could not start
  EXPECT_TRUE(third.game.summaryLines().empty());
}

TEST_F(SessionTest, AnsweringNWritesNothing) {
  const auto before = fileBytes(file("BI0DR.DAT"));
  const auto log = fileBytes(file("BISYSLOG.DAT"));
  {
    // A whole period is computed first, so there are new results that a save would have written.
    // The last n declines it.
    Program r(dir.path(), newMarketKeys({"Ann", "Ben"}) + periodKeys(2) + " Esc y n");
    EXPECT_EQ(r.run(), 0);
    EXPECT_EQ(fileBytes(file("BI0DR.DAT")), before);
    EXPECT_EQ(fileBytes(file("BISYSLOG.DAT")), log);
  }
}

TEST_F(SessionTest, FailedSaveAsksAgain) {
  // Declared outside the blocks because both programs use it by reference, so it must outlive
  // them.
  FullDiskOps ops;
  // Only the next durable write fails. The count drops to 0 with it, and later writes reach the
  // disk.
  ops.failures = 1;
  {
    Program waiting(dir.path(), newMarketKeys({"Ann", "Ben"}) + " Esc y y", ops);
    EXPECT_EQ(waiting.run(), -1);
    EXPECT_NE(waiting.text(1, 25, 79).find("No space left on device"), std::string::npos);

    // The first run has used up the failure, so it is set again for the second.
    ops.failures = 1;
  }
  {
    // The x acknowledges the error and the last y answers the question when it comes again. By
    // then the disk has room, and the save succeeds.
    Program r(dir.path(), newMarketKeys({"Ann", "Ben"}) + " Esc y y x y", ops);
    EXPECT_EQ(r.run(), 0);
    EXPECT_EQ(recordIn<ActivitySummaryRecord>(file("BI0LG.DAT"), 0).periodsInGame,
              r.game.session().gameLength);
  }
}

TEST_F(SessionTest, InactiveAndDamagedAreasAreRefused) {
  // Any key that differs from that of a fresh filebase will do. Before a first save the menu
  // ignores '2', and the areas could not be reached at all.
  patchRecord<SystemLogRecord>(file("BISYSLOG.DAT"), 0,
                               [](SystemLogRecord& l) { l.lastGameKey.assign("C 3"); });
  // Each area has four records, so record 4 is the first of area B. Seven stores are outside 2 to
  // 4, and the 12 periods keep the area from counting as merely inactive.
  patchRecord<ActivitySummaryRecord>(file("BI0LG.DAT"), 4, [](ActivitySummaryRecord& a) {
    a.numberOfStores = 7;
    a.periodsInGame = 12;
  });
  {
    // Area A was left as initialized, with no stores, and is therefore inactive.
    Program inactive(dir.path(), "Enter 2 a");
    EXPECT_EQ(inactive.run(), -1);
    EXPECT_EQ(inactive.text(1, 25, 22), "Inactive market area. ");
  }
  {
    Program damaged(dir.path(), "Enter 2 b");
    EXPECT_EQ(damaged.run(), -1);
    EXPECT_NE(damaged.text(1, 25, 79).find("Market area B is damaged"), std::string::npos);
  }
  {
    Program other(dir.path(), "Enter 2 h");  // not A to G: asked again without a message
    EXPECT_EQ(other.run(), -1);
    EXPECT_EQ(other.text(1, 20, 27), "ENTER MARKET AREA (A-G) ...");
    EXPECT_EQ(other.hp.attrAt(1, 25), 0x74);
    // The menu's own prompt is still on the message line, which shows that h brought no message.
    EXPECT_EQ(other.text(1, 25, 24), "  Enter your choice ... ");
  }
}

TEST_F(SessionTest, NoAreaFreeThisMinuteStaysInTheMenu) {
  patchRecord<SystemLogRecord>(file("BISYSLOG.DAT"), 0,
                               [](SystemLogRecord& l) { l.lastGameKey.assign("G 2"); });
  // a * 4 is the first record of each area, and giving these a store count is enough to make all
  // seven areas count as in use.
  for (std::size_t a = 0; a < 7; ++a) {
    patchRecord<ActivitySummaryRecord>(file("BI0LG.DAT"), a * 4, [](ActivitySummaryRecord& r) {
      r.numberOfStores = 2;
      r.periodsInGame = 12;
      r.periodsFinished = 1;
      r.gameFinished = 'N';
      // Together with the time below this is the minute at which the headless clock starts. An
      // area played in the current minute is not given away, so none is left.
      r.lastPlayedDate.assign("930303");
      r.lastPlayedTime.assign(" 905");
    });
  }
  {
    Program waiting(dir.path(), "Enter 1");
    EXPECT_EQ(waiting.run(), -1);
    EXPECT_NE(waiting.text(1, 25, 79).find("No market area is free"), std::string::npos);
  }
  {
    // The x acknowledges the message. The run then waits at the menu instead of ending, hence -1.
    Program r(dir.path(), "Enter 1 x");
    EXPECT_EQ(r.run(), -1);
    EXPECT_EQ(r.text(30, 20, 16), "START NEW MARKET");  // back at the menu
  }
}

TEST_F(SessionTest, AnUnfinishedGameIsReplacedOnlyWhenAskedTo) {
  // All seven areas in use; B, played least recently, has 3 of its 14 periods behind it.
  patchRecord<SystemLogRecord>(file("BISYSLOG.DAT"), 0,
                               [](SystemLogRecord& l) { l.lastGameKey.assign("G 2"); });
  for (std::size_t a = 0; a < 7; ++a) {
    patchRecord<ActivitySummaryRecord>(file("BI0LG.DAT"), a * 4, [a](ActivitySummaryRecord& r) {
      r.numberOfStores = 2;
      r.periodsInGame = a == 1 ? 14 : 12;
      r.periodsFinished = a == 1 ? 3 : 5;
      r.gameFinished = 'N';
      r.lastPlayedDate.assign(a == 1 ? "930227" : "930301");
      r.lastPlayedTime.assign("1200");
    });
  }
  const std::string question =
      "Market area B holds an unfinished game (3 of 14 periods).  Replace it (Y/N) ?";
  const auto summaries = fileBytes(file("BI0LG.DAT"));
  {
    Program asked(dir.path(), "Enter 1");
    EXPECT_EQ(asked.run(), -1);
    EXPECT_EQ(asked.text(1, 25, 79), question + "  ");
    EXPECT_EQ(asked.hp.attrAt(1, 25), 0x74);
  }
  {
    // N: back at the menu, nothing changed; the menu works as before.
    Program no(dir.path(), "Enter 1 n");
    EXPECT_EQ(no.run(), -1);
    EXPECT_EQ(no.text(30, 20, 16), "START NEW MARKET");
    EXPECT_EQ(no.text(1, 25, 24), "  Enter your choice ... ");
    EXPECT_EQ(no.game.session().storeCount, 0);
    EXPECT_EQ(no.game.market().activitySummaries[5].periodsFinished, 3);
  }
  {
    // Once the game before has let the filebase go.
    Program left(dir.path(), "Enter 1 x n Esc");  // other keys wait for the answer
    EXPECT_EQ(left.run(), 0);
    EXPECT_EQ(fileBytes(file("BI0LG.DAT")), summaries);
  }
  {
    Program yes(dir.path(), "Enter 1 y");
    EXPECT_EQ(yes.run(), -1);
    EXPECT_EQ(yes.text(1, 20, 26), "Market area assigned is B.");
  }
  {
    // A finished game goes without a question.
    patchRecord<ActivitySummaryRecord>(file("BI0LG.DAT"), 4 * 4,
                                       [](ActivitySummaryRecord& r) { r.gameFinished = 'Y'; });
    Program finished(dir.path(), "Enter 1");
    EXPECT_EQ(finished.run(), -1);
    EXPECT_EQ(finished.text(1, 20, 26), "Market area assigned is E.");
  }
}

TEST_F(SessionTest, TheRunsGameLengthGoesToEveryNewMarket) {
  {
    Program r(dir.path(), newMarketKeys({"Ann", "Ben"}) + " Esc y y");
    // Must be set before run(). The length then comes from here and not from the random draw.
    r.game.setNewMarketLength(9);
    r.hp.random().script({100});  // a draw would give 26
    EXPECT_EQ(r.run(), 0);
    EXPECT_EQ(r.game.session().gameLength, 9);
    EXPECT_EQ(recordIn<ActivitySummaryRecord>(file("BI0LG.DAT"), 0).periodsInGame, 9);
  }
  {
    // A continued market keeps its own length.
    Program cont(dir.path(), "Enter 2 a", kLater);
    // Were the setting applied to continued markets too, the length below would be 20 instead of
    // the saved 9.
    cont.game.setNewMarketLength(20);
    EXPECT_EQ(cont.run(), -1);
    EXPECT_EQ(cont.game.session().gameLength, 9);
  }
}

TEST_F(SessionTest, SummaryScrollsOverMoreThanTwelveLines) {
  patchRecord<SystemLogRecord>(file("BISYSLOG.DAT"), 0,
                               [](SystemLogRecord& l) { l.lastGameKey.assign("D 5"); });
  // Sixteen records fill areas A to D with four stores each.
  for (std::size_t slot = 0; slot < 16; ++slot) {
    patchRecord<ActivitySummaryRecord>(file("BI0LG.DAT"), slot, [](ActivitySummaryRecord& r) {
      r.numberOfStores = 4;
      r.periodsInGame = 20;
      r.periodsFinished = 5;
      r.lastPlayedDate.assign("930301");
      r.lastPlayedTime.assign("1200");
    });
  }
  // 22 lines: the window first shows lines 11 to 22.
  {
    Program r(dir.path(), "Enter");
    EXPECT_EQ(r.run(), -1);
    // Two markers and four areas of four stores and a separator each: 2 + 4 * 5 = 22.
    ASSERT_EQ(r.game.summaryLines().size(), 22u);
    EXPECT_EQ(r.text(2, 17, 22), "--- Bottom of Data ---");
    EXPECT_EQ(r.text(2, 6, 77), r.game.summaryLines()[10].substr(0, 77) +
                                    std::string(77 - r.game.summaryLines()[10].size(), ' '));
  }
  std::string up = "Enter";
  for (int i = 0; i < 11; ++i) up += " Up";  // ten lines up, then one that does nothing
  {
    Program top(dir.path(), up);
    EXPECT_EQ(top.run(), -1);
    EXPECT_EQ(top.text(2, 6, 19), "--- Top of Data ---");
  }
  {
    Program back(dir.path(), up + " Down Down");
    EXPECT_EQ(back.run(), -1);
    // Two steps down from the top lead to index 2. If the eleventh Up had been counted, the window
    // would be one line short of that.
    EXPECT_EQ(back.text(2, 6, 77), back.game.summaryLines()[2].substr(0, 77) +
                                       std::string(77 - back.game.summaryLines()[2].size(), ' '));
  }
}

TEST_F(SessionTest, GamePlayedToItsEnd) {
  // The blanks typed after Ann are there to show that the winner line drops them.
  std::string keys = newMarketKeys({"Ann  ", "Ben"});
  for (int p = 1; p <= 9; ++p) keys += periodKeys(2);
  // I, End and F10 are tried once more after the ninth period. The current period of 10 checked
  // below shows that they did not compute another one.
  keys += " I x End x F10 x F1 B End Esc y";
  {
    Program waiting(dir.path(), keys);
    // The script must be given before run(), as the length is drawn when the market is set up.
    waiting.hp.random().script({0});  // nine periods
    EXPECT_EQ(waiting.run(), -1);     // waits in the flicker of the END OF GAME screen
    const SessionState& s = waiting.game.session();
    EXPECT_TRUE(s.gameFinished);
    EXPECT_EQ(s.currentPeriod, 10);
    EXPECT_EQ(waiting.text(62, 1, 16), " END OF GAME ...");
    EXPECT_EQ(waiting.text(16, 6, 50), "After  9 periods of market competition the manager");
    // Equal default play ties: the lower store number wins; the name loses its blanks.
    EXPECT_EQ(waiting.text(16, 7, 37), "of  Store No. 1,  Ann,  is the WINNER");
    EXPECT_EQ(waiting.hp.attrAt(16, 7), 0x03);
    // Column 20 is the S of "Store No. 1", which is highlighted like the winner's line in the
    // table. Columns 16 and 41 belong to the plain words on either side.
    EXPECT_EQ(waiting.hp.attrAt(20, 7), 0x0E);
    EXPECT_EQ(waiting.hp.attrAt(41, 7), 0x03);
    EXPECT_EQ(waiting.text(16, 8, 46), "based on the net worth of the BLAX INC. store.");
    EXPECT_EQ(waiting.text(32, 11, 16), "Congratulations!");
    EXPECT_EQ(waiting.text(28, 14, 23), "STORE No.   $ NET WORTH");
    const int worth = waiting.game.market().storeRecords[1].netWorth.roundToInt();
    std::string figure = std::to_string(worth);
    // Pads the figure on the left to six characters, so 12345 becomes " 12345". A longer one is
    // left as it is.
    figure.insert(0, figure.size() < 6 ? 6 - figure.size() : 0, ' ');
    EXPECT_EQ(waiting.text(30, 15, 13 + static_cast<int>(figure.size())), "1            " + figure);
    EXPECT_EQ(waiting.hp.attrAt(30, 15), 0x0E);
    EXPECT_EQ(waiting.text(30, 16, 1), "2");
    EXPECT_EQ(waiting.hp.attrAt(30, 16), 0x03);
    EXPECT_EQ(waiting.text(1, 25, 29), "Press  ANY KEY  to  CONTINUE ");
    EXPECT_EQ(waiting.hp.charAt(71, 21), cp437::kFullBlock);
    EXPECT_EQ(waiting.hp.attrAt(71, 21), 0x08);
    EXPECT_EQ(waiting.hp.charAt(10, 4), cp437::kLightShade);
  }
  {
    // The run before was left in the flicker, unsaved: its periods are offered back first.
    Program r(dir.path(), "Enter n" + keys.substr(std::string_view("Enter").size()) + " x y");
    // Each program has its own random generator, so the draw for nine periods has to be scripted
    // again.
    r.hp.random().script({0});
    EXPECT_EQ(r.run(), 0);
    const auto first = recordIn<ActivitySummaryRecord>(file("BI0LG.DAT"), 0);
    const auto second = recordIn<ActivitySummaryRecord>(file("BI0LG.DAT"), 1);
    EXPECT_EQ(first.gameFinished, 'Y');
    EXPECT_EQ(second.gameFinished, 'Y');
    EXPECT_EQ(first.winner, 'Y');
    // Both stores of the market are marked as finished, but only one of them as the winner.
    EXPECT_EQ(second.winner, 'N');
    EXPECT_EQ(first.periodsFinished, 9);

    // A finished market continued: reports work, decisions are refused; a new market takes
    // the finished area only after the free ones.
  }
  {
    Program cont(dir.path(), "Enter 2 a F1 I", kLater);
    EXPECT_EQ(cont.run(), -1);
    EXPECT_TRUE(cont.game.session().gameFinished);
    EXPECT_EQ(cont.text(1, 25, 51), "Game FINISHED. Further decision input not accepted.");
  }
}

// The END OF GAME screen alone, over an in-memory market. The random generator hands out
// the given column and colour draws of the flicker and then "presses" Y, which must end the
// flicker without answering the save question that follows.
struct EndOfGameRun {
  // Stands in for the PC's own generator because the flicker draws its columns and colours from
  // it. That makes the frames predictable and gives a place from which a key can be pressed after
  // a known number of draws.
  class FlickerRandom : public Random {
   public:
    FlickerRandom(HeadlessPc& hp, std::vector<int> draws) : hp_(hp), draws_(std::move(draws)) {}
    // Does nothing, so that the list of draws stays in charge even when the game reseeds.
    void randomize() override {}
    int next(int n) override {
      // The remainder keeps a draw within 0 to n - 1, as callers expect. After the list has run
      // out every draw is 0.
      const int v = next_ < draws_.size() ? draws_[next_] % n : 0;
      // True exactly once, when the last listed draw is handed out: with four draws the key comes
      // with the fourth, so the second frame has both its values. An empty list would never press
      // it, as the count is already 1 at the first comparison.
      if (++next_ == draws_.size()) hp_.pushKey(KeyStroke{scan::kY, 'y'});
      return v;
    }

   private:
    HeadlessPc& hp_;
    std::vector<int> draws_;
    std::size_t next_ = 0;
  };

  // Plays the whole end of the session during construction, so a test only has to look at the
  // result. worths[0] belongs to store 1, and there may be two to four of them.
  EndOfGameRun(std::vector<double> worths, const std::string& winnerName,
               std::vector<int> draws = {0, 0})
      : random(hp, std::move(draws)),
        pc{hp.screen(),   hp.keyboard(), hp.timer(), hp.clock(), hp.speaker(),
           hp.printers(), random,        hp.vga(),   hp},
        game(pc, dir.path()) {
    SessionState& s = game.session();
    s.areaLetter = 'B';
    s.storeCount = static_cast<std::int16_t>(worths.size());
    // One past the game length, as the session stands after the last period has been computed.
    s.currentPeriod = 14;
    s.gameLength = 13;
    s.gameFinished = true;
    // Some store is selected so that a test can see the end of the game deselect it.
    s.currentStore = 3;
    for (std::size_t i = 1; i <= worths.size(); ++i) {
      game.market().storeRecords[i].netWorth = Real6::fromDouble(worths[i - 1]);
      s.managerName[i] = "Manager " + std::to_string(i);
      // Names in the session have a fixed width of 16 with blanks at the end.
      s.managerName[i].resize(16, ' ');
    }
    // The name given goes to store 2, so a test has to give that store the highest net worth for
    // it to appear as the winner's.
    s.managerName[2] = winnerName;
    try {
      game.endSession();
    } catch (const ScriptExhausted&) {
      // The only key pressed was used to end the flicker, so the script runs out at the save
      // question that follows. The flag records that this point was reached.
      waitedAtSaveQuestion = true;
    }
  }
  std::string text(int x, int y, int n) const { return hp.text(x, y, n); }

  // Members are built in this order: random needs hp, pc refers to both, and game needs pc and
  // dir. Changing the order would hand out references to objects that do not exist yet.
  HeadlessPc hp;
  FlickerRandom random;
  Pc pc;
  TempDirectory dir;
  Game game;
  bool waitedAtSaveQuestion = false;
};

TEST(EndOfGame, MatchesItsGoldenScreenAndMarksTheSummaries) {
  // Stores 2 and 3 tie: the lower number wins and is listed first; a loss comes last.
  EndOfGameRun r({-1234.4, 5000, 5000}, "Bartholomew Kidd");
  EXPECT_TRUE(r.waitedAtSaveQuestion);
  EXPECT_TRUE(matchesGoldenScreen(r.hp.screen(), "tests/game/golden/end_of_game.txt"));
  EXPECT_EQ(r.game.session().currentStore, 0);
  const auto& slots = r.game.market().activitySummaries;
  // Area B has slots 5 to 8, so store k is at 4 + k. The net worth must be copied for each store,
  // not just for the winner.
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(slots[4 + k].gameFinished, 'Y') << k;
    EXPECT_EQ(slots[4 + k].winner == 'Y', k == 2) << k;
    EXPECT_EQ(slots[4 + k].netWorth, r.game.market().storeRecords[k].netWorth) << k;
  }
  EXPECT_NE(slots[8].gameFinished, 'Y');  // no fourth store in this market
  EXPECT_NE(slots[1].gameFinished, 'Y');  // another area
}

TEST(EndOfGame, EveryNetWorthStaysUnderItsHeadingAndIsShortenedOnlyWhenItMustBe) {
  // "$ NET WORTH" spans columns 40..50; the figures end at 48. Whole up to nine characters.
  {
    EndOfGameRun r({-1.7e38, 1.7e38, 1303661, -12345678}, "Ann");
    const std::pair<int, const char*> lines[] = {{15, "2           1.70E38"},
                                                 {16, "3           1303661"},
                                                 {17, "4         -12345678"},
                                                 {18, "1          -1.70E38"}};
    for (const auto& [row, text] : lines) {
      EXPECT_EQ(r.text(30, row, 19), text) << row;
      EXPECT_EQ(r.text(49, row, 1), " ") << row;  // nothing past the column
      EXPECT_EQ(r.text(39, row, 1), " ") << row;  // nor left of the heading
    }
  }
  EndOfGameRun r({-123456789, 123456789}, "Ann");
  EXPECT_EQ(r.text(30, 15, 19), "2         123456789");
  EXPECT_EQ(r.text(30, 16, 19), "1          -123.46M");
}

TEST(EndOfGame, NameWithoutTrailingBlanksUnlessItIsAllBlanks) {
  struct Case {
    const char* name;
    const char* line;
  };
  // In the second case the 16 blanks of the name stay and follow the two that separate it from the
  // comma. Trimming would leave nothing there.
  const Case cases[] = {
      {"Ann             ", "of  Store No. 2,  Ann,  is the WINNER"},
      {"                ", "of  Store No. 2,                  ,  is the WINNER"},
  };
  for (const Case& c : cases) {
    EndOfGameRun r({1, 2}, c.name);
    const std::string line(c.line);
    EXPECT_EQ(r.text(16, 7, static_cast<int>(line.size())), line);
  }
}

TEST(EndOfGame, CongratulationsFlicker) {
  // Two frames: column 32 in colour 1, then column 47 in colour 14.
  EndOfGameRun r({1, 2}, "Ann", {0, 0, 15, 13});
  EXPECT_EQ(r.text(32, 11, 16), "Congratulations!");
  // The letter coloured by the first frame keeps its colour in the second. The letters that were
  // not drawn stay in 0x03.
  EXPECT_EQ(r.hp.attrAt(32, 11), 0x01);
  EXPECT_EQ(r.hp.attrAt(47, 11), 0x0E);
  EXPECT_EQ(r.hp.attrAt(33, 11), 0x03);
  EXPECT_EQ(r.hp.attrAt(46, 11), 0x03);
  EXPECT_TRUE(r.waitedAtSaveQuestion);  // the Y that ended the flicker was not the answer
  EXPECT_EQ(r.text(1, 25, 20), " Do you wish to SAVE");
}

TEST(EndOfGame, NotShownBeforeTheLastPeriod) {
  GameFixture f("x");
  f.newMarketInMemory(2, 'A');
  f.session().currentStore = 1;
  // The fixture's market has not finished its last period, so endSession goes straight to the save
  // question.
  EXPECT_THROW(f.game.endSession(), ScriptExhausted);  // "x" is no answer to the question
  EXPECT_EQ(f.text(1, 25, 20), " Do you wish to SAVE");
  EXPECT_NE(f.text(62, 1, 16), " END OF GAME ...");
  EXPECT_NE(f.market().activitySummaries[1].gameFinished, 'Y');
  // The selected store is kept, whereas the end of a finished game sets it to 0.
  EXPECT_EQ(f.session().currentStore, 1);
}

}  // namespace
}  // namespace blax::testing
