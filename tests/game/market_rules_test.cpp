/*
 * Checks the rules behind the market menu: how a saved store appears in the summary, which area a
 * new market gets, how long its game lasts and whether an area can be continued. Small helpers
 * build summary records, which the tests change where needed and pass straight to the rule,
 * without files or screen. The last test alone runs the game, over an empty filebase with scripted
 * keys.
 */
#include "rules/market_rules.h"

#include <gtest/gtest.h>

#include "platform/random.h"
#include "records/real6.h"
#include "tests/game/game_fixture.h"

namespace blax {
namespace {

TEST(SummaryNetWorth, RoundsAndGroupsThousands) {
  struct Case {
    double value;
    const char* shown;
  };
  // The column is seven wide: 999,999 and -99,999 just fill it, while -100,000 would need eight
  // and becomes -100.0K. The comma is not decided by the rounded figure: 999.99 rounds to 1000
  // without one, yet 999.995 is shown as 1,000.
  const Case cases[] = {
      {1000, "  1,000"},   {-4000, " -4,000"},    {999, "    999"},     {12345, " 12,345"},
      {999.4, "    999"},  {999.995, "  1,000"},  {-999.5, "  -1000"},  {0, "      0"},
      {-99999, "-99,999"}, {999999, "999,999"},   {-100000, "-100.0K"}, {1234567, "  1.23M"},
      {999.7, "   1000"},  // the comma is for figures above 999.99 before rounding
      {999.99, "   1000"}, {-999.995, " -1,000"}, {1234.6, "  1,235"},  {-1234.6, " -1,235"},
      {-0.6, "     -1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatSummaryNetWorth(Real6::fromDouble(c.value)), c.shown) << c.value;
  }
}

TEST(SummaryDateTime, MonthNamesAndUnknownMonths) {
  EXPECT_EQ(formatSummaryDate("930105"), "93/JAN/05");
  EXPECT_EQ(formatSummaryDate("041231"), "04/DEC/31");
  // The backslashes keep the question marks before the slash from forming a trigraph, which older
  // C++ standards read as a backslash. Month 13 is unknown, but its year and day are still shown.
  EXPECT_EQ(formatSummaryDate("931305"), "93/?\?\?/05");
  EXPECT_EQ(formatSummaryDate(""), "  /?\?\?/  ");
  EXPECT_EQ(formatSummaryTime(" 905"), " 9:05");
  EXPECT_EQ(formatSummaryTime("2359"), "23:59");
}

// One stored slot, last played at a fixed time. Finished and winner stay N whatever the period
// counts say, so a test that needs them otherwise sets them itself.
ActivitySummaryRecord slot(char area, int store, int stores, int finished, int inGame) {
  ActivitySummaryRecord r;
  r.areaLetter = area;
  r.storeNumber = static_cast<std::uint8_t>(store);
  r.numberOfStores = static_cast<std::uint8_t>(stores);
  r.periodsFinished = static_cast<std::uint8_t>(finished);
  r.periodsInGame = static_cast<std::uint8_t>(inGame);
  r.managerName.assign("Ann             ");
  r.lastPlayedDate.assign("930302");
  r.lastPlayedTime.assign(" 845");
  r.gameFinished = 'N';
  r.winner = 'N';
  return r;
}

TEST(SummaryLine, FieldsFallUnderTheirHeadings) {
  ActivitySummaryRecord r = slot('C', 2, 3, 7, 12);
  r.netWorth = Real6(12345);
  r.winner = 'Y';
  const std::string line = formatSummaryLine(r);
  // Columns on the screen are line position + 2 (the window starts at column 2); the
  // headings of row 5 start at column 4.
  EXPECT_EQ(line, "   C        7       2     Ann                12,345  <===   93/MAR/02   8:45");
  EXPECT_EQ(line.substr(3, 1), "C");    // under AREA (column 5)
  EXPECT_EQ(line.substr(11, 2), " 7");  // PERIODS FINISHED
  EXPECT_EQ(line.substr(20, 1), "2");   // STORE
  EXPECT_EQ(line.substr(26, 16), "Ann             ");
}

TEST(SummaryLine, EveryNetWorthKeepsTheColumnsUnderTheirHeadings) {
  // From the largest loss to the largest fortune a record holds.
  for (double worth : {-1.7e38, -123456789.0, -100000.0, -99999.0, 0.01, 999999.0, 1000000.0,
                       98765432109.0, 1.7e38}) {
    ActivitySummaryRecord r = slot('G', 4, 4, 26, 26);
    r.netWorth = Real6::fromDouble(worth);
    r.winner = 'Y';
    r.lastPlayedTime.assign("1059");
    const std::string line = formatSummaryLine(r);
    EXPECT_EQ(line.size(), 76u) << worth;
    EXPECT_EQ(line.substr(42, 2), "  ") << worth;                  // before NET WORTH
    EXPECT_NE(line[50], ' ') << worth;                             // its last digit
    EXPECT_EQ(line.substr(51, 6), "  <===") << worth;              // WINNER
    EXPECT_EQ(line.substr(57, 17), "   93/MAR/02  10:") << worth;  // LAST PLAYED
    EXPECT_EQ(line.substr(74), "59") << worth;                     // the time whole
  }
}

TEST(SummaryLines, OnlyMarkersBeforeTheFirstSave) {
  MarketState m;
  // Slot 1 holds a market with 3 of 10 periods played, so it is the key A00 that keeps it off the
  // list.
  m.systemLog.lastGameKey.assign("A00");
  m.activitySummaries[1] = slot('A', 1, 2, 3, 10);
  EXPECT_EQ(buildSummaryLines(m),
            (std::vector<std::string>{"--- Top of Data ---", "--- Bottom of Data ---"}));
}

TEST(SummaryLines, MarketsWithPlayedPeriodsAndSeparators) {
  MarketState m;
  m.systemLog.lastGameKey.assign("B 4");
  for (int a = 0; a < 7; ++a) {
    for (int k = 1; k <= 4; ++k) m.activitySummaries[a * 4 + k] = slot('A' + a, k, 0, 0, 0);
  }
  // Area A: 2 stores, played. Area B: 3 stores started but never computed. Area C: a 2-store
  // market over a finished 4-store one, whose slots 3 and 4 are left over.
  m.activitySummaries[1] = slot('A', 1, 2, 4, 12);
  m.activitySummaries[2] = slot('A', 2, 2, 4, 12);
  for (int k = 1; k <= 3; ++k) m.activitySummaries[4 + k] = slot('B', k, 3, 0, 15);
  m.activitySummaries[9] = slot('C', 1, 2, 1, 9);
  m.activitySummaries[10] = slot('C', 2, 2, 1, 9);
  // Taken alone these two would qualify, with 20 periods played and store numbers within their own
  // count of 4. They must stay out because the market now in the area has 2 stores.
  m.activitySummaries[11] = slot('C', 3, 4, 20, 20);
  m.activitySummaries[12] = slot('C', 4, 4, 20, 20);

  const std::vector<std::string> lines = buildSummaryLines(m);
  // Area A gives two lines and a blank separator, area B nothing, area C two lines and a
  // separator; the two markers make it eight.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "--- Top of Data ---");
  EXPECT_EQ(lines[1].substr(3, 1), "A");
  EXPECT_EQ(lines[2].substr(20, 1), "2");
  EXPECT_EQ(lines[3], "  ");
  EXPECT_EQ(lines[4].substr(3, 1), "C");
  EXPECT_EQ(lines[5].substr(20, 1), "2");
  EXPECT_EQ(lines[6], "  ");
  EXPECT_EQ(lines[7], "--- Bottom of Data ---");
}

// Fills only the first slot of each area, from A on; areas past the end of the list keep their
// default slots.
ActivitySummaries areas(std::initializer_list<ActivitySummaryRecord> firstSlots) {
  ActivitySummaries s;
  int a = 0;
  for (const ActivitySummaryRecord& r : firstSlots) s[firstSlotOfArea(a++)] = r;
  return s;
}

// A market in use with 3 of 12 periods played. Its area letter is A wherever the record is placed,
// so the tests depend on its position and not on the letter.
ActivitySummaryRecord used(const char* date, const char* time, char finished = 'N') {
  ActivitySummaryRecord r = slot('A', 1, 2, 3, 12);
  r.lastPlayedDate.assign(date);
  r.lastPlayedTime.assign(time);
  r.gameFinished = finished;
  return r;
}

TEST(NewMarketArea, FreeThenFinishedThenLeastRecentlyPlayed) {
  const ActivitySummaryRecord free = slot('A', 1, 0, 0, 0);
  const ActivitySummaryRecord old = used("920101", "1200");
  const ActivitySummaryRecord recent = used("930301", "1200");
  const ActivitySummaryRecord done = used("930301", "1200", 'Y');
  // Joined, these two fields equal the current time given to the chooser below, which is why such
  // an area is not taken.
  const ActivitySummaryRecord now = used("930303", " 905");
  struct Case {
    ActivitySummaries slots;
    std::optional<int> area;
  };
  const Case cases[] = {
      {areas({recent, recent, free, done, free, recent, recent}), 2},    // first free wins
      {areas({recent, done, recent, done, recent, recent, recent}), 1},  // first finished
      {areas({recent, recent, old, recent, old, recent, recent}), 2},    // oldest, first of equals
      {areas({now, now, now, now, now, now, old}), 6},  // played this minute: not taken
      {areas({now, now, now, now, now, now, now}), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chooseNewMarketArea(c.slots, "930303 905"), c.area);
  }
}

TEST(UnfinishedGame, OnlyAnAreaInUseWhoseGameGoesOn) {
  ActivitySummaryRecord playing = used("930301", "1200");
  playing.periodsFinished = 3;
  playing.periodsInGame = 14;
  const ActivitySummaries slots =
      areas({slot('A', 1, 0, 0, 0), playing, used("930301", "1200", 'Y')});
  EXPECT_FALSE(unfinishedGame(slots, 0));  // never used
  EXPECT_FALSE(unfinishedGame(slots, 2));  // finished
  // Areas are numbered 0 to 6, so 7 must give nothing rather than read past the slots.
  EXPECT_FALSE(unfinishedGame(slots, 7));
  // The record itself says A, yet the question must name B: the letter follows from the area's
  // index, 1.
  const std::optional<UnfinishedGame> b = unfinishedGame(slots, 1);
  ASSERT_TRUE(b);
  EXPECT_EQ(replaceQuestion(*b),
            "Market area B holds an unfinished game (3 of 14 periods).  Replace it (Y/N) ?");
  EXPECT_EQ(replaceQuestion({'G', 0, 26}),
            "Market area G holds an unfinished game (0 of 26 periods).  Replace it (Y/N) ?");
}

TEST(GameLength, EveryBandEdge) {
  struct Case {
    int r, extra, length;
  };
  // Bands are tested at their first and last draw: 7 and 11 both give 11, and 12 starts the next.
  // From 44 to 58 the extra is added, so 44 with 5 gives 15 + 5 = 20.
  const Case cases[] = {
      {0, 0, 9},   {2, 0, 9},   {3, 0, 10},  {6, 0, 10},  {7, 0, 11},  {11, 0, 11}, {12, 0, 12},
      {18, 0, 12}, {19, 0, 13}, {28, 0, 13}, {29, 0, 14}, {43, 0, 14}, {44, 0, 15}, {44, 5, 20},
      {58, 0, 15}, {58, 5, 20}, {59, 0, 21}, {71, 0, 21}, {72, 0, 22}, {81, 0, 22}, {82, 0, 23},
      {88, 0, 23}, {89, 0, 24}, {93, 0, 24}, {94, 0, 25}, {97, 0, 25}, {98, 0, 26}, {100, 0, 26}};
  for (const Case& c : cases) EXPECT_EQ(gameLengthForDraw(c.r, c.extra), c.length) << c.r;
}

TEST(GameLength, SecondDrawOnlyInTheMiddleBand) {
  ScriptedRandom random;
  // The first call takes two numbers: 50 is in the middle band, so 3 is added to 15. The others
  // take one each.
  random.script({50, 3, 43, 99});
  EXPECT_EQ(drawGameLength(random), 18);
  EXPECT_EQ(drawGameLength(random), 14);  // 43: no second draw, so 99 is the next r
  EXPECT_EQ(drawGameLength(random), 26);
}

// Zero stores or a game of zero periods makes an area inactive. Otherwise the store count decides:
// 2 and 4 are active even before a period is finished, while 1 and 9 mean damage.
TEST(ContinueStatus, InactiveDamagedActive) {
  EXPECT_EQ(continueStatus(slot('A', 1, 0, 0, 12)), AreaStatus::kInactive);
  EXPECT_EQ(continueStatus(slot('A', 1, 3, 0, 0)), AreaStatus::kInactive);
  EXPECT_EQ(continueStatus(slot('A', 1, 1, 0, 12)), AreaStatus::kDamaged);
  EXPECT_EQ(continueStatus(slot('A', 1, 9, 0, 12)), AreaStatus::kDamaged);
  EXPECT_EQ(continueStatus(slot('A', 1, 2, 0, 12)), AreaStatus::kActive);
  EXPECT_EQ(continueStatus(slot('A', 1, 4, 5, 12)), AreaStatus::kActive);
}

TEST(MarketMenu, EscInANewMarketEntryLeavesTheLegendAway) {
  // Writing the filebase copies the factor file and would throw without it.
  if (!std::filesystem::exists(testing::factorFilePath())) GTEST_SKIP() << "no factor table";
  // Esc in the store count: the menu reads on, but '1' and '2' can no longer start anything,
  // so their legend does not come back; the entry's prompt stays on row 20.
  testing::GameFixture f("Enter 1 Esc");
  // The fixture has already built the game, which needs these files only once it runs.
  testing::writeEmptyFilebase(f.dir.path(), DateTime{1993, 3, 1, 16, 30, 0, 0});
  EXPECT_THROW(f.game.run(), ScriptExhausted);
  EXPECT_EQ(f.text(1, 20, 26), "Market area assigned is A.");
  // Rows 19 and 22 are sampled; the background shade found there shows that no legend covers it.
  for (int y = 19; y <= 24; y += 3) {
    EXPECT_EQ(f.hp.charAt(30, y), cp437::kDarkShade) << y;
    EXPECT_EQ(f.attr(30, y), 0x01) << y;
  }
  EXPECT_EQ(f.text(1, 25, 24), "  Enter your choice ... ");
}

}  // namespace
}  // namespace blax
