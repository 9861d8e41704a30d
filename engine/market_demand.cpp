#include "engine/market_demand.h"

#include "records/fatal_error.h"
#include "records/no_io.h"

namespace blax {

Real6 demandFactorForPriceLevel(const FactorTable& F, Real6 L) {
  if (L < F[11]) return F[12];
  if (L > F[13]) return F[17];
  // Both break points themselves take the curve.
  return F[15] * L + F[14] + L * L * F[16];
}

Real6 marketCountedIndex(const FactorTable& F, Real6 markupIndex) {
  return markupIndex > F[13] ? F[13] : markupIndex;
}

void computeMarketDemand(MarketState& m, int storeCount, EngineWork& w) {
  if (storeCount < 1 || storeCount > 4) {
    throw FatalError(kRangeCheck, "store count out of range");
  }
  const FactorTable& F = m.factors;
  HistoryRecord& market = m.currentMarket;
  w.storeCount = storeCount;

  for (int d = 1; d <= 4; ++d) market.avgMarkup[d] = 0;
  for (int s = 1; s <= storeCount; ++s) {
    const DecisionRecord& dec = m.submittedDecisions[s];
    for (int d = 1; d <= 4; ++d) {
      // F2..F5 are the departments' own divisors; a factor table that could make one zero
      // for an enterable margin is refused when the factors are read.
      w.markupIndex[d][s] = F[1] / (F[1 + d] - dec.marginPercent[d]) - F[6];
      market.avgMarkup[d] = marketCountedIndex(F, w.markupIndex[d][s]) + market.avgMarkup[d];
    }
  }
  for (int d = 1; d <= 4; ++d) market.avgMarkup[d] = market.avgMarkup[d] / storeCount;

  market.marketPriceLevel = market.avgMarkup[1] * F[7] + market.avgMarkup[2] * F[8] +
                            market.avgMarkup[3] * F[9] + market.avgMarkup[4] * F[10];
  market.marketDemandFactor = demandFactorForPriceLevel(F, market.marketPriceLevel);
  for (int d = 1; d <= 4; ++d) market.potential[d] = F[159 + d] * market.marketDemandFactor;
  if (w.capture != nullptr) {
    w.capture->marketPriceLevel = market.marketPriceLevel;
    w.capture->marketDemandFactor = market.marketDemandFactor;
  }
}

}  // namespace blax
