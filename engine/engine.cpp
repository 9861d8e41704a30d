/*
 * Runs one period for the whole market: first the market's demand, then each store in turn, then
 * the market totals. The steps for a store pass results on mainly through its record, so they work
 * only in the order given here; the work area w carries what the market and department steps
 * share. Capture is optional and only copies values out.
 */
#include "engine/engine.h"

#include "engine/cash_balance_sheet.h"
#include "engine/department_sales.h"
#include "engine/sale_items_markdown.h"
#include "engine/staffing_expenses.h"
#include "engine/statement_percentages.h"
#include "engine/store_totals.h"
#include "records/fatal_error.h"
#include "records/no_io.h"

namespace blax {

namespace {

// The values the steps after the department sales left in the store record, as they are
// once the store is computed: the markdown, the staffing and the statement.
void captureStoreRecord(const StoreDetailRecord& r, StoreWorkingValues& v) {
  for (int d = 1; d <= 4; ++d) {
    DepartmentWorkingValues& dv = v.departments[d];
    // Read after the markdown step, whereas stockStep kept its own salesBeforeMarkdown.
    dv.saleItemsMarkdown = r.deptSaleItemsCost[d];
    dv.sales = r.deptSales[d];
    dv.costOfGoods = r.deptCostOfGoods[d];
    dv.grossMargin = r.deptGrossMargin[d];
  }
  v.staffDepts134 = r.staffDepts134;
  v.hoursNeededDepts134 = r.hoursNeededDepts134;
  v.capacityHoursDepts134 = r.capacityHoursDepts134;
  v.minimumHoursDepts134 = r.minimumHoursDepts134;
  v.staffCostDepts134 = r.staffCostDepts134;
  v.overtimeDepts134 = r.overtimeDepts134;
  // The record keeps the overload of the last period that had one.
  v.hoursOverloadDepts134 =
      r.hoursNeededDepts134 > r.capacityHoursDepts134 ? r.hoursOverloadDepts134 : Real6(0);
  // By now this is the figure for the next period; the one used in this period's sales was
  // captured by computeDepartmentSales.
  v.satisfactionNextPeriod = r.satisfactionDepts134;
  v.staffDept2 = r.staffDept2;
  v.hoursNeededDept2 = r.hoursNeededDept2;
  v.capacityHoursDept2 = r.capacityHoursDept2;
  v.minimumHoursDept2 = r.minimumHoursDept2;
  v.staffCostDept2 = r.staffCostDept2;
  v.overtimeDept2 = r.overtimeDept2;
  v.interestPaid = r.interestPaid;
  v.totalSales = r.totalSales;
  v.grossMargin = r.grossMargin;
  v.fixedCosts = r.fixedCosts;
  v.advertisingCost = r.advertisingCost;
  v.promotionsCost = r.promotionsCost;
  v.otherExpenses = r.otherExpenses;
  v.otherIncome = r.otherIncome;
  v.totalExpenses = r.totalExpenses;
  v.netProfit = r.netProfit;
  v.cash = r.cash;
  v.netWorth = r.netWorth;
  v.totalStockOuts = r.totalStockOuts;
}

}  // namespace

void computeStoreResults(MarketState& m, int store, EngineWork& w) {
  // Tested before anything is changed, since the number indexes the store arrays directly.
  if (store < 1 || store > 4) throw FatalError(kRangeCheck, "store number out of range");
  computeDepartmentSales(m, store, w);
  for (int d = 1; d <= 4; ++d) applySaleItemsMarkdown(m, store, d);
  computeStoreTotals(m, store);
  computeStaffingAndExpenses(m, store);
  // Needs the sales, inventory, margin and staff costs already in the record.
  computeCashAndBalanceSheet(m, store, w);
  computeStatementPercentages(m, store);
  if (w.capture != nullptr) captureStoreRecord(m.storeRecords[store], w.capture->stores[store]);
}

void runEngineComputation(MarketState& m, int storeCount, int currentPeriod, int areaIndex,
                          const AfterStoreHook& afterStore, WorkingValues* capture) {
  EngineWork w;
  // The caller's old capture is wiped first, because the effect lists are appended to.
  if (capture != nullptr) {
    *capture = WorkingValues{};
    capture->period = currentPeriod;
    capture->storeCount = storeCount;
    w.capture = capture;
  }
  computeMarketDemand(m, storeCount, w);
  for (int s = 1; s <= storeCount; ++s) {
    computeStoreResults(m, s, w);
    // The hook is optional and runs before the market totals exist.
    if (afterStore) afterStore(s);
  }
  computeMarketTotals(m, storeCount, currentPeriod, areaIndex, w);
}

}  // namespace blax
