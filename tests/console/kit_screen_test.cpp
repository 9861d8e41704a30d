// The screen kit on the headless PC: positions, characters and attributes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/kit.h"
#include "platform/headless.h"
#include "platform/scan_codes.h"
#include "tests/support/golden_screen.h"

namespace blax {
namespace {

// Fixture that gives each test its own headless PC. The member order matters: the kit is built
// from h.pc() and screen refers into h, so h must be declared first. Tests draw through kit and
// read the result straight from screen.
struct KitTest : ::testing::Test {
  HeadlessPc h;
  Kit kit{h.pc()};
  TextScreen& screen = h.screen();
};

TEST_F(KitTest, SingleAndDoubleFramedBoxes) {
  // Corners are inclusive, so the frame takes columns 1 and 79 and leaves 79 - 1 - 1 = 77 cells
  // between them. Fill and frame colours each arrive as a separate foreground and background.
  kit.drawBox(1, 3, 79, 18, 1, ' ', 0x00, 0x70, 0x00, 0x70);
  EXPECT_TRUE(hasText(screen, 1, 3, "\xDA", 0x70));
  EXPECT_TRUE(hasText(screen, 79, 3, "\xBF", 0x70));
  EXPECT_TRUE(hasText(screen, 1, 18, "\xC0", 0x70));
  EXPECT_TRUE(hasText(screen, 79, 18, "\xD9", 0x70));
  EXPECT_TRUE(hasRun(screen, 2, 3, 77, 196, 0x70));
  EXPECT_TRUE(hasRun(screen, 2, 18, 77, 196, 0x70));
  for (int y = 4; y <= 17; ++y) {
    EXPECT_TRUE(hasText(screen, 1, y, "\xB3", 0x70)) << y;
    EXPECT_TRUE(hasText(screen, 79, y, "\xB3", 0x70)) << y;
    EXPECT_TRUE(hasRun(screen, 2, y, 77, ' ', 0x70)) << y;
  }
  EXPECT_TRUE(hasText(screen, 80, 3, " ", 0x07));  // nothing right of the box

  // Fill and frame colours differ here, so a mix-up would show: 0x03 on 0x10 gives 0x13 inside,
  // 0x0E on 0x40 gives 0x4E on the frame.
  kit.drawBox(10, 4, 14, 6, 2, 176, 0x03, 0x10, 0x0E, 0x40);
  EXPECT_TRUE(hasText(screen, 10, 4, "\xC9\xCD\xCD\xCD\xBB", 0x4E));
  EXPECT_TRUE(hasText(screen, 10, 5, "\xBA", 0x4E));
  EXPECT_TRUE(hasText(screen, 11, 5, "\xB0\xB0\xB0", 0x13));
  EXPECT_TRUE(hasText(screen, 14, 5, "\xBA", 0x4E));
  EXPECT_TRUE(hasText(screen, 10, 6, "\xC8\xCD\xCD\xCD\xBC", 0x4E));
  // The kit keeps the parameters of the box drawn last, not those of the first one.
  EXPECT_EQ(kit.box.x1, 10);
  EXPECT_EQ(kit.box.frameType, 2);
  EXPECT_EQ(kit.box.fillChar, 176);
  EXPECT_EQ(kit.box.frameBackground, 0x40);
}

TEST_F(KitTest, UnframedBoxOnlyFills) {
  kit.drawBox(10, 4, 70, 20, 0, 176, 0x03, 0x00, 0x0F, 0x40);
  // Without a frame the fill reaches the corners themselves, 70 - 10 + 1 = 61 cells a row, and the
  // frame colours passed go unused.
  for (int y = 4; y <= 20; ++y) EXPECT_TRUE(hasRun(screen, 10, y, 61, 176, 0x03)) << y;
  EXPECT_TRUE(hasText(screen, 9, 4, " ", 0x07));
  EXPECT_TRUE(hasText(screen, 71, 20, " ", 0x07));
}

TEST_F(KitTest, ShadowBelowAndRightOfTheBox) {
  // The corners passed are the box's own; the shadow lies one column right and one row down, so
  // its bottom strip starts at column 11 and its right strip at row 5.
  kit.drawShadow(10, 4, 70, 20, 219, 0x08, 0x00);
  EXPECT_TRUE(hasRun(screen, 11, 21, 61, 219, 0x08));  // row 21, columns 11..71
  for (int y = 5; y <= 21; ++y) EXPECT_TRUE(hasText(screen, 71, y, "\xDB", 0x08)) << y;
  EXPECT_TRUE(hasText(screen, 71, 4, " ", 0x07));
  EXPECT_TRUE(hasText(screen, 10, 21, " ", 0x07));
  EXPECT_TRUE(hasText(screen, 72, 21, " ", 0x07));
}

TEST_F(KitTest, ShadowOfABoxTouchingTheEdgeIsNotDrawn) {
  const auto before = screen.cells();
  // These shadows would need column 81 or row 26. The whole shadow is left out rather than
  // clipped, hence the comparison of all cells.
  kit.drawShadow(10, 4, 80, 20, 219, 0x08, 0x00);
  kit.drawShadow(10, 4, 70, 25, 219, 0x08, 0x00);
  EXPECT_EQ(screen.cells(), before);
  kit.drawShadow(10, 4, 79, 24, 219, 0x08, 0x00);  // just inside: drawn
  EXPECT_TRUE(hasText(screen, 80, 25, "\xDB", 0x08));
}

TEST_F(KitTest, PutCellsRunsOnIntoTheNextRowAndStopsAtTheScreensEnd) {
  // The high byte is the attribute and the low byte the character: 0x1E41 is 'A' in 0x1E. Three
  // cells from column 79 fill columns 79 and 80, then column 1 of row 2.
  kit.putCells(0x1E41, 79, 1, 3);
  EXPECT_TRUE(hasText(screen, 79, 1, "AA", 0x1E));
  EXPECT_TRUE(hasText(screen, 1, 2, "A", 0x1E));
  EXPECT_TRUE(hasText(screen, 2, 2, " ", 0x07));
  kit.putCells(0x1E42, 79, 25, 10);  // past the end: dropped, nothing else touched
  EXPECT_TRUE(hasText(screen, 79, 25, "BB", 0x1E));
  EXPECT_TRUE(hasText(screen, 1, 1, " ", 0x07));
  // Only the attributes change; the letters written above must survive.
  kit.putAttributes(0x4F, 79, 1, 3);
  EXPECT_TRUE(hasText(screen, 79, 1, "AA", 0x4F));
  EXPECT_TRUE(hasText(screen, 1, 2, "A", 0x4F));
}

TEST_F(KitTest, WriteMovesTheCursorAndSetsTheTextAttribute) {
  // Four characters from column 78 fill 78 to 80 and wrap to column 1 of row 4, which leaves the
  // cursor at column 2 there.
  kit.write(78, 3, 0x1B, "ABCD");
  EXPECT_TRUE(hasText(screen, 78, 3, "ABCD", 0x1B));
  EXPECT_EQ(screen.cursorX(), 2);
  EXPECT_EQ(screen.cursorY(), 4);
  EXPECT_EQ(kit.textAttribute(), 0x1B);
  // Without a position or colour, the text goes on at the cursor in the attribute the previous
  // write set.
  kit.write("E");
  EXPECT_TRUE(hasText(screen, 2, 4, "E", 0x1B));
  kit.write(79, 25, 0x07, "XYZ");  // no scrolling: the rest is dropped
  EXPECT_TRUE(hasText(screen, 79, 25, "XY"));
  EXPECT_TRUE(hasText(screen, 78, 3, "AB"));
  kit.setTextAttribute(0x17);
  // Clearing fills the screen with the current text attribute, not with a fixed one, and takes the
  // cursor back to column 1.
  kit.clearScreen();
  EXPECT_TRUE(hasRun(screen, 1, 1, TextScreen::kCells, ' ', 0x17));
  EXPECT_EQ(screen.cursorX(), 1);
}

TEST_F(KitTest, CursorShapesAndDisplayAttributes) {
  kit.hideCursor();
  EXPECT_FALSE(screen.cursorVisible());
  EXPECT_EQ(screen.cursorStart(), 0x20);
  kit.showCursor();
  EXPECT_EQ(screen.cursorStart(), 6);
  EXPECT_EQ(screen.cursorEnd(), 7);
  kit.setVideoMode(Vga::kMonoText);
  kit.hideCursor();
  kit.showCursor();
  EXPECT_EQ(screen.cursorStart(), 11);
  EXPECT_EQ(screen.cursorEnd(), 12);

  kit.chooseDisplayAttributes(true);
  EXPECT_EQ(kit.messageAttribute, 0x0C);
  EXPECT_EQ(kit.reportAttributeA, 0x70);
  EXPECT_EQ(kit.reportAttributeB, 0x0F);
  kit.chooseDisplayAttributes(false);
  EXPECT_EQ(kit.messageAttribute, 0x74);
  EXPECT_EQ(kit.reportAttributeA, 0x5E);
  EXPECT_EQ(kit.reportAttributeB, 0x0C);
}

TEST_F(KitTest, DisplayCheckRefusesAMonochromeAdapterInColourMode) {
  EXPECT_EQ(kit.videoSegment(), 0xB800);
  EXPECT_TRUE(kit.displaySupported());
  // The adapter and the mode are set apart from each other: this switches the segment to 0xB000
  // while the mode is still colour, and only the change to mono text makes the pair acceptable.
  screen.setMonochromeAdapter(true);
  EXPECT_EQ(kit.videoSegment(), 0xB000);
  EXPECT_FALSE(kit.displaySupported());
  kit.setVideoMode(Vga::kMonoText);
  EXPECT_TRUE(kit.displaySupported());
}

TEST_F(KitTest, MessageWithoutWaitStaysAndKeepsTheTextAttribute) {
  kit.setTextAttribute(0x1E);
  screen.put(80, 25, 'Q', 0x07);
  // The 90 characters are cut to 79, one short of the row.
  kit.showMessage(std::string(90, 'm'), false);
  EXPECT_TRUE(hasRun(screen, 1, 25, 79, 'm', 0x74));
  EXPECT_TRUE(hasText(screen, 80, 25, "Q", 0x07));  // column 80 is never touched
  EXPECT_EQ(kit.textAttribute(), 0x1E);
  // The shorter message must wipe the longer one: 12 characters of text, then 79 - 12 = 67 blanks.
  kit.showMessage("Store No. ? ", false);
  EXPECT_TRUE(hasText(screen, 1, 25, "Store No. ? "));
  EXPECT_TRUE(hasRun(screen, 13, 25, 67, ' ', 0x74));
}

TEST_F(KitTest, WaitingMessageShowsStarsAndLeavesTheKeyForTheNextRead) {
  // The message empties the keyboard buffer before it waits, so 'z' cannot end it unseen. F2 ends
  // the wait but is not consumed, and readKey still gets it.
  h.pushKey(keyForChar('z'));  // typed before the message: thrown away
  h.addKeys("F2");
  screen.put(1, 25, 'x', 0x07);
  kit.showMessage("Inactive store.", true);
  EXPECT_TRUE(hasRun(screen, 1, 25, 79, ' ', 0x74));  // blanked again after the key
  EXPECT_EQ(kit.readKey().scan, scan::kF2);
}

TEST_F(KitTest, WaitingMessageWhileWaiting) {
  // The screen as it stands while the key is awaited.
  kit.messageAttribute = 0x0C;
  // With no keys scripted, the wait throws ScriptExhausted, which freezes the screen before the
  // message is blanked. FAIL catches a message that returns without waiting.
  try {
    kit.showMessage("Inactive store.", true);
    FAIL() << "the message did not wait";
  } catch (const ScriptExhausted&) {
  }
  EXPECT_TRUE(hasText(screen, 1, 25, "Inactive store.", 0x0C));
  EXPECT_TRUE(hasText(screen, 77, 25, "***", 0x0C));
}

TEST_F(KitTest, FinishedMessagesWaitOneAfterTheOther) {
  h.addKeys("a b");
  kit.showFinishedMessages();
  // 'a' ended the first message and was flushed by the second
  EXPECT_EQ(kit.readKey().ch, 'b');
  EXPECT_EQ(h.scriptRemaining(), 0u);
}

TEST_F(KitTest, AskYesNoTakesOnlyYOrNInEitherCase) {
  // Each script ends with its answer; the keys before it must be skipped without ending the
  // question. Shift+n stands for the capital N.
  const std::pair<const char*, bool> cases[] = {
      {"Enter Esc x n", false}, {"Y", true}, {"y", true}, {"Shift+n", false}, {"F1 Space y", true},
  };
  for (auto [keys, answer] : cases) {
    h.addKeys(keys);
    kit.setTextAttribute(0x1F);
    EXPECT_EQ(kit.askYesNo(" Quit (Y/N) ?"), answer) << keys;
    EXPECT_EQ(h.scriptRemaining(), 0u) << keys;
    EXPECT_TRUE(hasRun(screen, 1, 25, 79, ' ', 0x74)) << keys;
    EXPECT_EQ(kit.textAttribute(), 0x1F);
  }
}

TEST_F(KitTest, AskYesNoShowsTheQuestionCutTo70) {
  // The empty script stops the question while it is displayed. Its 75 characters are cut to 70,
  // and columns 71 to 79 are blanked.
  try {
    kit.askYesNo(std::string(75, 'q'));
  } catch (const ScriptExhausted&) {
  }
  EXPECT_TRUE(hasRun(screen, 1, 25, 70, 'q', 0x74));
  EXPECT_TRUE(hasRun(screen, 71, 25, 9, ' ', 0x74));
}

TEST_F(KitTest, ReturnLegendReadsEndOrEsc) {
  // x and Enter are passed over until End arrives. Unlike a waiting message, the legend stays on
  // the screen after the key.
  h.addKeys("x Enter End");
  EXPECT_EQ(kit.showReturnLegend(), ScreenExit::kBack);
  EXPECT_EQ(h.scriptRemaining(), 0u);
  EXPECT_TRUE(hasText(screen, 1, 25, " PRESS ", 0x74));
  EXPECT_TRUE(hasText(screen, 8, 25, " END ", 0x4F));
  EXPECT_TRUE(hasText(screen, 13, 25, " to RETURN to Main Menu,  PRESS ", 0x74));
  EXPECT_TRUE(hasText(screen, 45, 25, " ESC ", 0x4F));
  EXPECT_TRUE(hasText(screen, 50, 25, " to QUIT BLAX.", 0x74));

  h.addKeys("Esc");
  EXPECT_EQ(kit.showReturnLegend(), ScreenExit::kQuit);
}

TEST_F(KitTest, ReportHeader) {
  SessionView session;
  session.areaLetter = 'C';
  session.currentStore = 3;
  session.currentPeriod = 7;
  kit.reportTitle = " BALANCE SHEET ";
  // The unusual background shows which cells the header leaves alone: column 80 of row 1 and the
  // whole of row 24 keep 0x17.
  screen.clear(0x17);
  kit.drawReportHeader(session);
  EXPECT_TRUE(hasText(screen, 2, 1, " BLAX INC. ", 0x1A));
  EXPECT_TRUE(hasText(screen, 1, 1, "\xB2", 0x01));
  EXPECT_TRUE(hasText(screen, 13, 1, "\xB2", 0x01));
  EXPECT_TRUE(hasText(screen, 14, 1, "MARKET AREA", 0x1B));
  EXPECT_TRUE(hasText(screen, 26, 1, "C", 0x1E));
  EXPECT_TRUE(hasText(screen, 30, 1, "STORE No", 0x1B));
  EXPECT_TRUE(hasText(screen, 39, 1, "3", 0x1E));
  EXPECT_TRUE(hasText(screen, 43, 1, "PERIOD", 0x1B));
  EXPECT_TRUE(hasText(screen, 51, 1, " 7", 0x1E));
  EXPECT_TRUE(hasText(screen, 63, 1, " BALANCE SHEET ", 0x4F));  // ends in column 77
  EXPECT_TRUE(hasText(screen, 78, 1, "\xB2\xB2", 0x01));
  EXPECT_TRUE(hasText(screen, 80, 1, " ", 0x17));
  EXPECT_TRUE(hasRun(screen, 1, 2, 79, 177, 0x03));
  // Rows 3 to 23 whole, column 80 too, so that nothing a wider line left there stays.
  for (int y = 3; y <= 23; ++y) EXPECT_TRUE(hasRun(screen, 1, y, 80, ' ', 0x00)) << y;
  EXPECT_TRUE(hasRun(screen, 1, 24, 80, ' ', 0x17));
  // The period is right-aligned in two columns, so 12 starts where the blank before 7 stood.
  session.currentPeriod = 12;
  kit.drawReportHeader(session);
  EXPECT_TRUE(hasText(screen, 51, 1, "12", 0x1E));
}

TEST_F(KitTest, ReportScreenMatchesItsGoldenScreen) {
  SessionView session;
  session.areaLetter = 'A';
  session.currentStore = 1;
  session.currentPeriod = 1;
  kit.reportTitle = " DECISION INPUT ";
  kit.drawReportHeader(session);
  kit.drawBox(10, 6, 40, 12, 2, ' ', 0x0E, 0x10, 0x0F, 0x10);
  kit.drawShadow(10, 6, 40, 12, 219, 0x08, 0x00);
  kit.write(12, 8, 0x1F, "Margin dept. 1 ....");
  kit.writeChar(18, 9, 0x14, cp437::kCheckMark);
  // The legend waits for a key, so without End the test would stop with ScriptExhausted before the
  // comparison.
  h.addKeys("End");
  kit.showReturnLegend();
  EXPECT_TRUE(matchesGoldenScreen(screen, "tests/console/golden/report_screen.txt"));
}

TEST(GoldenScreen, AMismatchNamesTheRowAndWritesTheActualScreenAside) {
  const auto dir = std::filesystem::temp_directory_path() / "blax-golden-test";
  std::filesystem::create_directories(dir);
  const std::string golden = (dir / "screen.txt").string();
  TextScreen screen;
  screen.put(3, 2, 0xC9, 0x1E);
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // compared. Binary mode keeps the line ends as written.
  std::ofstream(golden, std::ios::binary) << goldenScreenText(screen);
  EXPECT_TRUE(matchesGoldenScreen(screen, golden));

  // One cell changes in both character and attribute, so both parts must name row 7. Row 2 is not
  // blank but matches the golden file, so it must not be named.
  screen.put(5, 7, 'x', 0x1E);
  const auto result = matchesGoldenScreen(screen, golden);
  EXPECT_FALSE(result);
  const std::string message = result.message();
  EXPECT_NE(message.find("text row 7"), std::string::npos) << message;
  EXPECT_NE(message.find("attributes row 7"), std::string::npos) << message;
  EXPECT_EQ(message.find("row 2"), std::string::npos) << message;
  std::ifstream kept(golden, std::ios::binary);
  std::ostringstream text;
  text << kept.rdbuf();
  EXPECT_NE(text.str(), goldenScreenText(screen));  // the golden file itself is left alone
  // relative_path drops the root of the golden path; appending an absolute path with / would
  // replace the binary directory instead of extending it.
  const auto actual = std::filesystem::path(BLAX_BINARY_DIR) / "golden-actual" /
                      std::filesystem::path(golden).relative_path();
  std::ifstream written(actual, std::ios::binary);
  std::ostringstream actualText;
  actualText << written.rdbuf();
  EXPECT_EQ(actualText.str(), goldenScreenText(screen)) << actual;
  // Row 1 takes 80 blanks and a line end, so row 2 starts at byte 81. Two blanks and the three
  // UTF-8 bytes of the corner, put as 0xC9 in column 3, make the 5.
  EXPECT_EQ(screenGlyphs(screen).substr(81, 5), "  ╔");
}

}  // namespace
}  // namespace blax
