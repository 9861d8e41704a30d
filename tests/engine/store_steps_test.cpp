// Sale-item markdown, store totals, staffing and expenses, cash and balance sheet, and the
// statement percentages, each on a store record set up by hand.
#include <gtest/gtest.h>

#include <random>

#include "engine/cash_balance_sheet.h"
#include "engine/sale_items_markdown.h"
#include "engine/staffing_expenses.h"
#include "engine/statement_percentages.h"
#include "engine/store_totals.h"
#include "tests/engine/fixture.h"

namespace blax {
namespace {

using test::makeMarket;
using test::r6;

// Each case gives the sales and cost before the markdown and the sales, margin and charge after
// it. The usual charge is margin x items x rate, taken off both sales and margin. In department 2
// the item count picks the rule: fewer than F57 items cost the fixed F104, 3 items use 1/32,
// exactly F59 uses 1/16 and more than F59 uses 1/8, so 6 items cost 400 x 6 / 8 = 300.
TEST(SaleItemsMarkdown, ChargeByDepartmentAndMarginSign) {
  struct Case {
    const char* name;
    int dept, n;
    double sales, cost;
    double salesAfter, margin, charge;
  } cases[] = {
      {"d1 no items", 1, 0, 1000, 600, 1000, 400, 0},
      {"d1", 1, 2, 1000, 600, 950, 350, 50},  // 400 x 2 x 1/16
      {"d2 below F57: fixed", 2, 1, 1000, 600, 950, 350, 50},
      {"d2 second band", 2, 3, 1000, 600, 962.5, 362.5, 37.5},
      {"d2 at F59", 2, 5, 1000, 600, 875, 275, 125},
      {"d2 above F59", 2, 6, 1000, 600, 700, 100, 300},
      {"d3", 3, 4, 1000, 600, 900, 300, 100},
      {"d4", 4, 4, 1000, 600, 800, 200, 200},
      // Below cost the charge has the margin's sign and deepens the loss.
      {"d1 below cost", 1, 2, 1000, 1200, 975, -225, -25},
      // Sales would fall to -350: they stop at 0, the margin gets the 350 back, and the
      // charge recorded is that 350.
      {"d4 clamped", 4, 9, 100, 500, 0, -500, 350},
      // A margin of exactly 0 takes the second branch.
      {"d1 zero margin", 1, 3, 500, 500, 500, 0, 0},
      {"d2 zero margin", 2, 0, 500, 500, 450, -50, 50},
      // Below cost and below F57 the fixed amount is added as the first branch says.
      {"d2 below cost fixed", 2, 0, 300, 500, 350, -150, 50},
  };
  // Each case starts from a fresh market, because the step changes sales in place and a second
  // pass would mark them down again.
  for (const Case& c : cases) {
    MarketState m = makeMarket(2);
    FactorTable& F = m.factors;
    F[57] = 2, F[59] = 5, F[103] = r6(0.0625), F[104] = 50, F[105] = r6(0.03125);
    // The rates are powers of two, so the expected charges carry no rounding and can be compared
    // exactly.
    F[106] = r6(0.0625), F[107] = r6(0.125), F[108] = r6(0.0625), F[109] = r6(0.125);
    StoreDetailRecord& r = m.storeRecords[1];
    // Only sales and cost are set: the step works out the margin itself before it charges the sale
    // items.
    r.deptSales[c.dept] = r6(c.sales);
    r.deptCostOfGoods[c.dept] = r6(c.cost);
    m.submittedDecisions[1].saleItems[c.dept] = static_cast<std::uint8_t>(c.n);
    applySaleItemsMarkdown(m, 1, c.dept);
    EXPECT_EQ(r.deptSales[c.dept], r6(c.salesAfter)) << c.name;
    EXPECT_EQ(r.deptGrossMargin[c.dept], r6(c.margin)) << c.name;
    EXPECT_EQ(r.deptSaleItemsCost[c.dept], r6(c.charge)) << c.name;
    // The markdown lowers what the goods bring in, not what they cost, so the cost stays as it
    // was.
    EXPECT_EQ(r.deptCostOfGoods[c.dept], r6(c.cost)) << c.name;
  }
}

TEST(StoreTotals, ACentOnSalesCostAndMarginButNotInventory) {
  MarketState m = makeMarket(2);
  StoreDetailRecord& r = m.storeRecords[1];
  for (int d = 1; d <= 4; ++d) {
    r.deptSales[d] = 1000 * d;
    r.deptCostOfGoods[d] = 500 * d;
    r.inventory[d] = 100 * d;
    // 250 x d is deliberately not sales less cost, which would be 500 x d. The expected 2500.01
    // therefore shows that the total is summed from the department margins.
    r.deptGrossMargin[d] = 250 * d;
  }
  computeStoreTotals(m, 1);
  EXPECT_NEAR(r.totalSales.toDouble(), 10000.01, 1e-7);
  EXPECT_NEAR(r.totalCostOfGoods.toDouble(), 5000.01, 1e-7);
  EXPECT_NEAR(r.grossMargin.toDouble(), 2500.01, 1e-7);
  EXPECT_EQ(r.totalInventory, 1000);

  // The second call must replace the totals, not add to them. With no sales only the cent remains,
  // so total sales are still above 0.
  for (int d = 1; d <= 4; ++d) r.deptSales[d] = r.deptGrossMargin[d] = 0;
  computeStoreTotals(m, 1);
  EXPECT_EQ(r.totalSales, 0.01_r6);
  EXPECT_EQ(r.grossMargin, 0.01_r6);
}

// In the shared pool every needed hour is paid at 10, and hours beyond capacity cost a further 5
// each as overtime. For 6024 hours that is 60240 plus 1024 x 5 = 5120. Below the minimum, the 1000
// minimum hours are paid instead.
TEST(StaffingAndExpenses, SharedPoolPayAndSatisfaction) {
  // 10 staff: capacity 5000 hours, minimum 1000; needed hours = department 1 cost.
  struct Case {
    double needed;
    double pay, overtime, satisfaction, overload;
  } cases[] = {
      {800, 10000, 0, 1, 77},           // minimum paid; overload kept from before
      {1000, 10000, 0, 1, 77},          // minimum equal to needed: needed hours paid
      {5000, 50000, 0, 1, 77},          // at capacity: no overtime
      {6024, 60240, 5120, 0.75, 1024},  // overload at F120: F121 - F120 x F122
      {7000, 70000, 10000, 0.5, 2000},  // beyond F120: F123
  };
  for (const Case& c : cases) {
    MarketState m = makeMarket(2);
    FactorTable& F = m.factors;
    // With F113 at 1 and the other three at 0, the hours needed are simply department 1's cost of
    // goods.
    F[113] = 1, F[114] = F[115] = F[116] = 0;
    // At an overload of 1024 the satisfaction is 1 - 1024 / 4096 = 0.75; beyond that it drops
    // straight to F123.
    F[120] = 1024, F[121] = 1, F[122] = r6(1.0 / 4096), F[123] = r6(0.5);
    StoreDetailRecord& r = m.storeRecords[1];
    r.deptCostOfGoods[1] = r6(c.needed);
    // Old values that tell the two fields apart: without overload the 77 stays, while the
    // satisfaction of 0.3 is set back to 1.
    r.hoursOverloadDepts134 = 77;
    r.satisfactionDepts134 = r6(0.3);
    computeStaffingAndExpenses(m, 1);
    EXPECT_EQ(r.hoursNeededDepts134, r6(c.needed));
    EXPECT_EQ(r.staffCostDepts134, r6(c.pay)) << c.needed;
    EXPECT_EQ(r.overtimeDepts134, r6(c.overtime)) << c.needed;
    EXPECT_EQ(r.satisfactionDepts134, r6(c.satisfaction)) << c.needed;
    EXPECT_EQ(r.hoursOverloadDepts134, r6(c.overload)) << c.needed;
  }
}

// Unlike the shared pool, regular pay stops at capacity and the hours beyond it are paid in full
// as overtime. 700 hours give 500 x 10 = 5000 regular and 200 x 15 = 3000 overtime. 100 hours fall
// under the minimum, so 200 x 10 = 2000 is paid.
TEST(StaffingAndExpenses, DepartmentTwoPaysOvertimeOnlyBeyondCapacity) {
  // 5 staff: capacity 5 x F64 = 500 hours, minimum 5 x 40 = 200.
  struct Case {
    double needed, pay, overtime;
  } cases[] = {
      {100, 2000, 0}, {500, 5000, 0}, {700, 5000, 3000},  // 500 regular hours, 200 at F127
  };
  for (const Case& c : cases) {
    MarketState m = makeMarket(2);
    // F124 at 1 makes the hours needed equal to department 2's cost, and F125 is the minimum of 40
    // hours for each member of staff.
    m.factors[124] = 1, m.factors[125] = 40;
    StoreDetailRecord& r = m.storeRecords[1];
    r.deptCostOfGoods[2] = r6(c.needed);
    computeStaffingAndExpenses(m, 1);
    EXPECT_EQ(r.capacityHoursDept2, 500);
    EXPECT_EQ(r.minimumHoursDept2, 200);
    EXPECT_EQ(r.staffCostDept2, r6(c.pay)) << c.needed;
    EXPECT_EQ(r.overtimeDept2, r6(c.overtime)) << c.needed;
  }
}

TEST(StaffingAndExpenses, StaffChangeAndVolumeLines) {
  MarketState m = makeMarket(2);
  StoreDetailRecord& r = m.storeRecords[1];
  m.submittedDecisions[1].staffChangeDepts134 = 2;
  m.submittedDecisions[1].promotionsPercent = 2;
  // Sales and cost are set far apart, so the lines below show which of the two each amount is
  // based on.
  r.totalSales = Real6(10000) + 0.01_r6;
  r.totalCostOfGoods = 4000;
  for (int d = 1; d <= 4; ++d) {
    r.deptMarketingLoss[d] = 10 * d;
    r.deptStockOuts[d] = 100 * d;
  }
  computeStaffingAndExpenses(m, 1);
  // 10 + 2 = 12 staff, and capacity follows the new count at 500 hours each.
  EXPECT_EQ(r.staffDepts134, 12);
  EXPECT_EQ(r.capacityHoursDepts134, 6000);
  EXPECT_EQ(r.fixedCosts, 1100);
  EXPECT_EQ(r.totalMarketingLoss, 100);
  EXPECT_EQ(r.totalStockOuts, 1000);
  // 40 and 80 are 1 and 2 percent of the 4000 cost of goods. Had sales been the base, their extra
  // cent would break the tight tolerance.
  EXPECT_NEAR(r.otherIncome.toDouble(), 40, 1e-9);
  EXPECT_NEAR(r.otherExpenses.toDouble(), 80, 1e-9);
  // On sales after markdown, the cent included.
  EXPECT_NEAR(r.promotionsCost.toDouble(), 200.0002, 1e-8);

  // Far below the bottom: stops at 1.
  m.submittedDecisions[1].staffChangeDepts134 = -50;
  // The change applies to the count stored by the first call: 12 - 50 would be -38.
  computeStaffingAndExpenses(m, 1);
  EXPECT_EQ(r.staffDepts134, 1);
}

// The figures of the earlier steps for one store, as the cash step reads them.
MarketState storeBeforeCash() {
  MarketState m = makeMarket(2);
  FactorTable& F = m.factors;
  // F131 and F133 are the note rates above and at or below the F130 ratio, and F132 is the rate on
  // fixed liabilities. Powers of two keep the interest exact.
  F[130] = 1, F[131] = r6(1.0 / 64), F[132] = r6(1.0 / 128), F[133] = r6(1.0 / 32);
  F[134] = r6(0.125), F[135] = r6(0.125), F[136] = r6(0.0625);
  StoreDetailRecord& r = m.storeRecords[1];
  r.cash = 20000, r.notesPayable = 1000, r.fixedLiabilities = 2000;
  // A mark to show whether the cash step writes this field; it does so only when a loan is taken.
  r.emergencyLoan = 123;
  r.staffCostDepts134 = 3000, r.overtimeDepts134 = 200;
  r.staffCostDept2 = 1000, r.overtimeDept2 = 50;
  r.advertisingCost = 500, r.promotionsCost = 100, r.otherExpenses = 150, r.otherIncome = 50;
  r.fixedCosts = 1100;
  r.totalSales = 6000;
  r.totalCostOfGoods = Real6(3500) + 0.01_r6;
  r.grossMargin = Real6(2500) + 0.01_r6;
  r.totalInventory = 2000;
  // Average stock is (3000 + 1000) / 2 = 2000, so 1000 of cost is half a turn, and times 52 that
  // gives 26.
  r.goodsAvailable[1] = 3000, r.inventory[1] = 1000, r.deptCostOfGoods[1] = 1000;
  r.deptCostOfGoods[2] = 500;  // nothing available, nothing left: no turns
  DecisionRecord& dec = m.submittedDecisions[1];
  dec.borrow = 500, dec.repayLoan = 100;
  for (int d = 1; d <= 4; ++d) dec.goodsOrdered[d] = 1000;
  return m;
}

TEST(CashAndBalanceSheet, PlainPeriodWorkedByHand) {
  // notes 1000 + 500 - 100 = 1400; ratio 2 > F130: interest 1400/64 + 2000/128 = 37.5.
  // outlay 500 + (3000 + 1000 + 200 + 1000 + 50) + 100 + 37.5 + 150 + 4000 + 0.01 = 10037.51
  // cash 20000 + 6000 + 500 - 100 + 50 - 10037.51 = 16412.49
  // expenses 1100 + 3000 + 200 + 1000 + 50 + 500 + 100 + 37.5 + 150 + 0.01 = 6137.51
  // operating margin 2500.01 - 6137.51 = -3637.5; net profit -3587.5
  // receivables = payables = 3500.01 / 8 = 437.50125; fixtures 19900
  // assets 16412.49 + 2000 + 19900 + 437.50125 = 38749.99125
  // liabilities 437.50125 + 1400 + 2000 = 3837.50125; net worth 34912.49 + 0.01 = 34912.5
  MarketState m = storeBeforeCash();
  EngineWork w;
  computeCashAndBalanceSheet(m, 1, w);
  const StoreDetailRecord& r = m.storeRecords[1];
  EXPECT_EQ(r.notesPayable, 1400);
  EXPECT_EQ(r.interestPaid, r6(37.5));
  // Only 1000 of the 1100 fixed costs is paid in cash. The other 100 is an expense without outlay
  // and matches the fall of the fixtures from 20000 to 19900.
  EXPECT_EQ(w.staffAndFixedCash, 5250);
  EXPECT_NEAR(r.totalCashOutlay.toDouble(), 10037.51, 1e-7);
  EXPECT_NEAR(r.cash.toDouble(), 16412.49, 1e-7);
  EXPECT_EQ(r.emergencyLoan, 123);
  EXPECT_NEAR(r.totalExpenses.toDouble(), 6137.51, 1e-7);
  EXPECT_NEAR(r.netOperatingMargin.toDouble(), -3637.5, 1e-7);
  EXPECT_NEAR(r.netProfit.toDouble(), -3587.5, 1e-7);
  EXPECT_NEAR(r.accountsReceivable.toDouble(), 437.50125, 1e-8);
  EXPECT_EQ(r.accountsPayable, r.accountsReceivable);
  EXPECT_EQ(r.fixturesEquipment, 19900);
  EXPECT_NEAR(r.totalAssets.toDouble(), 38749.99125, 1e-7);
  EXPECT_NEAR(r.totalLiabilities.toDouble(), 3837.50125, 1e-7);
  EXPECT_NEAR(r.netWorth.toDouble(), 34912.5, 1e-7);
  // The new ratio uses the fixtures after their write-down. The interest above was charged on the
  // opening ratio of 2, so the old value must be read before this one replaces it.
  EXPECT_NEAR(r.netWorthToFixedAssets.toDouble(), 34912.5 / 19900, 1e-9);
  EXPECT_EQ(r.averageInventory[1], 2000);
  EXPECT_EQ(r.deptStockTurns[1], 26);
  EXPECT_EQ(r.averageInventory[2], 0);
  EXPECT_EQ(r.deptStockTurns[2], 0);
  EXPECT_NEAR(r.salesPerSquareFoot.toDouble(), 0.6, 1e-12);
  EXPECT_EQ(r.customerCount, 375);
}

TEST(CashAndBalanceSheet, InterestBandAtTheRatioBoundary) {
  MarketState m = storeBeforeCash();
  m.storeRecords[1].netWorthToFixedAssets = 1;  // equal to F130: the F133 rate
  EngineWork w;
  computeCashAndBalanceSheet(m, 1, w);
  // 1400 / 32 + 2000 / 128 = 43.75 + 15.625 = 59.375.
  EXPECT_EQ(m.storeRecords[1].interestPaid, r6(1400.0 / 32 + 2000.0 / 128));
}

TEST(CashAndBalanceSheet, ShortfallTakesAnEmergencyLoan) {
  // 0: cash exactly equal to the outlay leaves cash 0 and takes no loan.
  for (const int shortfall : {0, 1000}) {
    MarketState m = storeBeforeCash();
    StoreDetailRecord& r = m.storeRecords[1];
    // Opening cash so that cash before paying out is the outlay's own sum (less any
    // shortfall), built from the same operands so that the cents round alike.
    r.otherIncome = 0.01_r6;
    // 3637.5 + 6000 + 500 - 100 + 0.01 = 10037.51, exactly the outlay. With 1000 less, the outlay
    // cannot be met.
    r.cash = r6(3637.5 - shortfall);
    EngineWork w;
    computeCashAndBalanceSheet(m, 1, w);
    EXPECT_EQ(r.cash, 0) << shortfall;
    if (shortfall == 0) {
      EXPECT_EQ(r.emergencyLoan, 123);
      EXPECT_EQ(r.interestPaid, r6(37.5));
      EXPECT_EQ(r.notesPayable, 1400);
    } else {
      // The loan covers the missing 1000 and bears 125 of interest. Both are added to the notes,
      // 1400 + 1125 = 2525, so the interest on the loan needs no cash now and the cash ends at 0.
      EXPECT_NEAR(r.emergencyLoan.toDouble(), 1000, 1e-6);
      EXPECT_NEAR(r.interestPaid.toDouble(), 37.5 + 125, 1e-6);
      EXPECT_NEAR(r.notesPayable.toDouble(), 1400 + 1125, 1e-6);
      EXPECT_NEAR(r.totalExpenses.toDouble(), 6137.51 + 125, 1e-6);
    }
  }
}

// The fixtures given are the opening balance, and the step takes 100 off before it forms the
// ratio. Negative sales give 0 per square foot, not a negative figure. The customer count stops at
// 32767, where wrapping to 16 bits would give -3036.
TEST(CashAndBalanceSheet, RatiosAtTheirLimits) {
  struct Case {
    double sales, fixtures;
    double perSquareFoot;
    int customers;
    bool ratioZero;
  } cases[] = {
      {1e6, 20000, 100, 32767, false},  // 62500 customers do not fit 16 bits
      {0.01, 20000, 0.000001, 0, false},
      {0, 100, 0, 0, true},  // fixtures written down to 0: no ratio
      {-5, 50, 0, 0, true},  // fixtures below 0
  };
  for (const Case& c : cases) {
    MarketState m = storeBeforeCash();
    StoreDetailRecord& r = m.storeRecords[1];
    r.totalSales = r6(c.sales);
    r.fixturesEquipment = r6(c.fixtures);
    EngineWork w;
    computeCashAndBalanceSheet(m, 1, w);
    EXPECT_NEAR(r.salesPerSquareFoot.toDouble(), c.perSquareFoot, 1e-12) << c.sales;
    EXPECT_EQ(r.customerCount, c.customers) << c.sales;
    if (c.ratioZero) {
      EXPECT_EQ(r.netWorthToFixedAssets, 0) << c.fixtures;
    } else {
      EXPECT_EQ(r.netWorthToFixedAssets, r.netWorth / r.fixturesEquipment);
    }
  }
}

TEST(CashAndBalanceSheet, CustomerCountIsTruncatedTowardZero) {
  // Counts whose fraction lies above one half, where rounding would be one more, and
  // negative counts (a factor file's negative F136), where flooring would be one more.
  struct Case {
    double sales, perDollar;
    int customers;
  } cases[] = {
      {12345.67, 0.0625, 771},    // 771.604...
      {12345.67, -0.0625, -771},  // -771.604...
      {10000.2, -0.0625, -625},   // -625.0125
      {1e6, -0.0625, -32768},     // -62500 does not fit 16 bits
      {12345.67, 0.03125, 385},   // 385.802...
  };
  for (const Case& c : cases) {
    MarketState m = storeBeforeCash();
    // F136 is the number of customers per dollar of sales. A negative count stops at -32768, where
    // wrapping -62500 to 16 bits would give 3036.
    m.factors[136] = r6(c.perDollar);
    m.storeRecords[1].totalSales = r6(c.sales);
    EngineWork w;
    computeCashAndBalanceSheet(m, 1, w);
    EXPECT_EQ(m.storeRecords[1].customerCount, c.customers) << c.sales << " x " << c.perDollar;
  }
}

TEST(CashAndBalanceSheet, SumsAreFormedInTheOrderWritten) {
  // Amounts of different sizes with odd fractions: a sum grouped in another order rounds
  // differently in some of the draws.
  std::mt19937 rng(777);
  auto amount = [&](double size) {
    return r6(size * std::uniform_real_distribution<double>(0.5, 1.5)(rng));
  };
  int differsFromReversed = 0;
  for (int draw = 0; draw < 24; ++draw) {
    MarketState m = storeBeforeCash();
    FactorTable& F = m.factors;
    F[110] = amount(1000), F[111] = amount(100);
    F[113] = amount(0.3), F[114] = amount(0.2), F[115] = amount(0.25), F[116] = amount(0.01);
    StoreDetailRecord& r = m.storeRecords[1];
    DecisionRecord& dec = m.submittedDecisions[1];
    for (int d = 1; d <= 4; ++d) {
      r.deptCostOfGoods[d] = amount(3000);
      dec.goodsOrdered[d] = amount(3000);
    }
    r.totalCostOfGoods = amount(12000);
    r.totalSales = amount(20000);
    // Opening cash is at least 50000. A draw that needed an emergency loan would break the
    // equalities for notes and cash below, as a loan changes both.
    r.cash = amount(1e5);
    r.notesPayable = amount(5000);
    dec.advertising = amount(600);
    dec.promotionsPercent = amount(1.5);
    dec.borrow = amount(1000), dec.repayLoan = amount(300);
    // The cash step reads the advertising from the store record, not from the decision, so it is
    // copied here by hand.
    r.advertisingCost = dec.advertising;
    computeStaffingAndExpenses(m, 1);
    EXPECT_EQ(r.hoursNeededDepts134, r.deptCostOfGoods[1] * F[113] + r.deptCostOfGoods[3] * F[114] +
                                         r.deptCostOfGoods[4] * F[115] +
                                         r.totalCostOfGoods * F[116])
        << draw;

    // The cash step overwrites both fields, so their opening values are kept for the expected
    // sums.
    const Real6 cashBefore = r.cash, notesBefore = r.notesPayable;
    EngineWork w;
    computeCashAndBalanceSheet(m, 1, w);
    // The fixed cash F110 comes second in this sum. The total is then added to the outlay as one
    // amount, so its rounding happens before the other items join.
    EXPECT_EQ(w.staffAndFixedCash, r.staffCostDepts134 + F[110] + r.overtimeDepts134 +
                                       r.staffCostDept2 + r.overtimeDept2)
        << draw;
    EXPECT_EQ(r.notesPayable, notesBefore + dec.borrow - dec.repayLoan) << draw;
    EXPECT_EQ(r.totalCashOutlay, r.advertisingCost + w.staffAndFixedCash + r.promotionsCost +
                                     r.interestPaid + r.otherExpenses + dec.goodsOrdered[1] +
                                     dec.goodsOrdered[2] + dec.goodsOrdered[3] +
                                     dec.goodsOrdered[4] + 0.01_r6)
        << draw;
    EXPECT_EQ(r.cash, cashBefore + r.totalSales + dec.borrow - dec.repayLoan + r.otherIncome -
                          r.totalCashOutlay)
        << draw;
    // Here the staff costs are added one by one after the fixed costs; using staffAndFixedCash
    // instead would be another grouping and leave out the part not paid in cash.
    const Real6 expenses = r.fixedCosts + r.staffCostDepts134 + r.overtimeDepts134 +
                           r.staffCostDept2 + r.overtimeDept2 + r.advertisingCost +
                           r.promotionsCost + r.interestPaid + r.otherExpenses + 0.01_r6;
    EXPECT_EQ(r.totalExpenses, expenses) << draw;
    EXPECT_EQ(r.totalAssets, r.cash + r.totalInventory + r.fixturesEquipment + r.accountsReceivable)
        << draw;
    // The cent is added after the liabilities are taken off, which is why it appears as a last
    // step of its own.
    EXPECT_EQ(r.netWorth, r.totalAssets - r.totalLiabilities + 0.01_r6) << draw;
    // The same ten amounts in the opposite order, as a check on the test itself.
    const Real6 reversed = 0.01_r6 + r.otherExpenses + r.interestPaid + r.promotionsCost +
                           r.advertisingCost + r.overtimeDept2 + r.staffCostDept2 +
                           r.overtimeDepts134 + r.staffCostDepts134 + r.fixedCosts;
    if (reversed != expenses) ++differsFromReversed;
  }
  // If no draw told the two orders apart, the exact comparisons above would prove nothing about
  // the order.
  EXPECT_GT(differsFromReversed, 0);
}

// A department's margin is taken on its own sales, 250 of 1000 = 25 percent, but its sales and
// cost are set against the store's 2000. A negative gross margin shows as 0, while net profit and
// operating margin keep their sign. Department 4 sold nothing and gets 0 without a division.
TEST(StatementPercentages, OfSalesWithMarginsCutAtZero) {
  MarketState m = makeMarket(2);
  StoreDetailRecord& r = m.storeRecords[1];
  r.totalSales = 2000;
  const double sales[] = {1000, 500, 500, 0};
  const double margins[] = {250, 0, -50, 0};
  for (int d = 1; d <= 4; ++d) {
    r.deptSales[d] = r6(sales[d - 1]);
    r.deptGrossMargin[d] = r6(margins[d - 1]);
    r.deptCostOfGoods[d] = 100 * d;
  }
  r.grossMargin = -10;
  r.netProfit = -100, r.netOperatingMargin = -300, r.interestPaid = 30, r.fixedCosts = 1100;
  m.submittedDecisions[1].advertising = 400;
  r.advertisingCost = 999;  // the decision, not the cost, is the base
  computeStatementPercentages(m, 1);
  const double salesPercent[] = {50, 25, 25, 0};
  const double marginPercent[] = {25, 0, 0, 0};
  for (int d = 1; d <= 4; ++d) {
    EXPECT_EQ(r.deptSalesPercent[d], r6(salesPercent[d - 1])) << d;
    EXPECT_EQ(r.deptGrossMarginPercent[d], r6(marginPercent[d - 1])) << d;
    // The cost ratio is a fraction, not a percentage: 100 of 2000 is 0.05.
    EXPECT_EQ(r.deptCostRatio[d], r6(0.05 * d)) << d;
  }
  EXPECT_EQ(r.grossMarginPercent, 0);
  EXPECT_EQ(r.netProfitPercent, -5);
  EXPECT_NEAR(r.netOperatingMarginPercent.toDouble(), -15, 1e-9);
  EXPECT_NEAR(r.interestPercent.toDouble(), 1.5, 1e-9);
  EXPECT_EQ(r.fixedCostsPercent, 55);
  // 400 of 2000 is 20 percent; the 999 would have given 49.95.
  EXPECT_EQ(r.advertisingPercent, 20);
}

// Zero and negative sales are treated alike. The old percentages of 7 must be overwritten with 0,
// while the cost ratio keeps its last value of 0.25 even though department 1 has a cost of 1000.
TEST(StatementPercentages, NoSalesGivesZerosAndKeepsCostRatios) {
  for (const double sales : {0.0, -1.0}) {
    MarketState m = makeMarket(2);
    StoreDetailRecord& r = m.storeRecords[1];
    r.totalSales = r6(sales);
    r.netProfit = -100, r.totalExpenses = 500, r.deptSales[1] = 10;
    r.netProfitPercent = 7, r.totalExpensesPercent = 7, r.deptSalesPercent[1] = 7;
    r.deptCostRatio[1] = r6(0.25);
    r.deptCostOfGoods[1] = 1000;
    computeStatementPercentages(m, 1);
    EXPECT_EQ(r.netProfitPercent, 0);
    EXPECT_EQ(r.totalExpensesPercent, 0);
    EXPECT_EQ(r.deptSalesPercent[1], 0);
    EXPECT_EQ(r.deptCostRatio[1], r6(0.25));
  }
}

}  // namespace
}  // namespace blax
