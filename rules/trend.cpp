/*
 * Keeps each store's four measures as a snapshot in TrendState and later compares the store's
 * record with it. The snapshot has to be taken before the period is computed, or the new figures
 * would be compared with themselves and show down.
 */
#include "rules/trend.h"

// Last: no I/O in this file.
#include "records/no_io.h"

namespace blax {

OneBased<Real6, 4> trendMeasures(const StoreDetailRecord& store) {
  OneBased<Real6, 4> m;
  m[kTrendTotalSales] = store.totalSales;
  m[kTrendGrossMargin] = store.grossMargin;
  m[kTrendNetProfit] = store.netProfit;
  m[kTrendNetWorth] = store.netWorth;
  return m;
}

void takeTrendSnapshot(const MarketState& market, TrendState& trend, int store) {
  trend.trendSnapshot[store] = trendMeasures(market.storeRecords[store]);
}

void setTrendIndicators(const MarketState& market, TrendState& trend, int store) {
  const OneBased<Real6, 4> now = trendMeasures(market.storeRecords[store]);
  for (int i = 1; i <= 4; ++i) {
    // The comparison is signed: a net profit going from -500 to -200 shows up.
    trend.trendIndicator[store][i] = now[i] > trend.trendSnapshot[store][i] ? kTrendUp : kTrendDown;
  }
}

void initTrendIndicators(const MarketState& market, TrendState& trend, int storeCount) {
  for (int s = 1; s <= storeCount; ++s) {
    trend.trendSnapshot[s] = trendMeasures(market.storeRecords[s]);
    for (int m = 1; m <= 4; ++m) trend.trendIndicator[s][m] = kTrendEqual;
  }
}

}  // namespace blax
