/*
 * Turns one store's staff counts and cost of goods into hours, pay and overtime for two staff
 * pools, then works out the expense and income lines that follow volume. A pool with less work
 * than its minimum hours is paid for the minimum, otherwise by the hours needed, with overtime
 * past capacity. The store's totals of sales and cost of goods must already be in its record,
 * because hours and amounts are multiplied from them.
 */
#include "engine/staffing_expenses.h"

#include "engine/staff_count.h"
#include "records/no_io.h"

namespace blax {

void computeStaffingAndExpenses(MarketState& m, int store) {
  const FactorTable& F = m.factors;
  StoreDetailRecord& r = m.storeRecords[store];
  const DecisionRecord& dec = m.submittedDecisions[store];

  r.fixedCosts = F[110] + F[111];

  // Changes the count in the record itself, so computing the same record again applies the
  // decision again. The hours below use the new count.
  r.staffDepts134 = changedStaffCount(r.staffDepts134, dec.staffChangeDepts134);

  r.capacityHoursDepts134 = Real6(r.staffDepts134) * F[112];
  r.hoursNeededDepts134 = r.deptCostOfGoods[1] * F[113] + r.deptCostOfGoods[3] * F[114] +
                          r.deptCostOfGoods[4] * F[115] + r.totalCostOfGoods * F[116];
  r.minimumHoursDepts134 = Real6(r.staffDepts134) * F[117];

  const Real6 needed = r.hoursNeededDepts134;
  const Real6 capacity = r.capacityHoursDepts134;
  if (r.minimumHoursDepts134 > needed) {
    r.staffCostDepts134 = r.minimumHoursDepts134 * F[118];
    r.overtimeDepts134 = 0;
  } else if (needed <= capacity) {
    r.staffCostDepts134 = needed * F[118];
    r.overtimeDepts134 = 0;
  } else {
    // Every needed hour at the regular rate, the hours beyond capacity also at F119.
    r.overtimeDepts134 = (needed - capacity) * F[119];
    // With a capacity of 100 and 120 hours needed, 120 are paid at F118 and 20 of them again at
    // F119.
    r.staffCostDepts134 = needed * F[118];
  }

  if (needed <= capacity) {
    r.satisfactionDepts134 = 1;
  } else {
    // Kept from the last overloaded period otherwise.
    r.hoursOverloadDepts134 = needed - capacity;
    if (r.hoursOverloadDepts134 > F[120]) {
      r.satisfactionDepts134 = F[123];
    } else {
      // An overload of exactly F120 still takes this line; anything beyond it gets the fixed F123.
      r.satisfactionDepts134 = F[121] - r.hoursOverloadDepts134 * F[122];
    }
  }

  // The department 2 count is used as it stands; no decided change is applied to it here.
  r.capacityHoursDept2 = Real6(r.staffDept2) * F[64];
  r.hoursNeededDept2 = r.deptCostOfGoods[2] * F[124];
  r.minimumHoursDept2 = Real6(r.staffDept2) * F[125];

  const Real6 needed2 = r.hoursNeededDept2;
  const Real6 capacity2 = r.capacityHoursDept2;
  if (r.minimumHoursDept2 > needed2) {
    r.staffCostDept2 = r.minimumHoursDept2 * F[126];
    r.overtimeDept2 = 0;
  } else if (needed2 <= capacity2) {
    r.staffCostDept2 = needed2 * F[126];
    r.overtimeDept2 = 0;
  } else {
    // Capacity hours at the regular rate, only the hours beyond at F127.
    r.overtimeDept2 = (needed2 - capacity2) * F[127];
    // With a capacity of 100 and 120 hours needed, 100 are paid at F126 and 20 at F127.
    r.staffCostDept2 = capacity2 * F[126];
  }

  r.totalMarketingLoss = r.deptMarketingLoss[1] + r.deptMarketingLoss[2] + r.deptMarketingLoss[3] +
                         r.deptMarketingLoss[4];
  r.otherIncome = r.totalCostOfGoods * F[128];
  r.otherExpenses = r.totalCostOfGoods * F[129];
  r.promotionsCost = dec.promotionsPercent * 0.01_r6 * r.totalSales;
  r.totalStockOuts =
      r.deptStockOuts[1] + r.deptStockOuts[2] + r.deptStockOuts[3] + r.deptStockOuts[4];
}

}  // namespace blax
