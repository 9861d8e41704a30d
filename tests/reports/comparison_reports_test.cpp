#include <gtest/gtest.h>

#include "platform/headless.h"
#include "report_screen.h"
#include "reports/reports.h"

namespace blax {
namespace {

using testing::r;
using testing::ReportScreen;

constexpr std::uint8_t N = 0x07, H = 0x0E, A = 0x5E, B = 0x0C, Cyan = 0x0B;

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
    const MarketState before = s.market;
    EXPECT_EQ(c.show(s.kit, s.session, s.market), ScreenExit::kBack);
    const int length = static_cast<int>(std::strlen(c.title));
    EXPECT_EQ(s.at(78 - length, 1, length), c.title);
    EXPECT_EQ(s.market, before);

    ReportScreen esc("Esc");
    EXPECT_EQ(c.show(esc.kit, esc.session, esc.market), ScreenExit::kQuit) << c.title;
  }
}

TEST(NetWorthComparison, OneColumnPerStoreTheSelectedOneHighlighted) {
  ReportScreen s;
  s.session.currentStore = 2;
  showNetWorthComparison(s.kit, s.session, s.market);
  s.expect({
      {12, 7, "STORE No.", H},
      {12, 9, "NET PROFIT .................", N},
      {12, 10, "NET PROFIT AS % OF SALES ...", N},
      {12, 12, "ASSETS .....................", N},
      {12, 13, "LIABILITIES ................", N},
      {12, 15, "NET WORTH ..................", N},
      {44, 7, "   ", N},
      {47, 7, " 1 ", A},
      {74, 7, "   ", N},
      {77, 7, " 4 ", A},
      {44, 9, "  6800", N},
      {44, 10, "   6.8", N},
      {44, 12, "295580", N},
      {44, 13, "165000", N},
      {44, 15, "130580", N},
      // Store 2, selected: a loss, whose percentage shows as 0.0.
      {54, 9, " -1234", B},
      {54, 10, "   0.0", B},
      {54, 12, "200000", B},
      {54, 15, " 90000", B},
      {64, 10, "   7.5", N},
      {64, 15, "110000", N},
  });
}

TEST(NetWorthComparison, TheLossTestReadsNetProfitNotThePercentage) {
  struct Case {
    double netProfit, percent;
    const char* shown;
  };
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
    EXPECT_EQ(s.at(64, 10, 6), c.shown) << c.netProfit << " / " << c.percent;
  }
}

TEST(NetWorthComparison, TwoStoresHaveTwoColumns) {
  ReportScreen s("End", 2);
  showNetWorthComparison(s.kit, s.session, s.market);
  EXPECT_EQ(s.at(54, 7, 6), "    2 ");
  for (int y : {7, 9, 10, 12, 13, 15}) EXPECT_TRUE(s.blankRow(y, 64, 80)) << "row " << y;
}

TEST(ShareOfMarket, OneRowPerStore) {
  ReportScreen s;
  showShareOfMarket(s.kit, s.session, s.market);
  s.expect({
      {18, 4, "--- MARKET SHARE % BY DEPT ---", H},
      {64, 4, "SALES ITEMS", H},
      {2, 6, "STORE   %TOTAL  DEPT 1  DEPT 2  DEPT 3  DEPT 4  $ADVERT.    [1] [2] [3] [4]", H},
      {3, 8, " 1 ", A},
      // marketShare 0.4567 as 45.7; department shares as stored; the committed sale items.
      {11, 8, " 45.7    30.5    25.0    20.3    50.0     3000      2   3   4   5", B},
      {3, 10, " 2 ", A},
      {11, 10, " 32.0    20.0    22.0    24.0    26.0     2000      3   4   5   6", N},
      {3, 14, " 4 ", A},
      {11, 14, " 12.0    40.0    44.0    48.0    52.0     4000      5   6   7   8", N},
  });
}

TEST(ShareOfMarket, TwoStoresHaveTwoRows) {
  ReportScreen s("End", 2);
  s.session.currentStore = 2;
  showShareOfMarket(s.kit, s.session, s.market);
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
  EXPECT_TRUE(s.blankRow(3));

  ReportScreen end("End");
  end.session.currentPeriod = 0;
  // End dismisses, then returns
  EXPECT_EQ(showPastPerformance(end.kit, end.session, end.market), ScreenExit::kBack);
  EXPECT_EQ(end.hp.scriptRemaining(), 0u);
}

