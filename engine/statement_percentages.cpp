/*
 * Expresses one store's statement amounts as percentages of its total sales. It reads the finished
 * amounts from the store's record, and advertising from the decision, so it has to run once they
 * are final: a later change to an amount would leave its percentage behind. Without positive sales
 * it writes zeros and returns before any division.
 */
#include "engine/statement_percentages.h"

#include "records/no_io.h"

namespace blax {
namespace {

// The quotient first, then the 100.
Real6 percentOf(Real6 amount, Real6 base) { return amount / base * 100; }

}  // namespace

void computeStatementPercentages(MarketState& m, int store) {
  StoreDetailRecord& r = m.storeRecords[store];
  const Real6 T = r.totalSales;

  if (!(T > 0)) {
    // deptCostRatio keeps the values of the previous computation.
    for (int d = 1; d <= 4; ++d) {
      r.deptSalesPercent[d] = 0;
      r.deptGrossMarginPercent[d] = 0;
    }
    r.grossMarginPercent = 0;
    r.fixedCostsPercent = 0;
    r.staffCostDepts134Percent = 0;
    r.overtimeDepts134Percent = 0;
    r.staffCostDept2Percent = 0;
    r.overtimeDept2Percent = 0;
    r.advertisingPercent = 0;
    r.promotionsPercentOfSales = 0;
    r.interestPercent = 0;
    r.otherExpensesPercent = 0;
    r.totalExpensesPercent = 0;
    r.costOfGoodsPercent = 0;
    r.netOperatingMarginPercent = 0;
    r.otherIncomePercent = 0;
    r.netProfitPercent = 0;
    return;
  }

  for (int d = 1; d <= 4; ++d) r.deptSalesPercent[d] = percentOf(r.deptSales[d], T);
  // A plain fraction, not a percentage: a cost of 50 on store sales of 200 is kept as 0.25.
  for (int d = 1; d <= 4; ++d) r.deptCostRatio[d] = r.deptCostOfGoods[d] / T;
  // Gross-margin percentages are the only ones cut to 0; a department's is of its own sales.
  for (int d = 1; d <= 4; ++d) {
    // A margin of 30 on department sales of 120 gives 25, whatever the whole store sold. A margin
    // of 0 or less skips the division, which also covers a department without sales as long as its
    // cost of goods is not negative.
    r.deptGrossMarginPercent[d] =
        r.deptGrossMargin[d] > 0 ? percentOf(r.deptGrossMargin[d], r.deptSales[d]) : Real6(0);
  }
  r.grossMarginPercent = r.grossMargin > 0 ? percentOf(r.grossMargin, T) : Real6(0);
  r.fixedCostsPercent = percentOf(r.fixedCosts, T);
  r.staffCostDepts134Percent = percentOf(r.staffCostDepts134, T);
  r.overtimeDepts134Percent = percentOf(r.overtimeDepts134, T);
  r.staffCostDept2Percent = percentOf(r.staffCostDept2, T);
  r.overtimeDept2Percent = percentOf(r.overtimeDept2, T);
  // Advertising comes from the decision as an amount; the promotions cost was worked out from its
  // percentage by computeStaffingAndExpenses.
  r.advertisingPercent = percentOf(m.submittedDecisions[store].advertising, T);
  r.promotionsPercentOfSales = percentOf(r.promotionsCost, T);
  r.interestPercent = percentOf(r.interestPaid, T);
  r.otherExpensesPercent = percentOf(r.otherExpenses, T);
  r.totalExpensesPercent = percentOf(r.totalExpenses, T);
  r.costOfGoodsPercent = percentOf(r.totalCostOfGoods, T);
  r.netOperatingMarginPercent = percentOf(r.netOperatingMargin, T);
  r.otherIncomePercent = percentOf(r.otherIncome, T);
  // A loss keeps its sign here and shows as a negative percentage.
  r.netProfitPercent = percentOf(r.netProfit, T);
}

}  // namespace blax
