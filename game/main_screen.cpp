/*
 * Paints the market screen at fixed column and row positions and refreshes the parts that follow
 * the selected store. drawMainScreen lays down boxes and colour fields first and text over them,
 * then calls drawStoreSelector and drawTrendIndicators to fill in what depends on the store. Those
 * two only read the session, while drawMainScreen also sets clockStarted in it. Later writes cover
 * earlier ones, so the drawing order matters throughout.
 */
#include "game/main_screen.h"

#include <array>
#include <string>

#include "console/kit.h"
#include "records/number_format.h"

namespace blax {

namespace {

// The attribute goes in the high byte and the character in the low one: 0x1F with a blank gives
// 0x1F20.
std::uint16_t cell(std::uint8_t attribute, std::uint8_t ch) {
  return static_cast<std::uint16_t>(attribute << 8 | ch);
}

constexpr int kCheckColumn = 18;
// Stores count from 1, and the rows match the F1 to F4 key rows: store 1 gives 9, store 4 gives
// 15.
int checkRow(int store) { return 2 * store + 7; }

// Each column is the middle of a three-cell field that drawMainScreen blanks on row 5: the field
// at 26 holds its mark at 27.
constexpr std::array<int, 4> kIndicatorColumns = {27, 42, 56, 69};

void clearStoreFields(Kit& kit) {
  // Foreground and background are the same in 0x77 and 0x11, so these cells show as plain colour.
  kit.write(35, 19, 0x77, "  ");
  kit.putCells(cell(0x74, cp437::kMediumShade), 23, 21, 22);
  kit.write(16, 17, 0x11, " ");
}

}  // namespace

void drawMainScreen(Kit& kit, SessionState& session) {
  kit.drawBox(1, 1, 79, 24, 0, ' ', 0x00, 0x70, 0x00, 0x00);
  // Column 80 lies outside the box: cleared, so that nothing a report left there stays.
  for (int y = 1; y <= 24; ++y) kit.putCells(cell(0x00, ' '), 80, y, 1);
  kit.drawBox(2, 4, 78, 6, 0, ' ', 0x00, 0x00, 0x00, 0x00);
  for (int y = 2; y <= 5; ++y) kit.putCells(cell(0x03, cp437::kMediumShade), 3, y, 18);

  kit.write(6, 3, 0x1A, " BLAX INC. ");
  kit.write(4, 5, 0x1A, std::string(" Market Area  ") + session.areaLetter + " ");
  kit.write(27, 2, 0x74, "Impact of Decisions in Previous Period");
  kit.write(23, 3, 0x70, "TOTAL SALES   GROSS MARGIN   NET PROFIT   NET WORTH");
  for (int x : {26, 41, 55, 68}) kit.write(x, 5, 0x77, "   ");

  for (int y = 8; y <= 22; ++y) {
    kit.putCells(cell(0x1F, ' '), 2, y, 20);
    kit.putCells(cell(0x1F, ' '), 46, y, 27);
  }
  for (int y : {8, 9, 10, 12, 13, 14, 15, 16}) kit.putCells(cell(0x0F, ' '), 23, y, 22);

  kit.write(24, 11, 0x78, "Time is money ...");
  kit.write(24, 9, 0x4F, " I ");
  kit.write(28, 9, 0x0F, "DECISION INPUT");

  // Rows 13 and 15 are written even without a third or fourth store, with blanks in place of the
  // key name and label.
  const bool third = session.storeCount >= 3;
  const bool fourth = session.storeCount >= 4;
  struct Key {
    int row;
    const char* cap;
    const char* label;
  };
  const std::array<Key, 7> left = {
      {{9, " F1 ", "STORE 1"},
       {11, " F2 ", "STORE 2"},
       {13, third ? " F3 " : "    ", third ? "STORE 3" : "         "},
       {15, fourth ? " F4 " : "    ", fourth ? "STORE 4" : "         "},
       {17, " F10 ", "STORE   END"},
       {19, " END ", "PERIOD END"},
       {21, " ESC ", "QUIT"}}};
  for (const Key& k : left) {
    kit.write(3, k.row, 0x5E, k.cap);
    kit.write(10, k.row, 0x1E, k.label);
  }

  kit.write(24, 13, 0x20, " R ");
  kit.write(24, 15, 0x20, " H ");
  kit.write(28, 13, 0x07, "PRINTED REPORT");
  kit.write(28, 15, 0x07, "HISTOGRAM");

  const std::array<Key, 7> right = {{{9, " B ", "BALANCE SHEET"},
                                     {11, " C ", "CASH MANAGEMENT"},
                                     {13, " G ", "GENERAL REPORT"},
                                     {15, " N ", "NET WORTH COMPARISON"},
                                     {17, " O ", "OPERATING STATEMENT"},
                                     {19, " P ", "PAST PERFORMANCE"},
                                     {21, " S ", "SHARE OF MARKET"}}};
  for (const Key& k : right) {
    kit.write(47, k.row, 0x20, k.cap);
    kit.write(52, k.row, 0x1B, k.label);
  }

  kit.write(24, 18, 0x78, "PERIOD");
  kit.write(24, 19, 0x78, "STORE No.");
  kit.write(24, 20, 0x78, "MANAGER");
  kit.write(34, 18, 0x70, formatInteger(session.currentPeriod, 2));

  kit.putCells(cell(0x03, cp437::kMediumShade), 1, 24, 79);
  kit.putCells(cell(0x74, ' '), 1, 25, 79);
  // Row 24 has just been painted over the running clock.
  kit.redrawClock();

  // Reached only after row 24 has been filled, so the shading does not cover the new clock.
  // runMarketStart resets the flag, and the next drawing then starts the clock again.
  if (!session.clockStarted) {
    kit.startClock(71, 24, 0x1A, false);
    session.clockStarted = true;
  }

  drawStoreSelector(kit, session);
  drawTrendIndicators(kit, session);
}

void drawStoreSelector(Kit& kit, const SessionState& session) {
  const int s = session.currentStore;
  if (s == 0) {
    // 0xF8 is 0x78 with the top bit set, which text mode shows as blinking or as a bright
    // background. Selecting a store writes the label back in 0x78.
    kit.write(24, 19, 0xF8, "STORE No.   ");
    for (int i = 1; i <= session.storeCount; ++i) kit.write(kCheckColumn, checkRow(i), 0x11, " ");
    clearStoreFields(kit);
    return;
  }
  for (int i = 1; i <= session.storeCount; ++i) {
    if (session.decisionsSubmitted[i]) {
      kit.writeChar(kCheckColumn, checkRow(i), 0x14, cp437::kCheckMark);
    } else {
      kit.write(kCheckColumn, checkRow(i), 0x11, " ");
    }
  }
  // The label's trailing blanks reach column 35, so the number has to be written after it.
  kit.write(24, 19, 0x78, "STORE No.   ");
  kit.write(35, 19, 0x70, std::to_string(s));
  kit.putCells(cell(0x74, cp437::kMediumShade), 23, 21, 22);
  // Cutting and padding to 16 makes each name cover the one before it completely.
  std::string name = session.managerName[s].substr(0, 16);
  name.resize(16, ' ');
  kit.write(26, 21, 0x4F, " " + name);
  kit.putCells(cell(0x74, cp437::kMediumShade), 42, 21, 1);
  // Column 16 is the middle blank of "STORE   END" beside F10, so store 2 reads "STORE 2 END".
  kit.write(16, 17, 0x1F, std::to_string(s));
}

void drawTrendIndicators(Kit& kit, const SessionState& session) {
  const int s = session.currentStore;
  if (s == 0) {
    clearStoreFields(kit);
    for (int x : kIndicatorColumns) kit.writeChar(x, 5, 0x71, kTrendEqual);
    return;
  }
  // The marks are indexed from 1 and the columns from 0. Any mark other than kTrendUp, the equal
  // sign included, gets 0x74.
  for (int m = 1; m <= 4; ++m) {
    const char mark = session.trend.trendIndicator[s][m];
    kit.writeChar(kIndicatorColumns[m - 1], 5, mark == kTrendUp ? 0x70 : 0x74,
                  static_cast<std::uint8_t>(mark));
  }
}

}  // namespace blax
