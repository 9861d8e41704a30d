#include "engine/store_totals.h"

#include "records/no_io.h"

namespace blax {

void computeStoreTotals(MarketState& m, int store) {
  StoreDetailRecord& r = m.storeRecords[store];
  // The cent added to three totals is part of the stored figure: it keeps totalSales above 0
  // when nothing was sold.
  r.totalSales = r.deptSales[1] + r.deptSales[2] + r.deptSales[3] + r.deptSales[4] + 0.01_r6;
  r.totalCostOfGoods = r.deptCostOfGoods[1] + r.deptCostOfGoods[2] + r.deptCostOfGoods[3] +
                       r.deptCostOfGoods[4] + 0.01_r6;
  r.totalInventory = r.inventory[1] + r.inventory[2] + r.inventory[3] + r.inventory[4];
  r.grossMargin = r.deptGrossMargin[1] + r.deptGrossMargin[2] + r.deptGrossMargin[3] +
                  r.deptGrossMargin[4] + 0.01_r6;
}

}  // namespace blax
