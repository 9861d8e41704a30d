#include "engine/market_demand.h"

#include <gtest/gtest.h>

#include "engine/department_sales.h"
#include "tests/engine/fixture.h"

namespace blax {
namespace {

using test::makeMarket;
using test::r6;

TEST(MarketDemand, MarkupIndexAndAverageOfTheActiveStores) {
  MarketState m = makeMarket(2);
  m.submittedDecisions[1].marginPercent[1] = 75;  // index 4
  m.submittedDecisions[2].marginPercent[1] = 50;  // index 2
  m.submittedDecisions[1].marginPercent[3] = 20;  // index 1.25
  m.submittedDecisions[2].marginPercent[3] = 20;
  EngineWork w;
  const Real6 untouched = 777;
  for (int d = 1; d <= 4; ++d) w.markupIndex[d][3] = w.markupIndex[d][4] = untouched;

  computeMarketDemand(m, 2, w);

  EXPECT_EQ(w.markupIndex[1][1], 4);
  EXPECT_EQ(w.markupIndex[1][2], 2);
  EXPECT_EQ(m.currentMarket.avgMarkup[1], 3);
  // Equal margins: every store's index is the average.
  EXPECT_EQ(w.markupIndex[3][1], r6(1.25));
  EXPECT_EQ(m.currentMarket.avgMarkup[3], w.markupIndex[3][1]);
  EXPECT_EQ(m.currentMarket.avgMarkup[3], w.markupIndex[3][2]);
  for (int d = 1; d <= 4; ++d) {
    EXPECT_EQ(w.markupIndex[d][3], untouched);
    EXPECT_EQ(w.markupIndex[d][4], untouched);
  }
  // (3 + 2 + 1.25 + 2) / 4 with weights 0.25.
  EXPECT_EQ(m.currentMarket.marketPriceLevel, r6(2.0625));
  EXPECT_EQ(w.storeCount, 2);
}

TEST(MarketDemand, AnIndexAboveF13EntersTheAverageAtF13) {
  // F13 = 3: store 1 at margin 75 (index 4) counts as 3, store 2 at 50 (index 2) as itself.
  MarketState m = makeMarket(2);
  m.factors[13] = 3;
  m.submittedDecisions[1].marginPercent[1] = 75;
  m.submittedDecisions[1].marginPercent[2] = 80;  // index 5
  m.submittedDecisions[2].marginPercent[2] = 80;
  EngineWork w;
  computeMarketDemand(m, 2, w);

  EXPECT_EQ(w.markupIndex[1][1], 4);  // the store's own index is not held
  EXPECT_EQ(m.currentMarket.avgMarkup[1], r6(2.5));
  EXPECT_EQ(m.currentMarket.avgMarkup[2], 3);  // both stores above the bound
  EXPECT_EQ(m.currentMarket.avgMarkup[3], 2);
  // (2.5 + 3 + 2 + 2) / 4 with weights 0.25.
  EXPECT_EQ(m.currentMarket.marketPriceLevel, r6(2.375));

  // The gaps are taken from the held average, and the dear store still sells at its own
  // markup index.
  computeDepartmentSales(m, 1, w);
  EXPECT_EQ(m.storeRecords[1].deptMarkupGap[1], r6(1.5));
  const Real6 sold = m.storeRecords[1].deptCostOfGoods[1];
  EXPECT_EQ(m.storeRecords[1].deptSales[1], sold * (Real6(4) * r6(0.011) + 1));
  computeDepartmentSales(m, 2, w);
  EXPECT_EQ(m.storeRecords[2].deptMarkupGap[1], r6(0.5));
  // Two stores beyond the bound are both dearer than the market they left: 3 - 5.
  EXPECT_EQ(m.storeRecords[2].deptMarkupGap[2], 2);
}

TEST(MarketDemand, OffsetF6AndDepartmentDivisors) {
  MarketState m = makeMarket(3);
  m.factors[6] = 1;
  m.factors[4] = 200;  // department 3: 100 / (200 - 50) - 1
  m.submittedDecisions[3].marginPercent[2] = 0;
  EngineWork w;
  computeMarketDemand(m, 3, w);
  EXPECT_EQ(w.markupIndex[1][1], 1);
  EXPECT_EQ(w.markupIndex[2][3], 0);
  EXPECT_EQ(w.markupIndex[3][2], Real6(100) / 150 - 1);
  // (1 + 1 + 0) / 3, summed store by store.
  EXPECT_EQ(m.currentMarket.avgMarkup[2], Real6(2) / 3);
}

TEST(MarketDemand, DemandFactorBands) {
  FactorTable F = test::neutralFactors();
  F[11] = 1, F[12] = r6(1.5), F[13] = 3, F[17] = r6(0.5);
  F[14] = 2, F[15] = r6(-0.5), F[16] = r6(0.25);
  auto curve = [&](Real6 L) { return F[15] * L + F[14] + L * L * F[16]; };
  struct Case {
    double level;
    Real6 expected;
  } cases[] = {
      {0.5, r6(1.5)},  // below F11
      {1, curve(1)},   // at F11: the curve, not F12
      {2, curve(2)},   // between
      {3, curve(3)},   // at F13: the curve, not F17
      {3.5, r6(0.5)},  // above F13
  };
  for (const Case& c : cases) {
    EXPECT_EQ(demandFactorForPriceLevel(F, r6(c.level)), c.expected) << c.level;
  }
  EXPECT_EQ(curve(2), r6(2));  // -1 + 2 + 1: the curve is really used in between
}

TEST(MarketDemand, PotentialsFollowTheDemandFactor) {
  MarketState m = makeMarket(2);
  m.factors[11] = 10;  // price level 2 is below F11
  m.factors[12] = r6(0.5);
  EngineWork w;
  computeMarketDemand(m, 2, w);
  EXPECT_EQ(m.currentMarket.marketDemandFactor, r6(0.5));
  for (int d = 1; d <= 4; ++d) {
    EXPECT_EQ(m.currentMarket.potential[d], m.factors[159 + d] * r6(0.5)) << d;
  }
}

TEST(MarketDemand, SecondRunOnUnchangedDecisionsIsIdentical) {
  MarketState m = makeMarket(4);
  m.submittedDecisions[2].marginPercent[4] = r6(33.3);
  m.submittedDecisions[4].marginPercent[1] = r6(99.9);
  EngineWork w1, w2;
  computeMarketDemand(m, 4, w1);
  const MarketState first = m;
  computeMarketDemand(m, 4, w2);
  EXPECT_EQ(m, first);
  EXPECT_EQ(w1.markupIndex, w2.markupIndex);
}

TEST(MarketDemand, StoreNumbersOutsideOneToFourAreFatal) {
  MarketState m = makeMarket(2);
  EngineWork w;
  EXPECT_THROW(computeMarketDemand(m, 0, w), FatalError);
  EXPECT_THROW(computeMarketDemand(m, 5, w), FatalError);
  EXPECT_THROW(computeStoreResults(m, 0, w), FatalError);
  EXPECT_THROW(computeMarketTotals(m, 5, 1, 0, w), FatalError);
}

}  // namespace
}  // namespace blax
