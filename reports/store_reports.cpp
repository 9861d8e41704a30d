// The reports about the selected store: balance sheet, cash management, general report and
// operating statement.

#include "console/kit.h"
#include "console/session_view.h"
#include "records/market_state.h"
#include "reports/report_line.h"
#include "reports/reports.h"

namespace blax {

namespace {

// Draws four full-screen reports about the selected store from the market's records. Each one
// checks the store number, picks that store's record, opens the screen with beginReport, writes
// its lines at fixed columns and rows, and returns what endReport gives for its help topic.
// Session and market are read and never changed; the few sums and choices made here exist only on
// the screen. Because positions are fixed numbers, a new line or a wider label must be fitted in
// by hand.
constexpr std::uint8_t H = kHeadingAttribute;

// The store number is used directly as an index into records numbered from 1, so each report calls
// this before it touches them. With 0 or 5 the report returns kBack and draws nothing.
bool storeSelected(const SessionView& session) {
  return session.currentStore >= 1 && session.currentStore <= 4;
}

}  // namespace

// The totals and the net worth are read from the record, not added up from the lines above them,
// so adding or removing a line here does not change them.
ScreenExit showBalanceSheet(Kit& kit, const SessionView& session, const MarketState& market) {
  if (!storeSelected(session)) return ScreenExit::kBack;
  const StoreDetailRecord& sd = market.storeRecords[session.currentStore];
  beginReport(kit, session, " BALANCE SHEET ");

  ReportLine(kit, 21, 5, H).text("ASSETS");
  ReportLine(kit, 26, 6).text("CASH ................... ").fixed(sd.cash, 6, 0);
  ReportLine(kit, 26, 7).text("INVENTORY .............. ").fixed(sd.totalInventory, 6, 0);
  ReportLine(kit, 26, 8).text("FIXTURES & EQUIPMENT ... ").fixed(sd.fixturesEquipment, 6, 0);
  ReportLine(kit, 26, 9).text("ACCOUNTS RECEIVABLE .... ").fixed(sd.accountsReceivable, 6, 0);
  // The ten blanks move the total into a second column, to the right of the single amounts.
  ReportLine(kit, 26, 10)
      .text("TOTAL ASSETS ........... ")
      .blanks(10)
      .attr(H)
      .fixed(sd.totalAssets, 6, 0);

  ReportLine(kit, 21, 12, H).text("LIABILITIES");
  ReportLine(kit, 26, 13).text("ACCOUNTS PAYABLE ....... ").fixed(sd.accountsPayable, 6, 0);
  ReportLine(kit, 26, 14).text("NOTES PAYABLE .......... ").fixed(sd.notesPayable, 6, 0);
  ReportLine(kit, 26, 15).text("FIXED LIABILITIES ...... ").fixed(sd.fixedLiabilities, 6, 0);
  ReportLine(kit, 26, 16)
      .text("TOTAL LIABILITIES ...... ")
      .blanks(10)
      .attr(H)
      .fixed(sd.totalLiabilities, 6, 0);

  // This label starts five columns further left than the asset and liability labels and is five
  // characters longer, so the amount still lines up with the two totals.
  ReportLine(kit, 21, 18, H)
      .text("NET WORTH ................... ")
      .blanks(10)
      .fixed(sd.netWorth, 6, 0);

  return endReport(kit, session, ReportHelp::kBalanceSheet);
}

// Two records of the same store are combined: the goods ordered come from its submitted decisions,
// while cash, costs and the loan come from its detail record.
ScreenExit showCashManagement(Kit& kit, const SessionView& session, const MarketState& market) {
  if (!storeSelected(session)) return ScreenExit::kBack;
  const StoreDetailRecord& sd = market.storeRecords[session.currentStore];
  const DecisionRecord& dr = market.submittedDecisions[session.currentStore];
  beginReport(kit, session, " CASH MANAGEMENT ");

  ReportLine(kit, 2, 3)
      .text("TOTAL CASH AVAILABLE . . . . . . . . . . . . .")
      .blanks(3)
      .attr(H)
      .fixed(sd.cash, 6, 0);
  ReportLine(kit, 2, 5)
      .text("INVENTORY ADDITIONS - DEPT 1 ...... ")
      .fixed(dr.goodsOrdered[1], 6, 0);
  ReportLine(kit, 2, 6)
      .text("                    - DEPT 2 ...... ")
      .fixed(dr.goodsOrdered[2], 6, 0);
  ReportLine(kit, 2, 7)
      .text("                    - DEPT 3 ...... ")
      .fixed(dr.goodsOrdered[3], 6, 0);
  ReportLine(kit, 2, 8)
      .text("                    - DEPT 4 ...... ")
      .fixed(dr.goodsOrdered[4], 6, 0);
  ReportLine(kit, 2, 10).text("OPERATING EXPENSES");

  struct Expense {
    const char* label;
    Real6 value;
  };
  // Each staff line joins pay and overtime, which the operating statement lists apart: pay of 3000
  // with overtime of 200 appears here as 3200.
  const Expense expenses[] = {
      {"STAFF FOR DEPTS 1,3,4", sd.staffCostDepts134 + sd.overtimeDepts134},
      {"STAFF FOR DEPT 2", sd.staffCostDept2 + sd.overtimeDept2},
      {"ADVERTISING", sd.advertisingCost},
      {"PROMOTIONS", sd.promotionsCost},
      {"INTEREST CHARGES", sd.interestPaid},
      {"FIXED COSTS", sd.fixedCosts},
      {"OTHER VARIABLE COSTS", sd.otherExpenses},
  };
  // The seven expenses fill rows 11 to 17, which leaves row 18 empty above the total on row 19.
  // One more entry would use up that gap, and a second would collide with the total.
  int row = 11;
  for (const Expense& e : expenses) {
    ReportLine(kit, 10, row).text(e.label);
    ReportLine(kit, 38, row).fixed(e.value, 6, 0);
    ++row;
  }

  // The amount shown is the stored outlay plus market.factors[111], added only for display, so it
  // differs from the record's field whenever that factor is not zero.
  ReportLine(kit, 2, 19)
      .text("TOTAL CASH OUTLAY  . . . . . . . . . . . . . .")
      .blanks(3)
      .attr(H)
      .fixed(sd.totalCashOutlay + market.factors[111], 6, 0);
  ReportLine(kit, 2, 21)
      .text("EMERGENCY LOAN OUTSTANDING . . . . . . . . . .")
      .blanks(3)
      .attr(H)
      .fixed(sd.emergencyLoan, 6, 0);

  return endReport(kit, session, ReportHelp::kCashManagement);
}

ScreenExit showGeneralReport(Kit& kit, const SessionView& session, const MarketState& market) {
  if (!storeSelected(session)) return ScreenExit::kBack;
  const StoreDetailRecord& sd = market.storeRecords[session.currentStore];
  beginReport(kit, session, " GENERAL REPORT ");

  ReportLine(kit, 27, 5, H).text(" TOTAL     DEPT 1     DEPT 2     DEPT 3").text("     DEPT 4");

  // Continues a line that already holds its label and total. Five blanks and a field of 6 make a
  // step of 11 columns, the same as in the heading: with the total at column 27, the departments
  // start at 38, 49, 60 and 71. The line is passed by reference so that writing goes on where it
  // stopped.
  auto byDepartment = [](ReportLine& line, const OneBased<Real6, 4>& values) {
    for (int d = 1; d <= 4; ++d) line.blanks(5).fixed(values[d], 6, 0);
  };
  ReportLine marketing(kit, 2, 7);
  marketing.text("MARKETING LOSS ($)       ").fixed(sd.totalMarketingLoss, 6, 0);
  byDepartment(marketing, sd.deptMarketingLoss);
  ReportLine stockOuts(kit, 2, 8);
  stockOuts.text("STOCK OUTS ($)           ").fixed(sd.totalStockOuts, 6, 0);
  byDepartment(stockOuts, sd.deptStockOuts);
  ReportLine inventory(kit, 2, 9);
  inventory.text("INVENTORY ($)            ").fixed(sd.totalInventory, 6, 0);
  byDepartment(inventory, sd.inventory);
  ReportLine turns(kit, 2, 10);
  // Stock turns have no store total here; six blanks take its place so that the department figures
  // stay under their headings.
  turns.text("EST. ANNUAL STOCK TURNS  ").blanks(6);
  byDepartment(turns, sd.deptStockTurns);

  ReportLine(kit, 38, 12, H).text("HOURS      CUSTOMER");
  ReportLine(kit, 26, 13, H).text("STAFFING    WORKED     SATISFACTION INDEX");

  // The hours worked are those paid at least, or the hours the workload needed when more.
  const Real6 hours134 = sd.hoursNeededDepts134 > sd.minimumHoursDepts134 ? sd.hoursNeededDepts134
                                                                          : sd.minimumHoursDepts134;
  // With 160 hours needed and a minimum of 200 this gives 200; with 230 needed it gives 230.
  const Real6 hours2 =
      sd.hoursNeededDept2 > sd.minimumHoursDept2 ? sd.hoursNeededDept2 : sd.minimumHoursDept2;
  ReportLine(kit, 11, 15)
      .text("DEPT. 1,3,4       ")
      .integer(sd.staffDepts134, 2)
      .blanks(6)
      .fixed(hours134, 7, 2)
      .blanks(10)
      .fixed(sd.satisfactionDepts134, 5, 3);
  ReportLine(kit, 11, 16)
      .text("DEPT. 2           ")
      .integer(sd.staffDept2, 2)
      .blanks(6)
      .fixed(hours2, 7, 2)
      .blanks(10)
      .fixed(sd.satisfactionDept2, 5, 3);

  ReportLine(kit, 11, 19)
      .text("NET WORTH TO FIXED ASSETS RATIO ....   ")
      .fixed(sd.netWorthToFixedAssets, 5, 3);
  // The label is one character shorter than its neighbours because the field is one wider: 38 + 6
  // and 39 + 5 both end the line after 44 characters.
  ReportLine(kit, 11, 20)
      .text("$ SALES PER SQUARE FEET ............  ")
      .fixed(sd.salesPerSquareFoot, 6, 3);
  ReportLine(kit, 11, 21)
      .text("NUMBER OF CUSTOMERS ................   ")
      .integer(sd.customerCount, 5);

  return endReport(kit, session, ReportHelp::kGeneralReport);
}

ScreenExit showOperatingStatement(Kit& kit, const SessionView& session, const MarketState& market) {
  if (!storeSelected(session)) return ScreenExit::kBack;
  const StoreDetailRecord& sd = market.storeRecords[session.currentStore];
  beginReport(kit, session, " OPERATING STATEMENT ");

  ReportLine(kit, 16, 3, H)
      .text(" TOTAL    %   DEPT 1   %   DEPT 2   %")
      .text("   DEPT 3   %   DEPT 4   %");

  ReportLine(kit, 2, 4).text("SALES");
  ReportLine sales(kit, 16, 4);
  // Total sales are the base of the percentages, so their own share is fixed text. It is one
  // character wider than the other percentages, hence one blank before it where the lines below
  // have two.
  sales.fixed(sd.totalSales, 6, 0).blanks(1).text("100.0");
  for (int d = 1; d <= 4; ++d) {
    sales.blanks(2).fixed(sd.deptSales[d], 6, 0).blanks(1).fixed(sd.deptSalesPercent[d], 4, 1);
  }

  ReportLine(kit, 2, 5).text("COST OF GOODS");
  ReportLine cost(kit, 16, 5);
  cost.fixed(sd.totalCostOfGoods, 6, 0).blanks(2).fixed(sd.costOfGoodsPercent, 4, 1).blanks(2);
  cost.fixed(sd.deptCostOfGoods[1], 6, 0);
  // Cost of goods has no percentage per department. The seven blanks cover the space it takes in
  // the sales line: one blank, four for the number and two before the next amount.
  for (int d = 2; d <= 4; ++d) cost.blanks(7).fixed(sd.deptCostOfGoods[d], 6, 0);

  ReportLine(kit, 2, 6, H).text("GROSS MARGIN");
  ReportLine margin(kit, 16, 6, H);
  margin.fixed(sd.grossMargin, 6, 0).blanks(2).fixed(sd.grossMarginPercent, 4, 1);
  for (int d = 1; d <= 4; ++d) {
    margin.blanks(2)
        .fixed(sd.deptGrossMargin[d], 6, 0)
        .blanks(1)
        .fixed(sd.deptGrossMarginPercent[d], 4, 1);
  }

  ReportLine(kit, 65, 8).text("<== % OF SALES");
  ReportLine(kit, 2, 8).text("CONTROLLABLE EXPENSES ");

  struct Expense {
    const char* label;
    Real6 value;
    Real6 percent;
  };
  const Expense expenses[] = {
      {"- DEPT 1,3,4 STAFF      ", sd.staffCostDepts134, sd.staffCostDepts134Percent},
      {"- DEPT 1,3,4 OVERTIME   ", sd.overtimeDepts134, sd.overtimeDepts134Percent},
      {"- DEPT 2 STAFF          ", sd.staffCostDept2, sd.staffCostDept2Percent},
      {"- DEPT 2 OVERTIME       ", sd.overtimeDept2, sd.overtimeDept2Percent},
      {"- ADVERTISING           ", sd.advertisingCost, sd.advertisingPercent},
      {"- PROMOTIONS            ", sd.promotionsCost, sd.promotionsPercentOfSales},
      {"- INTEREST PAID         ", sd.interestPaid, sd.interestPercent},
      {"- OTHER EXPENSES        ", sd.otherExpenses, sd.otherExpensesPercent},
  };
  // The controllable total's percentage is the sum of the rows shown above it, in their
  // order, so that the column adds up on screen.
  Real6 controllablePercent;
  // The eight expenses fill rows 8 to 15, directly above the total on row 16. A further entry
  // would land on the total's row, so the lines below would have to move as well.
  int row = 8;
  for (const Expense& e : expenses) {
    ReportLine(kit, 24, row).text(e.label).fixed(e.value, 6, 0).blanks(5).fixed(e.percent, 4, 1);
    controllablePercent += e.percent;
    ++row;
  }
  // The amount is found by subtraction, not by adding the rows: total expenses of 9000 with fixed
  // costs of 2500 give 6500. Only the percentage comes from the loop.
  ReportLine(kit, 24, 16)
      .text("- T O T A L             ")
      .fixed(sd.totalExpenses - sd.fixedCosts, 6, 0)
      .blanks(5)
      .fixed(controllablePercent, 4, 1);

  ReportLine(kit, 2, 17).text("NON CONTROLLABLE EXPENSES ");
  // The label ends at column 28 and twenty blanks lead to column 48, where the amounts of the
  // expense rows also start.
  ReportLine(kit, 28, 17)
      .blanks(20)
      .fixed(sd.fixedCosts, 6, 0)
      .blanks(5)
      .fixed(sd.fixedCostsPercent, 4, 1);
  ReportLine(kit, 2, 18, H).text("TOTAL EXPENSES  . . . . . ");
  // The dots are twenty characters long, like the blanks used in the plain lines, so the amounts
  // keep their column.
  ReportLine(kit, 28, 18, H)
      .text(". . . . . . . . . . ")
      .fixed(sd.totalExpenses, 6, 0)
      .blanks(5)
      .fixed(sd.totalExpensesPercent, 4, 1);
  ReportLine(kit, 2, 20).text("NET OPERATING MARGIN      ");
  ReportLine(kit, 28, 20)
      .blanks(20)
      .fixed(sd.netOperatingMargin, 6, 0)
      .blanks(5)
      .fixed(sd.netOperatingMarginPercent, 4, 1);
  ReportLine(kit, 2, 21).text("OTHER INCOME              ");
  ReportLine(kit, 28, 21)
      .blanks(20)
      .fixed(sd.otherIncome, 6, 0)
      .blanks(5)
      .fixed(sd.otherIncomePercent, 4, 1);
  ReportLine(kit, 2, 22, H).text("TOTAL NET PROFIT/LOSS   . ");
  ReportLine(kit, 28, 22, H)
      .text(". . . . . . . . . . ")
      .fixed(sd.netProfit, 6, 0)
      .blanks(5)
      .fixed(sd.netProfitPercent, 4, 1);

  return endReport(kit, session, ReportHelp::kOperatingStatement);
}

}  // namespace blax
