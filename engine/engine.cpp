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

void computeStoreResults(MarketState& m, int store, EngineWork& w) {
  if (store < 1 || store > 4) throw FatalError(kRangeCheck, "store number out of range");
  computeDepartmentSales(m, store, w);
  for (int d = 1; d <= 4; ++d) applySaleItemsMarkdown(m, store, d);
  computeStoreTotals(m, store);
  computeStaffingAndExpenses(m, store);
  computeCashAndBalanceSheet(m, store, w);
  computeStatementPercentages(m, store);
}

void runEngineComputation(MarketState& m, int storeCount, int currentPeriod, int areaIndex,
                          const AfterStoreHook& afterStore) {
  EngineWork w;
  computeMarketDemand(m, storeCount, w);
  for (int s = 1; s <= storeCount; ++s) {
    computeStoreResults(m, s, w);
    if (afterStore) afterStore(s);
  }
  computeMarketTotals(m, storeCount, currentPeriod, areaIndex, w);
}

}  // namespace blax
