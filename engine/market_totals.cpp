/*
 * Closes a computation: adds up the stores' sales, turns them into shares and copies each store's
 * main figures into the period's market record. It needs the finished results of stores
 * 1..storeCount, since it reads their sales, profit, net worth and margin. The record has to be
 * complete before shiftHistory moves it into the history.
 */
#include "engine/market_totals.h"

#include "records/fatal_error.h"
#include "records/no_io.h"

namespace blax {

void computeMarketTotals(MarketState& m, int storeCount, int currentPeriod, int areaIndex,
                         EngineWork& /*w*/) {
  if (storeCount < 1 || storeCount > 4) {
    throw FatalError(kRangeCheck, "store count out of range");
  }
  HistoryRecord& market = m.currentMarket;

  // From here on potential[d] gathers the market's sales of department d.
  market.marketTotalSales = 0;
  // Replaces the demand potentials that computeMarketDemand set; no later step can read them from
  // here.
  for (int d = 1; d <= 4; ++d) market.potential[d] = 0;
  for (int s = 1; s <= storeCount; ++s) {
    const StoreDetailRecord& r = m.storeRecords[s];
    for (int d = 1; d <= 4; ++d) market.potential[d] = r.deptSales[d] + market.potential[d];
    market.marketTotalSales = r.totalSales + market.marketTotalSales;
  }

  for (int s = 1; s <= storeCount; ++s) {
    StoreDetailRecord& r = m.storeRecords[s];
    for (int d = 1; d <= 4; ++d) {
      // Sales of 30 in a department total of 120 give 25; a total of 0 gives 0 instead of a
      // division by zero.
      r.deptMarketSharePercent[d] =
          market.potential[d] > 0 ? r.deptSales[d] / market.potential[d] * 100 : Real6(0);
    }
    // A fraction of 1, unlike the department shares above; the copy into the market record
    // multiplies it by 100.
    r.marketShare = market.marketTotalSales > 0 ? r.totalSales / market.marketTotalSales : Real6(0);
  }

  market.periodNumber = static_cast<std::uint8_t>(currentPeriod);

  // Every slot is written; those of stores outside the market carry 0.
  for (int k = 1; k <= 4; ++k) {
    if (k <= storeCount) {
      const StoreDetailRecord& r = m.storeRecords[k];
      market.storeNetProfit[k] = r.netProfit;
      market.storeSales[k] = r.totalSales;
      market.storeNetWorth[k] = r.netWorth;
      market.storeGrossMargin[k] = r.grossMargin;
      market.storeShareOfSales[k] = r.marketShare * 100;
    } else {
      market.storeNetProfit[k] = 0;
      market.storeSales[k] = 0;
      market.storeNetWorth[k] = 0;
      market.storeGrossMargin[k] = 0;
      market.storeShareOfSales[k] = 0;
    }
  }

  shiftHistory(m, areaIndex);
}

}  // namespace blax
