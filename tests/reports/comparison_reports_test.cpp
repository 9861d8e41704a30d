/*
 * Runs the net worth, share of market and past performance screens on a scripted keyboard and
 * reads back the characters and attributes they leave. A ReportScreen bundles the key script, the
 * session, the market data and the screen, so tests adjust the session or the figures first, then
 * call the screen function, then inspect cells. Each screen call gets a fresh ReportScreen,
 * because keys are used up and drawn cells remain. Positions are given as column, then row, except
 * that blankRow takes the row first.
 */
#include <gtest/gtest.h>

#include "platform/headless.h"
#include "report_screen.h"
#include "reports/reports.h"

namespace blax {
namespace {

using testing::r;
using testing::ReportScreen;

// Attributes are checked apart from text, since a cell that holds a blank still carries one.
constexpr std::uint8_t N = 0x07, H = 0x0E, B = 0x0C, Cyan = 0x0B;

TEST(ComparisonReports, TitlesAndReturn) {
  struct Case {
    ScreenExit (*show)(Kit&, const SessionView&, const MarketState&);
    const char* title;
  };
  const Case cases[] = {
      {showNetWorthComparison, " NET WORTH COMPARISON "},
      {showShareOfMarket, " SHARE OF MARKET "},
      {showPastPerformance, " PAST PERFORMANCE "},
  };
  for (const Case& c : cases) {
    ReportScreen s("End");
    // The screens only display, so the market must compare equal to this copy afterwards.
    const MarketState before = s.market;
    EXPECT_EQ(c.show(s.kit, s.session, s.market), ScreenExit::kBack);
    const int length = static_cast<int>(std::strlen(c.title));
    // Titles are right-aligned to end in column 77: the 17 characters of the share of market title
    // start at 78 - 17 = 61.
    EXPECT_EQ(s.at(78 - length, 1, length), c.title);
    EXPECT_EQ(s.market, before);

    // The first script's only key is spent, so the Esc case needs its own ReportScreen. End goes
    // back, while Esc quits.
    ReportScreen esc("Esc");
    EXPECT_EQ(c.show(esc.kit, esc.session, esc.market), ScreenExit::kQuit) << c.title;
  }
}

TEST(ComparisonReports, MatchTheirGoldenScreens) {
  {
    ReportScreen s;
    s.session.currentStore = 2;  // a loss, whose percentage shows as 0.0
    showNetWorthComparison(s.kit, s.session, s.market);
    EXPECT_TRUE(s.matchesGolden("net_worth_comparison"));
  }
  {
    ReportScreen s;
    showShareOfMarket(s.kit, s.session, s.market);
    EXPECT_TRUE(s.matchesGolden("share_of_market"));
  }
  {
    ReportScreen s;
    // Two finished periods fill two history columns and leave the other slots blank.
    s.session.currentPeriod = 2;
    showPastPerformance(s.kit, s.session, s.market);
    EXPECT_TRUE(s.matchesGolden("past_performance"));
  }
}

TEST(NetWorthComparison, TheLossTestReadsNetProfitNotThePercentage) {
  struct Case {
    double netProfit, percent;
    const char* shown;
  };
  // The sign of netProfit alone picks the branch: -0.4 shows 0.0 although 2.0 is stored, and 0
  // shows the stored -1.5. The last case also fixes the rounding, as the tie 3.25 goes up to 3.3.
  const Case cases[] = {
      {-0.4, 2.0, "   0.0"},  // a loss too small to show is still a loss
      {0, -1.5, "  -1.5"},    // no loss: the stored percentage, whatever its sign
      {250, 3.25, "   3.3"},
  };
  for (const Case& c : cases) {
    ReportScreen s;
    s.market.storeRecords[3].netProfit = r(c.netProfit);
    s.market.storeRecords[3].netProfitPercent = r(c.percent);
    showNetWorthComparison(s.kit, s.session, s.market);
    // Store columns are ten apart, with store 2 at 54, so store 3 is read at 64.
    EXPECT_EQ(s.at(64, 10, 6), c.shown) << c.netProfit << " / " << c.percent;
  }
}

TEST(NetWorthComparison, TwoStoresHaveTwoColumns) {
  ReportScreen s("End", 2);
  showNetWorthComparison(s.kit, s.session, s.market);
  EXPECT_EQ(s.at(54, 7, 6), "    2 ");
  // Column 64 is where store 3 would begin, so the range to 80 covers the places of both absent
  // stores.
  for (int y : {7, 9, 10, 12, 13, 15}) EXPECT_TRUE(s.blankRow(y, 64, 80)) << "row " << y;
}

TEST(ShareOfMarket, TwoStoresHaveTwoRows) {
  ReportScreen s("End", 2);
  s.session.currentStore = 2;
  showShareOfMarket(s.kit, s.session, s.market);
  // Stores take every second row from 8. Store 2 is current, so its row 10 has a different
  // attribute from row 8, and rows 12 and 14 would belong to stores 3 and 4.
  EXPECT_EQ(s.attr(11, 8), N);
  EXPECT_EQ(s.attr(11, 10), B);
  EXPECT_TRUE(s.blankRow(12));
  EXPECT_TRUE(s.blankRow(14));
}

TEST(PastPerformance, NothingToShowBeforeTheFirstPeriod) {
  ReportScreen s("");
  s.session.currentPeriod = 0;
  // The message waits for a key; the script has none left, which stops the screen there.
  EXPECT_THROW(showPastPerformance(s.kit, s.session, s.market), ScriptExhausted);
  EXPECT_EQ(s.at(1, 25, 40), " THERE IS NO PAST PERFORMANCE TO DISPLAY");
  EXPECT_EQ(s.at(77, 25, 3), "***");
  // Row 3 is where the first figures would go, so the message replaces the table and is not drawn
  // over it.
  EXPECT_TRUE(s.blankRow(3));

  ReportScreen end("End");
  end.session.currentPeriod = 0;
  // End dismisses, then returns
  EXPECT_EQ(showPastPerformance(end.kit, end.session, end.market), ScreenExit::kBack);
  // The script held a single End, so that one stroke both dismisses the message and leaves the
  // screen.
  EXPECT_EQ(end.hp.scriptRemaining(), 0u);
}

TEST(PastPerformance, ColumnsFollowTheHistorySlots) {
  struct Case {
    int period, columns;
  };
  // The number of columns is the period, up to the six history slots: period 4 fills four, and
  // period 9 still fills six.
  for (const Case c : {Case{1, 1}, Case{4, 4}, Case{6, 6}, Case{9, 6}}) {
    ReportScreen s;
    s.session.currentPeriod = static_cast<std::uint8_t>(c.period);
    showPastPerformance(s.kit, s.session, s.market);
    for (int p = 1; p <= 6; ++p) {
      // Slot 1 starts at column 21 and slot 6 at column 71.
      const int x = 10 * p + 11;
      // Store 1's net profit: 6800 in slot 1 (the latest period), then 1020, 1030, ...
      const std::string profit = p == 1 ? "  6800" : "  10" + std::to_string(p) + "0";
      if (p <= c.columns) {
        EXPECT_EQ(s.at(x, 3, 6), profit) << "period " << c.period << " slot " << p;
        // The bottom figure falls by 1000 per slot, from 250000 in slot 1 to 245000 in slot 6, so
        // a column drawn from the wrong slot shows.
        EXPECT_EQ(s.at(x, 23, 6), std::to_string(250000 - 1000 * (p - 1)));
        EXPECT_EQ(s.attr(x, 23), H);
      } else {
        EXPECT_EQ(s.at(x, 3, 6), "      ") << "period " << c.period << " slot " << p;
        EXPECT_EQ(s.at(x, 23, 6), "      ");
      }
    }
  }
}

TEST(PastPerformance, ThreeStoresLeaveTheFourthRowBlankInCyan) {
  ReportScreen s("End", 3);
  s.session.currentPeriod = 3;
  showPastPerformance(s.kit, s.session, s.market);
  // Each group has one row per possible store, the first group on rows 3 to 6. The fourth store's
  // row therefore recurs every four rows from 6.
  for (int y : {6, 10, 14, 18, 22}) {
    EXPECT_TRUE(s.blankRow(y, 1, 78)) << "row " << y;
    // ASSERT stops at the first wrong cell, where EXPECT could report 78 failures for one row.
    for (int x = 1; x <= 78; ++x) ASSERT_EQ(s.attr(x, y), Cyan) << x << "," << y;
  }
  // The third store is still drawn, on the row just above the blank one.
  EXPECT_EQ(s.at(13, 5, 3), " 3 ");
  EXPECT_EQ(s.at(21, 5, 6), "  3000");
}

TEST(PastPerformance, TwoStoresShowTwoRowsPerGroup) {
  ReportScreen s("End", 2);
  s.session.currentPeriod = 3;
  showPastPerformance(s.kit, s.session, s.market);
  // With two stores the third row of each group, from row 5 on, is empty too. Row 20 is the second
  // row of the last group, which starts at 19.
  for (int y : {5, 9, 13, 17, 21}) EXPECT_TRUE(s.blankRow(y)) << "row " << y;
  EXPECT_EQ(s.at(13, 20, 3), " 2 ");
}

}  // namespace
}  // namespace blax
