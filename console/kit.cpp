/*
 * Turns the screens' requests into cell writes on the 80 x 25 text screen and into keyboard reads.
 * Text takes one of two routes: write() goes through the screen's cursor and current attribute and
 * changes both, while poke() and putCells() address cells directly and leave both alone. Messages,
 * questions and the return legend all use row 25, so each replaces what stood there. The public
 * members reportTitle, box and the attributes carry over between calls, so a title must be set
 * before drawReportHeader() runs. saveScreen() and restoreScreen() carry title and box along with
 * the cells.
 */
#include "console/kit.h"

#include <algorithm>

#include "platform/keyboard.h"
#include "platform/scan_codes.h"
#include "platform/speaker.h"
#include "platform/text_screen.h"
#include "platform/timer.h"
#include "platform/vga.h"

namespace blax {
namespace {

// The attribute goes in the high byte, the character in the low one: 0x74 with 'A' (0x41) gives
// 0x7441.
std::uint16_t makeCell(std::uint8_t attribute, std::uint8_t ch) {
  return static_cast<std::uint16_t>(attribute << 8 | ch);
}

}  // namespace

Kit::Kit(Pc& pc) : pc_(pc) {}

Kit::~Kit() {
  // The flag keeps a kit whose clock is not running from removing a timer hook it does not own.
  if (clock_.installed) pc_.timer.remove();
}

std::uint16_t Kit::videoSegment() const { return pc_.screen.monochromeAdapter() ? 0xB000 : 0xB800; }

bool Kit::displaySupported() const {
  return !(pc_.screen.monochromeAdapter() && pc_.vga.mode() != Vga::kMonoText);
}

void Kit::chooseDisplayAttributes(bool monochrome) {
  messageAttribute = monochrome ? 0x0C : 0x74;
  reportAttributeA = monochrome ? 0x70 : 0x5E;
  reportAttributeB = monochrome ? 0x0F : 0x0C;
}

int Kit::videoMode() const { return pc_.vga.mode(); }

void Kit::setVideoMode(int mode) {
  pc_.vga.setMode(mode);
  // Other modes skip this, as they have no text cells or text cursor to reset. The cursor lines
  // differ because a monochrome text character is taller, so its bottom lines have higher numbers.
  if (mode == Vga::kColourText || mode == Vga::kMonoText) {
    pc_.screen.clear(0x07);
    if (mode == Vga::kMonoText)
      pc_.screen.setCursorShape(11, 12);
    else
      pc_.screen.setCursorShape(6, 7);
  }
}

KeyStroke Kit::readKey() { return pc_.keyboard.read(); }

std::uint8_t Kit::readShiftState() { return pc_.keyboard.shiftState(); }

void Kit::flushKeyboard() { pc_.keyboard.flush(); }

void Kit::waitForKey() { pc_.keyboard.waitForKey(); }

void Kit::putCells(std::uint16_t cell, int x, int y, int count) {
  const int start = TextScreen::indexOf(x, y);
  for (int i = 0; i < count; ++i) pc_.screen.setCell(start + i, cell);
}

void Kit::putAttributes(std::uint8_t attribute, int x, int y, int count) {
  const int start = TextScreen::indexOf(x, y);
  for (int i = 0; i < count; ++i) {
    const int index = start + i;
    // Tested before the old character is read, since that read needs a cell that exists.
    if (index < 0 || index >= TextScreen::kCells) continue;
    // The mask keeps the character and drops its old attribute: cell 0x0741 given attribute 0x70
    // becomes 0x7041.
    pc_.screen.setCell(index, makeCell(attribute, pc_.screen.cell(index) & 0xFF));
  }
}

void Kit::drawBox(int x1, int y1, int x2, int y2, int frameType, std::uint8_t fillChar,
                  std::uint8_t fillForeground, std::uint8_t fillBackground,
                  std::uint8_t frameForeground, std::uint8_t frameBackground) {
  box = {x1,
         y1,
         x2,
         y2,
         frameType,
         fillChar,
         fillForeground,
         fillBackground,
         frameForeground,
         frameBackground};
  const auto fill = makeCell(static_cast<std::uint8_t>(fillBackground + fillForeground), fillChar);
  // Both edges are inclusive, so columns 10 to 20 take 11 cells. The fill also covers the border
  // cells, so a box without a frame is filled right to its edges and a frame must be drawn
  // afterwards.
  for (int y = y1; y <= y2; ++y) putCells(fill, x1, y, x2 - x1 + 1);
  if (frameType != 1 && frameType != 2) return;

  struct Frame {
    std::uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
  };
  static constexpr Frame kSingle{218, 191, 192, 217, 196, 179};
  static constexpr Frame kDouble{201, 187, 200, 188, 205, 186};
  const Frame& f = frameType == 1 ? kSingle : kDouble;
  const auto attr = static_cast<std::uint8_t>(frameBackground + frameForeground);
  TextScreen& s = pc_.screen;
  // The sides stop one cell short of each end, leaving the four corners to their own characters
  // below.
  for (int x = x1 + 1; x <= x2 - 1; ++x) {
    s.put(x, y1, f.horizontal, attr);
    s.put(x, y2, f.horizontal, attr);
  }
  for (int y = y1 + 1; y <= y2 - 1; ++y) {
    s.put(x1, y, f.vertical, attr);
    s.put(x2, y, f.vertical, attr);
  }
  s.put(x1, y1, f.topLeft, attr);
  s.put(x2, y1, f.topRight, attr);
  s.put(x1, y2, f.bottomLeft, attr);
  s.put(x2, y2, f.bottomRight, attr);
}

void Kit::drawShadow(int x1, int y1, int x2, int y2, std::uint8_t shadowChar,
                     std::uint8_t foreground, std::uint8_t background) {
  // The shadow needs one more column and row than the box. Without this test, a box ending in
  // column 80 would have its right shadow wrap to column 1 of the next row.
  if (x2 >= TextScreen::kColumns || y2 >= TextScreen::kRows) return;
  const auto cell = makeCell(static_cast<std::uint8_t>(background + foreground), shadowChar);
  // Shifted one column right: a box over columns 10 to 20 has its lower shadow in columns 11 to
  // 21, meeting the right-hand strip at the corner.
  putCells(cell, x1 + 1, y2 + 1, x2 - x1 + 1);
  for (int y = y1 + 1; y <= y2 + 1; ++y) putCells(cell, x2 + 1, y, 1);
}

void Kit::hideCursor() { pc_.screen.setCursorShape(TextScreen::kCursorOff, 0x00); }

void Kit::showCursor() {
  if (pc_.vga.mode() == Vga::kMonoText)
    pc_.screen.setCursorShape(11, 12);
  else
    pc_.screen.setCursorShape(6, 7);
}

void Kit::write(int x, int y, std::uint8_t attribute, std::string_view text) {
  // Attribute and position are set first because write(text) takes both from the screen.
  setTextAttribute(attribute);
  gotoXY(x, y);
  write(text);
}

void Kit::writeChar(int x, int y, std::uint8_t attribute, std::uint8_t ch) {
  const char c = static_cast<char>(ch);
  write(x, y, attribute, std::string_view(&c, 1));
}

void Kit::write(std::string_view text) {
  TextScreen& s = pc_.screen;
  int index = TextScreen::indexOf(s.cursorX(), s.cursorY());
  const std::uint8_t attr = s.textAttribute();
  for (char c : text) s.setCell(index++, makeCell(attr, static_cast<std::uint8_t>(c)));
  // Text that fills or passes the last cell leaves the cursor in column 80 of row 25. Otherwise
  // the index converts directly: 85 gives column 6, row 2.
  index = std::clamp(index, 0, TextScreen::kCells - 1);
  s.setCursor(index % TextScreen::kColumns + 1, index / TextScreen::kColumns + 1);
}

void Kit::gotoXY(int x, int y) {
  // A position off the screen is ignored and the cursor stays where it was.
  if (TextScreen::insideXY(x, y)) pc_.screen.setCursor(x, y);
}

void Kit::setTextAttribute(std::uint8_t attribute) { pc_.screen.setTextAttribute(attribute); }

void Kit::clearScreen() { pc_.screen.clear(pc_.screen.textAttribute()); }

void Kit::bell() { pc_.speaker.bell(); }

void Kit::poke(int x, int y, std::uint8_t attribute, std::string_view text) {
  const int start = TextScreen::indexOf(x, y);
  for (std::size_t i = 0; i < text.size(); ++i)
    pc_.screen.setCell(start + static_cast<int>(i),
                       makeCell(attribute, static_cast<std::uint8_t>(text[i])));
}

void Kit::blankMessageLine() { putCells(makeCell(messageAttribute, ' '), 1, 25, 79); }

void Kit::showMessage(std::string_view text, bool wait) {
  text = text.substr(0, 79);
  blankMessageLine();
  poke(1, 25, messageAttribute, text);
  if (!wait) return;
  // The marker takes columns 77 to 79, over the end of a message longer than 76 characters.
  poke(77, 25, messageAttribute, "***");
  // Keys typed ahead are dropped so that they cannot dismiss a message before it is read. The key
  // that does dismiss it stays in the buffer for the caller.
  flushKeyboard();
  waitForKey();
  blankMessageLine();
}

bool Kit::askYesNo(std::string_view text, int width) {
  // The clamp comes before the conversion to an unsigned size, where a negative width would become
  // huge; -5 gives an empty question instead.
  text = text.substr(0, static_cast<std::size_t>(std::clamp(width, 0, 79)));
  blankMessageLine();
  poke(1, 25, messageAttribute, text);
  flushKeyboard();
  std::uint8_t key = 0;
  do {
    key = readKey().scan;
  } while (key != scan::kY && key != scan::kN);
  blankMessageLine();
  return key == scan::kY;
}

void Kit::showFinishedMessages() {
  // The key that ends this message is discarded by the flush in the next one, whereas the key that
  // ends the second remains for the caller, so an ESC pressed there still takes effect.
  showMessage("Game FINISHED. Further decision input not accepted.", true);
  showMessage("You may review the final results or press ESC for EXIT.", true);
}

ScreenExit Kit::showReturnLegend(const HelpHook& help) {
  poke(1, 25, 0x74, " PRESS       to RETURN to Main Menu,  PRESS       to QUIT BLAX.");
  // Each five-character label lands in a seven-space gap of the text above, with a blank on either
  // side; moving the wording means moving these columns.
  poke(8, 25, 0x4F, kEndLabel);
  poke(45, 25, 0x4F, kEscLabel);
  for (;;) {
    const KeyStroke key = readKey();
    if (key.scan == scan::kEnd) return ScreenExit::kBack;
    if (key.scan == scan::kEsc) return ScreenExit::kQuit;
    // After the help page the loop simply waits again, so the page must leave the legend on the
    // screen.
    if (help && isHelpKey(key)) help();
  }
}

ScreenSnapshot Kit::saveScreen() const {
  const TextScreen& s = pc_.screen;
  ScreenSnapshot snapshot;
  snapshot.cells = s.cells();
  snapshot.cursorX = s.cursorX();
  snapshot.cursorY = s.cursorY();
  snapshot.cursorStart = s.cursorStart();
  snapshot.cursorEnd = s.cursorEnd();
  snapshot.textAttribute = s.textAttribute();
  snapshot.reportTitle = reportTitle;
  snapshot.box = box;
  return snapshot;
}

void Kit::restoreScreen(const ScreenSnapshot& snapshot) {
  TextScreen& s = pc_.screen;
  for (int i = 0; i < TextScreen::kCells; ++i) {
    // Only cells that differ are written.
    if (s.cell(i) != snapshot.cells[static_cast<std::size_t>(i)])
      s.setCell(i, snapshot.cells[static_cast<std::size_t>(i)]);
  }
  s.setCursor(snapshot.cursorX, snapshot.cursorY);
  s.setCursorShape(snapshot.cursorStart, snapshot.cursorEnd);
  s.setTextAttribute(snapshot.textAttribute);
  reportTitle = snapshot.reportTitle;
  box = snapshot.box;
  // Must follow the cell loop, which puts back the old time.
  redrawClock();
}

void Kit::drawReportHeader(const SessionView& session, bool namesMarket) {
  putCells(makeCell(0x03, cp437::kMediumShade), 1, 2, 79);
  putCells(makeCell(0x01, cp437::kDarkShade), 1, 1, 79);
  poke(2, 1, 0x1A, " BLAX INC. ");
  if (namesMarket) {
    poke(14, 1, 0x1B, "MARKET AREA");
    poke(26, 1, 0x1E, std::string(1, session.areaLetter));
    poke(30, 1, 0x1B, "STORE No");
    poke(39, 1, 0x1E, std::to_string(session.currentStore));
    poke(43, 1, 0x1B, "PERIOD");
    std::string period = std::to_string(session.currentPeriod);
    // Pads to two places, so period 7 becomes " 7" and fills the same columns as period 12.
    if (period.size() < 2) period.insert(0, 2 - period.size(), ' ');
    poke(51, 1, 0x1E, period);
  }
  const std::string_view title = std::string_view(reportTitle).substr(0, 27);
  // Right-aligned to end in column 77: a title of 10 characters starts in column 68.
  poke(78 - static_cast<int>(title.size()), 1, 0x4F, title);
  // Whole rows, column 80 too: a figure too wide for its line reaches it, and nothing else
  // would ever clear it again.
  for (int y = 3; y <= 23; ++y) putCells(makeCell(0x00, ' '), 1, y, TextScreen::kColumns);
}

}  // namespace blax
