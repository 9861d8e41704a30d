/*
 * Checks the main screen cell by cell on the headless PC: character, position and colour
 * attribute. Each test sets up a market in memory, changes session or trend state directly, calls
 * one drawing function and reads the screen back. The last test draws nothing and checks the trend
 * state against the store records instead.
 */
#include "game/main_screen.h"

#include <gtest/gtest.h>

#include "console/kit.h"
#include "tests/game/game_fixture.h"
#include "tests/support/golden_screen.h"

namespace blax::testing {
namespace {

struct Expect {
  int x, y;
  const char* text;
  std::uint8_t attr;
};

// The text is compared as a whole, then the attribute of each of its cells, so a field of blanks
// still has its colours checked.
void expectAll(const GameFixture& f, std::initializer_list<Expect> items) {
  for (const Expect& e : items) {
    const std::string text(e.text);
    EXPECT_EQ(f.text(e.x, e.y, static_cast<int>(text.size())), text) << e.x << "," << e.y;
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
      EXPECT_EQ(f.attr(e.x + i, e.y), e.attr) << "attribute at " << e.x + i << "," << e.y;
    }
  }
}

TEST(MainScreen, MatchesItsGoldenScreenAndStartsTheClock) {
  // Three stores, no store selected, store 1 committed: no check mark shows.
  GameFixture f;
  f.newMarketInMemory(3, 'C');
  f.session().currentPeriod = 4;
  f.session().decisionsSubmitted[1] = true;
  drawMainScreen(f.kit(), f.session());
  EXPECT_TRUE(matchesGoldenScreen(f.hp.screen(), "tests/game/golden/main_screen.txt"));
  // Started on the first drawing, at column 71 of row 24.
  EXPECT_TRUE(f.session().clockStarted);
  EXPECT_TRUE(f.kit().clockInstalled());
  // The fixture's clock starts at 9:05:07, and the hour has a leading blank instead of a zero.
  EXPECT_EQ(f.text(71, 24, 8), " 9:05:07");
  EXPECT_EQ(f.attr(71, 24), 0x1A);
  // Drawn again after a screen that painted over the clock's row, the running clock is
  // whole again at once, with its blank on either side.
  f.kit().write(1, 24, 0x07, std::string(79, 'X'));
  drawMainScreen(f.kit(), f.session());
  EXPECT_EQ(f.text(70, 24, 10), "  9:05:07 ");
  EXPECT_EQ(f.attr(70, 24), 0x1A);
  // Column 69 lies just left of the clock's field of ten cells, so it must show the background
  // again and not the X written there.
  EXPECT_EQ(f.hp.charAt(69, 24), cp437::kMediumShade);
}

TEST(MainScreen, TwoStoresBlankTheThirdAndFourthKeys) {
  GameFixture f;
  f.newMarketInMemory(2);
  drawMainScreen(f.kit(), f.session());
  // The key fields of stores 3 and 4 are on rows 13 and 15. They are checked as blanks in their
  // own colours, not as background.
  expectAll(f, {{3, 13, "    ", 0x5E}, {10, 13, "         ", 0x1E}, {3, 15, "    ", 0x5E}});
}

TEST(StoreSelector, SelectedStoreShowsNameChecksAndItsNumber) {
  GameFixture f;
  f.newMarketInMemory(4);
  f.session().managerName[2] = "Bartholomew Kidd";  // 16 characters: 15 fit in the field
  f.session().decisionsSubmitted[1] = true;
  f.session().decisionsSubmitted[4] = true;
  drawMainScreen(f.kit(), f.session());
  f.session().currentStore = 2;
  drawStoreSelector(f.kit(), f.session());

  expectAll(f, {{24, 19, "STORE No.  ", 0x78},
                {35, 19, "2", 0x70},
                {26, 21, " Bartholomew Kid", 0x4F},
                {16, 17, "2", 0x1F}});
  // The name field takes columns 26 to 41, a blank and 15 characters. Column 42 must still be
  // background, or the sixteenth character has spilled over.
  EXPECT_EQ(f.hp.charAt(42, 21), cp437::kMediumShade);
  EXPECT_EQ(f.attr(42, 21), 0x74);
  EXPECT_EQ(f.hp.charAt(23, 21), cp437::kMediumShade);
  // Store n has its mark on row 7 + 2n: stores 1 and 4, which have committed, show it on rows 9
  // and 15.
  EXPECT_EQ(f.hp.charAt(18, 9), cp437::kCheckMark);
  EXPECT_EQ(f.attr(18, 9), 0x14);
  EXPECT_EQ(f.hp.charAt(18, 11), ' ');
  // Store 2 has not committed; its cell is a blank with equal foreground and background colours.
  EXPECT_EQ(f.attr(18, 11), 0x11);
  EXPECT_EQ(f.hp.charAt(18, 15), cp437::kCheckMark);

  // Deselecting hides the marks and clears the store fields again.
  f.session().currentStore = 0;
  drawStoreSelector(f.kit(), f.session());
  EXPECT_EQ(f.hp.charAt(18, 9), ' ');
  EXPECT_EQ(f.attr(24, 19), 0xF8);
  EXPECT_EQ(f.hp.charAt(26, 21), cp437::kMediumShade);
  EXPECT_EQ(f.attr(26, 21), 0x74);
}

TEST(TrendIndicators, ArrowsOfTheSelectedStore) {
  GameFixture f;
  f.newMarketInMemory(2);
  TrendState& t = f.game.trend();
  // Before any period end every store shows '=' (in the "not up" attribute).
  f.session().currentStore = 1;
  drawTrendIndicators(f.kit(), f.session());
  // These four columns hold the store's four trend figures, in the order of the second index of
  // trendIndicator.
  for (int x : {27, 42, 56, 69}) {
    EXPECT_EQ(f.hp.charAt(x, 5), '=');
    EXPECT_EQ(f.attr(x, 5), 0x74);
  }
  // Store 2 gets a mixture of directions while store 1 keeps '=', so drawing the wrong store or
  // swapping neighbouring figures shows up.
  t.trendIndicator[2][1] = kTrendUp;
  t.trendIndicator[2][2] = kTrendDown;
  t.trendIndicator[2][3] = kTrendDown;
  t.trendIndicator[2][4] = kTrendUp;
  f.session().currentStore = 2;
  drawTrendIndicators(f.kit(), f.session());
  // Characters 24 and 25 are the up and down arrows of code page 437. Only the up arrow has
  // attribute 0x70.
  EXPECT_EQ(f.hp.charAt(27, 5), 24);
  EXPECT_EQ(f.attr(27, 5), 0x70);
  EXPECT_EQ(f.hp.charAt(42, 5), 25);
  EXPECT_EQ(f.attr(42, 5), 0x74);
  EXPECT_EQ(f.hp.charAt(69, 5), 24);
}

TEST(TrendIndicators, InitSetsEqualsAndSnapshotsTheCurrentFigures) {
  GameFixture f;
  f.newMarketInMemory(3);
  TrendState& t = f.game.trend();
  // An arrow left from before gives the initialization something to overwrite.
  t.trendIndicator[2][3] = kTrendUp;
  // As a continued market loads them: every store's figures its own.
  for (int s = 1; s <= 3; ++s) {
    StoreDetailRecord& r = f.market().storeRecords[s];
    // No two figures are equal: store 2 gets 9002, 2998, -80 and 20014. A snapshot taken from the
    // wrong store or field therefore cannot match.
    r.totalSales = Real6(9000 + s);
    r.grossMargin = Real6(3000 - s);
    r.netProfit = Real6(-40 * s);
    r.netWorth = Real6(20000 + 7 * s);
  }
  initTrendIndicators(f.market(), t, 3);
  EXPECT_EQ(t.trendIndicator[2][3], '=');
  for (int s = 1; s <= 3; ++s) {
    const StoreDetailRecord& r = f.market().storeRecords[s];
    EXPECT_EQ(t.trendSnapshot[s][kTrendTotalSales], r.totalSales) << s;
    EXPECT_EQ(t.trendSnapshot[s][kTrendGrossMargin], r.grossMargin) << s;
    EXPECT_EQ(t.trendSnapshot[s][kTrendNetProfit], r.netProfit) << s;
    EXPECT_EQ(t.trendSnapshot[s][kTrendNetWorth], r.netWorth) << s;
  }
}

}  // namespace
}  // namespace blax::testing