TEST(PastPerformance, ColumnsFollowTheHistorySlots) {
  struct Case {
    int period, columns;
  };
  for (const Case c : {Case{1, 1}, Case{4, 4}, Case{6, 6}, Case{9, 6}}) {
    ReportScreen s;
    s.session.currentPeriod = static_cast<std::uint8_t>(c.period);
    showPastPerformance(s.kit, s.session, s.market);
    for (int p = 1; p <= 6; ++p) {
      const int x = 10 * p + 11;
      // Store 1's net profit: 6800 in slot 1 (the latest period), then 1020, 1030, ...
      const std::string profit = p == 1 ? "  6800" : "  10" + std::to_string(p) + "0";
      if (p <= c.columns) {
        EXPECT_EQ(s.at(x, 3, 6), profit) << "period " << c.period << " slot " << p;
        EXPECT_EQ(s.at(x, 23, 6), std::to_string(250000 - 1000 * (p - 1)));
        EXPECT_EQ(s.attr(x, 23), H);
      } else {
        EXPECT_EQ(s.at(x, 3, 6), "      ") << "period " << c.period << " slot " << p;
        EXPECT_EQ(s.at(x, 23, 6), "      ");
      }
    }
  }
}

TEST(PastPerformance, GroupsLabelsAndStores) {
  ReportScreen s;
  s.session.currentPeriod = 2;
  showPastPerformance(s.kit, s.session, s.market);
  s.expect({
      {2, 3, "NET", N},
      {2, 4, "PROFIT", N},
      {2, 7, "SALES", N},
      {2, 11, "NET", N},
      {2, 12, "WORTH", N},
      {2, 15, "GROSS", N},
      {2, 16, "MARGIN", N},
      {2, 19, "SHARE OF", N},
      {2, 20, "SALES", N},
      {2, 23, "GRAND TOTAL SALES", H},
      {13, 3, " 1 ", A},
      {21, 3, "  6800", N},
      {31, 3, "  1020", N},
      {13, 4, " 2 ", A},
      {21, 4, " -1234", N},
      {21, 8, " 80000", N},   // sales, store 2, slot 1
      {21, 13, "110000", N},  // net worth, store 3, slot 1
      {31, 16, " 20200", N},  // gross margin, store 2, slot 2
      // Shares sit one column further right.
      {22, 19, " 40.0", N},
      {32, 20, " 20.2", N},
      // The fourth store's rows are light cyan.
      {13, 6, " 4 ", A},
      {21, 6, "  2500", Cyan},
      {22, 22, " 12.0", Cyan},
  });
  // The legend covers the message's text; the rest of the message line stays.
  for (int x = 64; x <= 79; ++x) EXPECT_EQ(s.attr(x, 25), 0x74) << x;
}

TEST(PastPerformance, ThreeStoresLeaveTheFourthRowBlankInCyan) {
  ReportScreen s("End", 3);
  s.session.currentPeriod = 3;
  showPastPerformance(s.kit, s.session, s.market);
  for (int y : {6, 10, 14, 18, 22}) {
    EXPECT_TRUE(s.blankRow(y, 1, 78)) << "row " << y;
    for (int x = 1; x <= 78; ++x) ASSERT_EQ(s.attr(x, y), Cyan) << x << "," << y;
  }
  EXPECT_EQ(s.at(13, 5, 3), " 3 ");
  EXPECT_EQ(s.at(21, 5, 6), "  3000");
}

TEST(PastPerformance, TwoStoresShowTwoRowsPerGroup) {
  ReportScreen s("End", 2);
  s.session.currentPeriod = 3;
  showPastPerformance(s.kit, s.session, s.market);
  for (int y : {5, 9, 13, 17, 21}) EXPECT_TRUE(s.blankRow(y)) << "row " << y;
  EXPECT_EQ(s.at(13, 20, 3), " 2 ");
}

}  // namespace
}  // namespace blax
