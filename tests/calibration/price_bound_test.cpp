// The market's average holds each store's markup index at F13. On the shipped table no
// margin up to 80 % reaches that bound, so every computation there is bit for bit the one
// of the unbounded average; only dearer stores count at the bound.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/market_demand.h"
#include "rules/simulated_market.h"
#include "tests/calibration/shipped_factors.h"

namespace blax {
namespace {

const FactorTable& table() {
  static const FactorTable f = testing::shippedFactors();
  return f;
}

// The market step with every index entering the average as it is.
void unboundedMarketDemand(MarketState& m, int storeCount, EngineWork& w) {
  const FactorTable& F = m.factors;
  HistoryRecord& market = m.currentMarket;
  w.storeCount = storeCount;
  for (int d = 1; d <= 4; ++d) market.avgMarkup[d] = 0;
  for (int s = 1; s <= storeCount; ++s) {
    for (int d = 1; d <= 4; ++d) {
      w.markupIndex[d][s] = F[1] / (F[1 + d] - m.submittedDecisions[s].marginPercent[d]) - F[6];
      market.avgMarkup[d] = w.markupIndex[d][s] + market.avgMarkup[d];
    }
  }
  for (int d = 1; d <= 4; ++d) market.avgMarkup[d] = market.avgMarkup[d] / storeCount;
  market.marketPriceLevel = market.avgMarkup[1] * F[7] + market.avgMarkup[2] * F[8] +
                            market.avgMarkup[3] * F[9] + market.avgMarkup[4] * F[10];
  market.marketDemandFactor = demandFactorForPriceLevel(F, market.marketPriceLevel);
  for (int d = 1; d <= 4; ++d) market.potential[d] = F[159 + d] * market.marketDemandFactor;
}

// One whole computation of a market three periods into the game, with the given margins.
MarketState computed(int stores, const OneBased<OneBased<double, 4>, 4>& margins, bool bounded) {
  SimulatedMarket sim = startSimulatedMarket(table(), stores);
  for (int p = 1; p <= 3; ++p) playPeriod(sim);
  MarketState m = sim.market;
  for (int s = 1; s <= stores; ++s)
    for (int d = 1; d <= 4; ++d)
      m.submittedDecisions[s].marginPercent[d] = Real6::fromDouble(margins[s][d]);
  EngineWork w;
  if (bounded) {
    computeMarketDemand(m, stores, w);
  } else {
    unboundedMarketDemand(m, stores, w);
  }
  for (int s = 1; s <= stores; ++s) computeStoreResults(m, s, w);
  computeMarketTotals(m, stores, 4, 0, w);
  return m;
}

double indexOf(double margin) {
  return (table()[1] / (table()[2] - Real6::fromDouble(margin)) - table()[6]).toDouble();
}

TEST(PriceBound, LiesAboveEveryMarginUpToEightyPercent) {
  for (int k = 2; k <= 5; ++k) {
    const Real6 index = table()[1] / (table()[k] - Real6(80)) - table()[6];
    EXPECT_LT(index, table()[13]) << "F" << k;
  }
}

TEST(PriceBound, MarketsUpToEightyPercentComputeExactlyAsUnbounded) {
  // Corners of the range, and margins drawn from a fixed seed (integer draws, so that the
  // sequence is the same with every standard library).
  std::vector<OneBased<OneBased<double, 4>, 4>> cases;
  for (double a : {0.0, 38.0, 79.9, 80.0})
    for (double b : {0.0, 80.0}) {
      OneBased<OneBased<double, 4>, 4> c{};
      for (int s = 1; s <= 4; ++s)
        for (int d = 1; d <= 4; ++d) c[s][d] = s == 1 ? a : (d % 2 == 0 ? b : 38.0);
      cases.push_back(c);
    }
  std::mt19937 draw(20240611);
  for (int i = 0; i < 40; ++i) {
    OneBased<OneBased<double, 4>, 4> c{};
    for (int s = 1; s <= 4; ++s)
      for (int d = 1; d <= 4; ++d) c[s][d] = static_cast<double>(draw() % 8001) / 100;
    cases.push_back(c);
  }
  for (int stores = 2; stores <= 4; ++stores) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      EXPECT_TRUE(computed(stores, cases[i], true) == computed(stores, cases[i], false))
          << stores << " stores, case " << i;
    }
  }
}

TEST(PriceBound, ADearerStoreCountsAtTheBound) {
  for (double margin : {85.0, 95.0, 99.9}) {
    ASSERT_GT(indexOf(margin), table()[13].toDouble()) << margin;
    for (int stores = 2; stores <= 4; ++stores) {
      OneBased<OneBased<double, 4>, 4> c{};
      for (int s = 1; s <= 4; ++s)
        for (int d = 1; d <= 4; ++d) c[s][d] = table()[149 + d].toDouble();
      for (int d = 1; d <= 4; ++d) c[1][d] = margin;
      const MarketState bounded = computed(stores, c, true);
      const MarketState unbounded = computed(stores, c, false);
      const std::string where =
          std::to_string(margin) + " %, " + std::to_string(stores) + " stores";
      for (int d = 1; d <= 4; ++d) {
        const double defaultIndex = indexOf(c[2][d]);
        const double held = (table()[13].toDouble() + (stores - 1) * defaultIndex) / stores;
        EXPECT_NEAR(bounded.historyRecords[1].avgMarkup[d].toDouble(), held, 1e-9 * held)
            << where << ", department " << d;
        EXPECT_GT(unbounded.historyRecords[1].avgMarkup[d], bounded.historyRecords[1].avgMarkup[d])
            << where;
        // A rival's gap is at most the bound's distance from its own index, shared out.
        EXPECT_NEAR(bounded.storeRecords[2].deptMarkupGap[d].toDouble(), held - defaultIndex,
                    1e-9 * held)
            << where;
      }
      // One dear store alone does not make the market shrink.
      EXPECT_EQ(bounded.historyRecords[1].marketDemandFactor, table()[12]) << where;
    }
  }
}

}  // namespace
}  // namespace blax
