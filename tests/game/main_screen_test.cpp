#include "game/main_screen.h"

#include <gtest/gtest.h>

#include "console/kit.h"
#include "tests/game/game_fixture.h"

namespace blax::testing {
namespace {

struct Expect {
  int x, y;
  const char* text;
  std::uint8_t attr;
};

void expectAll(const GameFixture& f, std::initializer_list<Expect> items) {
  for (const Expect& e : items) {
    const std::string text(e.text);
    EXPECT_EQ(f.text(e.x, e.y, static_cast<int>(text.size())), text) << e.x << "," << e.y;
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
      EXPECT_EQ(f.attr(e.x + i, e.y), e.attr) << "attribute at " << e.x + i << "," << e.y;
    }
  }
}

TEST(MainScreen, LayoutWithThreeStoresAndNoStore) {
  GameFixture f;
  f.newMarketInMemory(3, 'C');
  f.session().currentPeriod = 4;
  f.session().decisionsSubmitted[1] = true;
  drawMainScreen(f.kit(), f.session());

  expectAll(f, {
                   {6, 3, " BLAX INC. ", 0x1A},
                   {4, 5, " Market Area  C ", 0x1A},
                   {27, 2, "Impact of Decisions in Previous Period", 0x74},
                   {23, 3, "TOTAL SALES   GROSS MARGIN   NET PROFIT   NET WORTH", 0x70},
                   {24, 11, "Time is money ...", 0x78},
                   {24, 9, " I ", 0x4F},
                   {28, 9, "DECISION INPUT", 0x0F},
                   {3, 9, " F1 ", 0x5E},
                   {10, 9, "STORE 1", 0x1E},
                   {3, 13, " F3 ", 0x5E},
                   {10, 13, "STORE 3", 0x1E},
                   {3, 15, "    ", 0x5E},
                   {10, 15, "         ", 0x1E},
                   {3, 17, " F10 ", 0x5E},
                   {10, 17, "STORE ", 0x1E},
                   {3, 19, " END ", 0x5E},
                   {10, 19, "PERIOD END", 0x1E},
                   {3, 21, " ESC ", 0x5E},
                   {10, 21, "QUIT", 0x1E},
                   {24, 13, " R ", 0x20},
                   {28, 13, "PRINTED REPORT", 0x07},
                   {24, 15, " H ", 0x20},
                   {28, 15, "HISTOGRAM", 0x07},
                   {47, 9, " B ", 0x20},
                   {52, 9, "BALANCE SHEET", 0x1B},
                   {52, 15, "NET WORTH COMPARISON", 0x1B},
                   {47, 21, " S ", 0x20},
                   {52, 21, "SHARE OF MARKET", 0x1B},
                   {24, 18, "PERIOD", 0x78},
                   {34, 18, " 4", 0x70},
                   {24, 19, "STORE No.  ", 0xF8},  // blinking without a store
                   {35, 19, "  ", 0x77},
                   {24, 20, "MANAGER", 0x78},
                   {16, 17, " ", 0x11},
                   {18, 9, " ", 0x11},  // no check mark while no store is selected
               });
  for (int x : {27, 42, 56, 69}) {
    EXPECT_EQ(f.hp.charAt(x, 5), '=');
    EXPECT_EQ(f.attr(x, 5), 0x71);
    EXPECT_EQ(f.attr(x - 1, 5), 0x77);
  }
  EXPECT_EQ(f.hp.charAt(3, 2), cp437::kMediumShade);
  EXPECT_EQ(f.attr(20, 5), 0x03);
  EXPECT_EQ(f.hp.charAt(2, 24), cp437::kMediumShade);
  EXPECT_EQ(f.attr(1, 25), 0x74);
  // Started on the first drawing, at column 71 of row 24.
  EXPECT_TRUE(f.session().clockStarted);
  EXPECT_TRUE(f.kit().clockInstalled());
  EXPECT_EQ(f.text(71, 24, 8), " 9:05:07");
  EXPECT_EQ(f.attr(71, 24), 0x1A);
  // Drawn again after a screen that painted over the clock's row, the running clock is
  // whole again at once, with its blank on either side.
  f.kit().write(1, 24, 0x07, std::string(79, 'X'));
  drawMainScreen(f.kit(), f.session());
  EXPECT_EQ(f.text(70, 24, 10), "  9:05:07 ");
  EXPECT_EQ(f.attr(70, 24), 0x1A);
  EXPECT_EQ(f.hp.charAt(69, 24), cp437::kMediumShade);
}

TEST(MainScreen, EdgesOfTheBoxesAndPanels) {
  GameFixture f;
  f.newMarketInMemory(4);
  drawMainScreen(f.kit(), f.session());
  struct Cell {
    int x, y;
    std::uint8_t ch, attr;
  };
  constexpr std::uint8_t kShade = cp437::kMediumShade;
  const Cell cells[] = {
      {1, 1, ' ', 0x70},     {79, 1, ' ', 0x70},   {1, 23, ' ', 0x70},     {79, 23, ' ', 0x70},
      {2, 4, ' ', 0x00},     {78, 6, ' ', 0x00},   {1, 4, ' ', 0x70},      {79, 6, ' ', 0x70},
      {2, 7, ' ', 0x70},     {3, 2, kShade, 0x03}, {20, 2, kShade, 0x03},  {3, 5, kShade, 0x03},
      {20, 5, kShade, 0x03}, {2, 2, ' ', 0x70},    {21, 2, ' ', 0x70},     {21, 5, ' ', 0x00},
      {3, 6, ' ', 0x00},     {2, 8, ' ', 0x1F},    {21, 22, ' ', 0x1F},    {1, 8, ' ', 0x70},
      {22, 8, ' ', 0x70},    {2, 23, ' ', 0x70},   {46, 8, ' ', 0x1F},     {72, 22, ' ', 0x1F},
      {45, 8, ' ', 0x70},    {73, 8, ' ', 0x70},   {23, 8, ' ', 0x0F},     {44, 10, ' ', 0x0F},
      {23, 11, ' ', 0x70},   {44, 11, ' ', 0x70},  {23, 12, ' ', 0x0F},    {44, 16, ' ', 0x0F},
      {23, 17, ' ', 0x70},   {45, 12, ' ', 0x70},  {1, 24, kShade, 0x03},  {69, 24, kShade, 0x03},
      {1, 25, ' ', 0x74},    {79, 25, ' ', 0x74},  {23, 21, kShade, 0x74}, {44, 21, kShade, 0x74},
      {26, 5, ' ', 0x77},    {28, 5, ' ', 0x77},   {68, 5, ' ', 0x77},     {70, 5, ' ', 0x77},
      {67, 5, ' ', 0x00},    {71, 5, ' ', 0x00},
  };
  for (const Cell& c : cells) {
    EXPECT_EQ(f.hp.charAt(c.x, c.y), c.ch) << c.x << "," << c.y;
    EXPECT_EQ(f.attr(c.x, c.y), c.attr) << c.x << "," << c.y;
  }
}

TEST(MainScreen, TwoStoresBlankTheThirdAndFourthKeys) {
  GameFixture f;
  f.newMarketInMemory(2);
  drawMainScreen(f.kit(), f.session());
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
  EXPECT_EQ(f.hp.charAt(42, 21), cp437::kMediumShade);
  EXPECT_EQ(f.attr(42, 21), 0x74);
  EXPECT_EQ(f.hp.charAt(23, 21), cp437::kMediumShade);
  EXPECT_EQ(f.hp.charAt(18, 9), cp437::kCheckMark);
  EXPECT_EQ(f.attr(18, 9), 0x14);
  EXPECT_EQ(f.hp.charAt(18, 11), ' ');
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
  for (int x : {27, 42, 56, 69}) {
    EXPECT_EQ(f.hp.charAt(x, 5), '=');
    EXPECT_EQ(f.attr(x, 5), 0x74);
  }
  t.trendIndicator[2][1] = kTrendUp;
  t.trendIndicator[2][2] = kTrendDown;
  t.trendIndicator[2][3] = kTrendDown;
  t.trendIndicator[2][4] = kTrendUp;
  f.session().currentStore = 2;
  drawTrendIndicators(f.kit(), f.session());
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
  t.trendIndicator[2][3] = kTrendUp;
  initTrendIndicators(f.market(), t, 3);
  EXPECT_EQ(t.trendIndicator[2][3], '=');
  EXPECT_EQ(t.trendSnapshot[3][4], f.market().storeRecords[3].netWorth);
  EXPECT_EQ(t.trendSnapshot[1][1], f.market().storeRecords[1].totalSales);
}

}  // namespace
}  // namespace blax::testing
