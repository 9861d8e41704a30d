/*
 * Builds the session and market records that the report tests feed to the screens and the printed
 * page. The builders return by value, so a test can change its own copy before running a report.
 * The session decides how many stores take part, while the market fills four stores regardless,
 * which lets tests with two or three stores check that the rest stay off the page. Golden files
 * hold these figures as text, so a changed number here must be changed there too.
 */
#pragma once
// A market of four stores in area C, period 7, with figures chosen so that every report
// field has a known, readable value. Store 1 carries the full set; the others only what the
// comparison reports show.

#include <string>

#include "console/session_view.h"
#include "records/market_state.h"
#include "records/real6.h"

namespace blax::testing {

// Fractions such as 0.1 have no exact binary form, so expected values in tests should pass through
// the same conversion before an equality check.
inline Real6 r(double v) { return Real6::fromDouble(v); }

// The first argument lands at index 1, matching the department and store numbers that index these
// arrays.
inline OneBased<Real6, 4> four(double a, double b, double c, double d) {
  OneBased<Real6, 4> v;
  v[1] = r(a);
  v[2] = r(b);
  v[3] = r(c);
  v[4] = r(d);
  return v;
}

inline SessionView knownSession(int stores = 4) {
  SessionView s;
  s.areaLetter = 'C';
  s.storeCount = stores;
  s.currentStore = 1;
  s.currentPeriod = 7;
  const char* names[] = {"ALICE", "BOB", "CAROL", "DAVE"};
  for (int t = 1; t <= 4; ++t) {
    // All four names are set even when fewer stores take part. Padding with blanks to 16 gives
    // "BOB" 13 trailing blanks.
    s.managerName[t] = names[t - 1];
    s.managerName[t].resize(16, ' ');
  }
  return s;
}

inline MarketState knownMarket() {
  MarketState m;
  m.factors[111] = r(500);
  // Six characters in year, month, day order; the status page prints the middle pair as a month
  // name.
  m.systemLog.logDate.assign("930303");
  m.systemLog.logTime.assign(" 90507");

  // Most totals agree with their parts: cash, inventory, fixtures and receivables add up to
  // 295580, and the liabilities to 165000. The odd .01 in some totals vanishes when a report
  // rounds to whole numbers.
  StoreDetailRecord& sd = m.storeRecords[1];
  sd.cash = r(52345.6);
  sd.totalInventory = r(81234);
  sd.fixturesEquipment = r(150000);
  sd.accountsReceivable = r(12000.4);
  sd.totalAssets = r(295580);
  sd.accountsPayable = r(40000);
  sd.notesPayable = r(25000);
  sd.fixedLiabilities = r(100000);
  sd.totalLiabilities = r(165000);
  sd.netWorth = r(130580.01);
  sd.staffCostDepts134 = r(9000);
  sd.overtimeDepts134 = r(500.5);
  sd.staffCostDept2 = r(4000);
  sd.overtimeDept2 = r(250);
  sd.advertisingCost = r(3000);
  sd.promotionsCost = r(1500);
  sd.interestPaid = r(800);
  sd.fixedCosts = r(12000);
  sd.otherExpenses = r(2200);
  sd.totalCashOutlay = r(120000.01);
  sd.emergencyLoan = r(0);
  sd.totalSales = r(100000.01);
  sd.deptSales = four(40000, 20000, 25000, 15000);
  sd.deptSalesPercent = four(40, 20, 25, 15);
  sd.totalCostOfGoods = r(60000);
  sd.costOfGoodsPercent = r(60);
  sd.deptCostOfGoods = four(24000, 12000, 15000, 9000);
  sd.grossMargin = r(40000);
  sd.grossMarginPercent = r(40);
  sd.deptGrossMargin = four(16000, 8000, 10000, 6000);
  // Departments 3 and 4 do not follow from their sales and margins, which would give 40. With one
  // decimal, 12.345 becomes 12.3, and 99.96 rounds up to 100.0, a character wider than a
  // four-character field.
  sd.deptGrossMarginPercent = four(40, 40, 12.345, 99.96);
  // A fraction of 1, unlike the department shares below it, which are already percentages; shown
  // as a percentage it reads 45.7.
  sd.marketShare = r(0.4567);
  sd.deptMarketSharePercent = four(30.5, 25, 20.25, 50);
  sd.staffDepts134 = 12;
  sd.staffDept2 = 5;
  sd.staffCostDepts134Percent = r(9.0);
  sd.overtimeDepts134Percent = r(0.5);
  sd.staffCostDept2Percent = r(4.0);
  sd.overtimeDept2Percent = r(0.3);
  sd.advertisingPercent = r(3.0);
  sd.promotionsPercentOfSales = r(1.5);
  sd.interestPercent = r(0.8);
  sd.otherExpensesPercent = r(2.2);
  // Not the sum of the eight controllable percentages (21.3): 33.5 - 12.0 = 21.5.
  sd.totalExpenses = r(33500.01);
  sd.totalExpensesPercent = r(33.5);
  sd.fixedCostsPercent = r(12.0);
  sd.netOperatingMargin = r(6500);
  sd.netOperatingMarginPercent = r(6.5);
  sd.otherIncome = r(300);
  sd.otherIncomePercent = r(0.3);
  sd.netProfit = r(6800);
  sd.netProfitPercent = r(6.8);
  sd.totalMarketingLoss = r(1500);
  sd.deptMarketingLoss = four(400, 300, 500, 300);
  sd.totalStockOuts = r(2100);
  sd.deptStockOuts = four(1000, 0, 600, 500);
  // The departments add up to totalInventory: 30000 + 15234 + 21000 + 15000 = 81234.
  sd.inventory = four(30000, 15234, 21000, 15000);
  sd.deptStockTurns = four(4.4, 3.6, 5.5, 2.5);
  sd.minimumHoursDepts134 = r(1200);
  sd.hoursNeededDepts134 = r(1200);  // equal: the minimum is shown
  sd.minimumHoursDept2 = r(400);
  sd.hoursNeededDept2 = r(455.556);  // larger: the needed hours are shown
  sd.satisfactionDepts134 = r(0.9876);
  sd.satisfactionDept2 = r(1);
  sd.netWorthToFixedAssets = r(0.87053);
  sd.salesPerSquareFoot = r(3.3333);
  sd.customerCount = 4321;

  DecisionRecord& dw = m.workingDecisions[1];
  dw.marginPercent = four(38.5, 40.0, 42.5, 35.0);
  dw.goodsOrdered = four(25000, 12000, 15000, 9000);
  dw.saleItems[1] = 3;
  dw.saleItems[2] = 0;
  dw.saleItems[3] = 9;
  dw.saleItems[4] = 1;
  dw.advertising = r(3000);
  dw.promotionsPercent = r(1.5);
  dw.staffChangeDept2 = -2;
  dw.staffChangeDepts134 = 1;
  dw.borrow = r(10000);
  dw.repayLoan = r(0);

  // The committed decisions differ from the working copy, so a report shows which it read.
  for (int t = 1; t <= 4; ++t) {
    DecisionRecord& ds = m.submittedDecisions[t];
    ds.goodsOrdered = four(21000 + t, 11000, 14000, 8000);
    // For store 1 this gives 2, 3, 4, 5, which differs from the working 3, 0, 9, 1 in every
    // department.
    for (int d = 1; d <= 4; ++d) ds.saleItems[d] = static_cast<std::uint8_t>((t + d) % 10);
  }

  // Entry 0 of these arrays belongs to store 1 and is not read, since the loop starts at store 2.
  // Store 4's net worth of 10000000 needs eight digits, so its line on the printed page grows
  // wider.
  const double netProfit[] = {6800, -1234.4, 3000, 2500};
  const double netProfitPercent[] = {6.8, -1.5, 7.5, 8.3};
  const double assets[] = {295580, 200000, 210000, 10500000};
  const double liabilities[] = {165000, 110000, 100000, 500000};
  const double netWorth[] = {130580.01, 90000, 110000, 10000000};
  const double share[] = {0.4567, 0.32, 0.16, 0.12};
  for (int t = 2; t <= 4; ++t) {
    StoreDetailRecord& o = m.storeRecords[t];
    o.netProfit = r(netProfit[t - 1]);
    o.netProfitPercent = r(netProfitPercent[t - 1]);
    o.totalAssets = r(assets[t - 1]);
    o.totalLiabilities = r(liabilities[t - 1]);
    o.netWorth = r(netWorth[t - 1]);
    o.marketShare = r(share[t - 1]);
    o.deptMarketSharePercent = four(10 * t, 11 * t, 12 * t, 13 * t);
    o.advertisingCost = r(1000 * t);
  }

  // History: slot p of store t holds recognisable numbers (t, p in the digits).
  for (int p = 1; p <= 6; ++p) {
    HistoryRecord& h = m.historyRecords[p];
    h.marketTotalSales = r(250000.03 - 1000 * (p - 1));
    for (int t = 1; t <= 4; ++t) {
      // Store 3 in slot 2 gets 3000 + 20 = 3020, so a wrong store or slot shows in the digits.
      h.storeNetProfit[t] = r(1000 * t + 10 * p);
      h.storeSales[t] = r(20000 * t + 100 * p);
      h.storeNetWorth[t] = r(90000 + 1000 * t + p);
      h.storeGrossMargin[t] = r(10000 * t + 100 * p);
      h.storeShareOfSales[t] = r(10 * t + 0.1 * p);
    }
  }
  // Slot 1 as the competition table of the printed page reads it.
  HistoryRecord& h1 = m.historyRecords[1];
  h1.marketTotalSales = r(250000.03);
  h1.storeNetProfit = four(6800, -1234.4, 3000, 2500);
  h1.storeSales = four(100000, 80000, 40000, 30000);
  h1.storeNetWorth = four(130580, 90000, 110000, 10000000);
  h1.storeGrossMargin = four(40000, 30000, 15000, 12000);
  h1.storeShareOfSales = four(40, 32, 16, 12);
  return m;
}

}  // namespace blax::testing
