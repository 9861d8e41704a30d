/*
 * Opens the four store reports on a scripted screen and checks the cells and return values they
 * leave behind. A test builds its own ReportScreen, changes the market before the show call where
 * it needs a special figure, and then reads the text back by column and row. The table-driven
 * loops build a new screen for each case, so one case does not see another's changes.
 */
#include <gtest/gtest.h>

#include "report_screen.h"
#include "reports/reports.h"

namespace blax {
namespace {

using testing::r;
using testing::ReportScreen;

// Light grey on black for the label, yellow on black for the figure.
constexpr std::uint8_t N = 0x07, H = 0x0E;

TEST(StoreReports, EachShowsItsTitleAndReturnsOnEndOrEsc) {
  struct Case {
    ScreenExit (*show)(Kit&, const SessionView&, const MarketState&);
    const char* title;
  };
  const Case cases[] = {
      {showBalanceSheet, " BALANCE SHEET "},
      {showCashManagement, " CASH MANAGEMENT "},
      {showGeneralReport, " GENERAL REPORT "},
      {showOperatingStatement, " OPERATING STATEMENT "},
  };
  for (const Case& c : cases) {
    ReportScreen end("x End");
    EXPECT_EQ(c.show(end.kit, end.session, end.market), ScreenExit::kBack);
    // The title ends at column 77 whatever its length: " BALANCE SHEET " has 15 characters, so it
    // starts at 78 - 15 = 63.
    const int length = static_cast<int>(std::strlen(c.title));
    EXPECT_EQ(end.at(78 - length, 1, length), c.title);
    EXPECT_EQ(end.attr(78 - length, 1), 0x4F);
    // Nothing left in the script shows that the x was read and passed over before End closed the
    // report.
    EXPECT_EQ(end.hp.scriptRemaining(), 0u);

    ReportScreen esc("Esc");
    EXPECT_EQ(c.show(esc.kit, esc.session, esc.market), ScreenExit::kQuit) << c.title;
  }
}

TEST(StoreReports, MatchTheirGoldenScreens) {
  struct Case {
    ScreenExit (*show)(Kit&, const SessionView&, const MarketState&);
    const char* golden;
    void (*setUp)(MarketState&);
  };
  const Case cases[] = {
      {showBalanceSheet, "balance_sheet",
       [](MarketState& m) { m.storeRecords[1].netWorth = r(-1234.4); }},
      {showCashManagement, "cash_management", [](MarketState&) {}},
      {showGeneralReport, "general_report", [](MarketState&) {}},
      // A loss keeps its negative percentage here (the net worth comparison shows 0.0).
      {showOperatingStatement, "operating_statement",
       [](MarketState& m) {
         m.storeRecords[1].netProfit = r(-1234.4);
         m.storeRecords[1].netProfitPercent = r(-1.5);
       }},
  };
  for (const Case& c : cases) {
    ReportScreen s;
    c.setUp(s.market);
    c.show(s.kit, s.session, s.market);
    EXPECT_TRUE(s.matchesGolden(c.golden));
  }
}

TEST(StoreReports, ReportsChangeNoData) {
  ReportScreen s("End End End End");
  // A copy taken before the first report; the script holds one End for each of the four.
  const MarketState before = s.market;
  showBalanceSheet(s.kit, s.session, s.market);
  showCashManagement(s.kit, s.session, s.market);
  showGeneralReport(s.kit, s.session, s.market);
  showOperatingStatement(s.kit, s.session, s.market);
  EXPECT_EQ(s.market, before);
}

TEST(CashManagement, ShowsCommittedOrdersAndAddsF111ToTheOutlay) {
  struct Case {
    double f111;
    const char* outlay;
  };
  // With factor 0 the outlay is 120000, so 500 gives 120500, and 0.6 gives 120000.6, shown as
  // 120001: the sum is rounded, not cut off.
  for (const Case& c : {Case{500, "120500"}, Case{0.6, "120001"}, Case{0, "120000"}}) {
    ReportScreen s;
    s.market.factors[111] = r(c.f111);
    showCashManagement(s.kit, s.session, s.market);
    s.expect(
        {{2, 19, "TOTAL CASH OUTLAY  . . . . . . . . . . . . . .   ", N}, {51, 19, c.outlay, H}});
  }
  // The committed orders (21001), not the ones being typed (25000).
  ReportScreen s;
  showCashManagement(s.kit, s.session, s.market);
  EXPECT_EQ(s.at(2, 5, 42), "INVENTORY ADDITIONS - DEPT 1 ......  21001");
}

TEST(GeneralReport, HoursWorkedAreTheLargerFigure) {
  struct Case {
    double minimum, needed;
    const char* shown;
  };
  const Case cases[] = {
      {1200, 1200, "1200.00"},  // equal: the minimum
      {1200, 1300.5, "1300.50"},
      {1200, 1100, "1200.00"},
      {0, 0, "   0.00"},
  };
  for (const Case& c : cases) {
    ReportScreen s;
    // Both department groups get the same pair, so rows 15 and 16 must show the same figure: 1200
    // against 1300.5 gives 1300.50 in each.
    s.market.storeRecords[1].minimumHoursDepts134 = r(c.minimum);
    s.market.storeRecords[1].hoursNeededDepts134 = r(c.needed);
    s.market.storeRecords[1].minimumHoursDept2 = r(c.minimum);
    s.market.storeRecords[1].hoursNeededDept2 = r(c.needed);
    showGeneralReport(s.kit, s.session, s.market);
    EXPECT_EQ(s.at(37, 15, 7), c.shown) << c.minimum << " / " << c.needed;
    EXPECT_EQ(s.at(37, 16, 7), c.shown) << c.minimum << " / " << c.needed;
  }
}

TEST(OperatingStatement, AWideFigurePushesTheRestOfItsLine) {
  ReportScreen s;
  s.market.storeRecords[1].deptSales[1] = r(1234567);
  s.market.storeRecords[1].staffCostDepts134 = r(-100000000);
  showOperatingStatement(s.kit, s.session, s.market);
  // Counted from column 24, the 9.0 lands on columns 64 to 66; its last two characters replace the
  // "<=" at 65 and 66, which leaves "= % OF SALES" from column 67.
  EXPECT_EQ(s.at(16, 4, 66), "100000 100.0  1234567 40.0   20000 20.0   25000 25.0   15000 15.0 ");
  // "<== % OF SALES" comes first on row 8; the pushed figures then run over its start.
  EXPECT_EQ(s.at(24, 8, 55), "- DEPT 1,3,4 STAFF      -100000000      9.0= % OF SALES");
}

}  // namespace
}  // namespace blax
