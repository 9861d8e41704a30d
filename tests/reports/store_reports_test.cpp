#include <gtest/gtest.h>

#include "report_screen.h"
#include "reports/reports.h"

namespace blax {
namespace {

using testing::Cell;
using testing::r;
using testing::ReportScreen;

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
    const int length = static_cast<int>(std::strlen(c.title));
    EXPECT_EQ(end.at(78 - length, 1, length), c.title);
    EXPECT_EQ(end.attr(78 - length, 1), 0x4F);
    EXPECT_EQ(end.hp.scriptRemaining(), 0u);

    ReportScreen esc("Esc");
    EXPECT_EQ(c.show(esc.kit, esc.session, esc.market), ScreenExit::kQuit) << c.title;
  }
}

TEST(StoreReports, ReportsChangeNoData) {
  ReportScreen s("End End End End");
  const MarketState before = s.market;
  showBalanceSheet(s.kit, s.session, s.market);
  showCashManagement(s.kit, s.session, s.market);
  showGeneralReport(s.kit, s.session, s.market);
  showOperatingStatement(s.kit, s.session, s.market);
  EXPECT_EQ(s.market, before);
}

TEST(BalanceSheet, FiguresAndTotalsInPlace) {
  ReportScreen s;
  s.market.storeRecords[1].netWorth = r(-1234.4);
  showBalanceSheet(s.kit, s.session, s.market);
  s.expect({
      {21, 5, "ASSETS", H},
      {26, 6, "CASH ...................  52346", N},
      {26, 7, "INVENTORY ..............  81234", N},
      {26, 8, "FIXTURES & EQUIPMENT ... 150000", N},
      {26, 9, "ACCOUNTS RECEIVABLE ....  12000", N},
      {26, 10, "TOTAL ASSETS ...........           ", N},
      {61, 10, "295580", H},
      {21, 12, "LIABILITIES", H},
      {26, 13, "ACCOUNTS PAYABLE .......  40000", N},
      {26, 14, "NOTES PAYABLE ..........  25000", N},
      {26, 15, "FIXED LIABILITIES ...... 100000", N},
      {26, 16, "TOTAL LIABILITIES ......           ", N},
      {61, 16, "165000", H},
      {21, 18, "NET WORTH ...................            -1234", H},
  });
  // Rows 3 to 23 outside the body are cleared.
  EXPECT_TRUE(s.blankRow(3));
  EXPECT_TRUE(s.blankRow(17));
}

TEST(CashManagement, ShowsCommittedOrdersAndAddsF111ToTheOutlay) {
  struct Case {
    double f111;
    const char* outlay;
  };
  for (const Case& c : {Case{500, "120500"}, Case{0.6, "120001"}, Case{0, "120000"}}) {
    ReportScreen s;
    s.market.factors[111] = r(c.f111);
    showCashManagement(s.kit, s.session, s.market);
    s.expect(
        {{2, 19, "TOTAL CASH OUTLAY  . . . . . . . . . . . . . .   ", N}, {51, 19, c.outlay, H}});
  }
  ReportScreen s;
  showCashManagement(s.kit, s.session, s.market);
  s.expect({
      {2, 3, "TOTAL CASH AVAILABLE . . . . . . . . . . . . .   ", N},
      {51, 3, " 52346", H},
      // The committed orders (21001), not the ones being typed (25000).
      {2, 5, "INVENTORY ADDITIONS - DEPT 1 ......  21001", N},
      {2, 6, "                    - DEPT 2 ......  11000", N},
      {2, 7, "                    - DEPT 3 ......  14000", N},
      {2, 8, "                    - DEPT 4 ......   8000", N},
      {2, 10, "OPERATING EXPENSES", N},
      {10, 11, "STAFF FOR DEPTS 1,3,4", N},
      {38, 11, "  9501", N},  // 9000 + 500.5
      {10, 12, "STAFF FOR DEPT 2", N},
      {38, 12, "  4250", N},
      {10, 13, "ADVERTISING", N},
      {38, 13, "  3000", N},
      {10, 14, "PROMOTIONS", N},
      {38, 14, "  1500", N},
      {10, 15, "INTEREST CHARGES", N},
      {38, 15, "   800", N},
      {10, 16, "FIXED COSTS", N},
      {38, 16, " 12000", N},
      {10, 17, "OTHER VARIABLE COSTS", N},
      {38, 17, "  2200", N},
      {2, 21, "EMERGENCY LOAN OUTSTANDING . . . . . . . . . .   ", N},
      {51, 21, "     0", H},
  });
}

