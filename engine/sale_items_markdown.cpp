#include "engine/sale_items_markdown.h"

#include "records/no_io.h"

namespace blax {

void applySaleItemsMarkdown(MarketState& m, int store, int dept) {
  const FactorTable& F = m.factors;
  StoreDetailRecord& r = m.storeRecords[store];
  const Real6 n = m.submittedDecisions[store].saleItems[dept];

  Real6 gm = r.deptSales[dept] - r.deptCostOfGoods[dept];
  Real6 c;
  switch (dept) {
    case 1:
      c = gm * n * F[103];
      break;
    case 2:
      // The bands are those that chose department 2's sale-item effect; below the first
      // the charge is a fixed amount.
      if (n < F[57]) {
        c = F[104];
      } else if (n < F[59]) {
        c = gm * n * F[105];
      } else if (n == F[59]) {
        c = gm * n * F[106];
      } else {
        c = gm * n * F[107];
      }
      break;
    case 3:
      c = gm * n * F[108];
      break;
    default:
      c = gm * n * F[109];
      break;
  }

  if (gm < 0) {
    gm = gm + c;
    r.deptSales[dept] = r.deptSales[dept] + c;
    if (r.deptSales[dept] < 0) {
      // Sales never go below 0; the charge is what took them to 0.
      c = 0 - r.deptSales[dept];
      r.deptSales[dept] = 0;
      gm = gm + c;
    }
  } else {
    gm = gm - c;
    r.deptSales[dept] = r.deptSales[dept] - c;
  }
  r.deptGrossMargin[dept] = gm;
  r.deptSaleItemsCost[dept] = c;
}

}  // namespace blax