TEST(GeneralReport, RowsOfDepartmentsAndStaffing) {
  ReportScreen s;
  showGeneralReport(s.kit, s.session, s.market);
  s.expect({
      {27, 5, " TOTAL     DEPT 1     DEPT 2     DEPT 3     DEPT 4", H},
      {2, 7, "MARKETING LOSS ($)         1500        400        300        500        300", N},
      {2, 8, "STOCK OUTS ($)             2100       1000          0        600        500", N},
      {2, 9, "INVENTORY ($)             81234      30000      15234      21000      15000", N},
      // Stock turns: no total; 5.5 and 2.5 are halves and round away from zero.
      {2, 10, "EST. ANNUAL STOCK TURNS                  4          4          6          3", N},
      {38, 12, "HOURS      CUSTOMER", H},
      {26, 13, "STAFFING    WORKED     SATISFACTION INDEX", H},
      {11, 15, "DEPT. 1,3,4       12      1200.00          0.988", N},
      {11, 16, "DEPT. 2            5       455.56          1.000", N},
      {11, 19, "NET WORTH TO FIXED ASSETS RATIO ....   0.871", N},
      {11, 20, "$ SALES PER SQUARE FEET ............   3.333", N},
      {11, 21, "NUMBER OF CUSTOMERS ................    4321", N},
  });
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
    s.market.storeRecords[1].minimumHoursDepts134 = r(c.minimum);
    s.market.storeRecords[1].hoursNeededDepts134 = r(c.needed);
    s.market.storeRecords[1].minimumHoursDept2 = r(c.minimum);
    s.market.storeRecords[1].hoursNeededDept2 = r(c.needed);
    showGeneralReport(s.kit, s.session, s.market);
    EXPECT_EQ(s.at(37, 15, 7), c.shown) << c.minimum << " / " << c.needed;
    EXPECT_EQ(s.at(37, 16, 7), c.shown) << c.minimum << " / " << c.needed;
  }
}

TEST(OperatingStatement, TableAndPercentages) {
  ReportScreen s;
  // A loss keeps its negative percentage here (the net worth comparison shows 0.0).
  s.market.storeRecords[1].netProfit = r(-1234.4);
  s.market.storeRecords[1].netProfitPercent = r(-1.5);
  showOperatingStatement(s.kit, s.session, s.market);
  s.expect({
      {16, 3, " TOTAL    %   DEPT 1   %   DEPT 2   %   DEPT 3   %   DEPT 4   %", H},
      {2, 4, "SALES", N},
      {16, 4, "100000 100.0   40000 40.0   20000 20.0   25000 25.0   15000 15.0", N},
      {2, 5, "COST OF GOODS", N},
      {16, 5, " 60000  60.0   24000        12000        15000         9000", N},
      {2, 6, "GROSS MARGIN", H},
      // 12.345 shows as 12.3; 99.96 as 100.0, one wider than its field, up to column 80.
      {16, 6, " 40000  40.0   16000 40.0    8000 40.0   10000 12.3    6000 100.0", H},
      {2, 8, "CONTROLLABLE EXPENSES ", N},
      {24, 8, "- DEPT 1,3,4 STAFF        9000      9.0", N},
      {65, 8, "<== % OF SALES", N},
      {24, 9, "- DEPT 1,3,4 OVERTIME      501      0.5", N},
      {24, 10, "- DEPT 2 STAFF            4000      4.0", N},
      {24, 11, "- DEPT 2 OVERTIME          250      0.3", N},
      {24, 12, "- ADVERTISING             3000      3.0", N},
      {24, 13, "- PROMOTIONS              1500      1.5", N},
      {24, 14, "- INTEREST PAID            800      0.8", N},
      {24, 15, "- OTHER EXPENSES          2200      2.2", N},
      // The sum of the eight rows (21.3), not 33.5 - 12.0.
      {24, 16, "- T O T A L              21500     21.3", N},
      {2, 17, "NON CONTROLLABLE EXPENSES ", N},
      {28, 17, "                     12000     12.0", N},
      {2, 18, "TOTAL EXPENSES  . . . . . ", H},
      {28, 18, ". . . . . . . . . .  33500     33.5", H},
      {2, 20, "NET OPERATING MARGIN      ", N},
      {28, 20, "                      6500      6.5", N},
      {2, 21, "OTHER INCOME              ", N},
      {28, 21, "                       300      0.3", N},
      {2, 22, "TOTAL NET PROFIT/LOSS   . ", H},
      {28, 22, ". . . . . . . . . .  -1234     -1.5", H},
  });
}

TEST(OperatingStatement, AWideFigurePushesTheRestOfItsLine) {
  ReportScreen s;
  s.market.storeRecords[1].deptSales[1] = r(1234567);
  s.market.storeRecords[1].staffCostDepts134 = r(-100000000);
  showOperatingStatement(s.kit, s.session, s.market);
  EXPECT_EQ(s.at(16, 4, 66), "100000 100.0  1234567 40.0   20000 20.0   25000 25.0   15000 15.0 ");
  // "<== % OF SALES" comes first on row 8; the pushed figures then run over its start.
  EXPECT_EQ(s.at(24, 8, 55), "- DEPT 1,3,4 STAFF      -100000000      9.0= % OF SALES");
}

}  // namespace
}  // namespace blax
