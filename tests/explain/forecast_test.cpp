// The forecast: the one engine chain on a copy of the market, with the store's working
// decisions and every rival at the decisions of the last computation.
#include "rules/forecast.h"

#include <gtest/gtest.h>

#include <random>

#include "rules/simulated_market.h"
#include "rules/turn.h"
#include "tests/calibration/shipped_factors.h"
#include "tests/explain/explain_fixture.h"

namespace blax {
namespace {

using testing::drawDecisions;
using testing::marketBytes;

// Everything of the session a forecast could touch.
void expectSameSession(const SessionState& a, const SessionState& b) {
  EXPECT_EQ(a.currentStore, b.currentStore);
  EXPECT_EQ(a.currentPeriod, b.currentPeriod);
  EXPECT_EQ(a.gameFinished, b.gameFinished);
  EXPECT_EQ(a.decisionsSubmitted, b.decisionsSubmitted);
  EXPECT_EQ(a.trend.trendSnapshot, b.trend.trendSnapshot);
  EXPECT_EQ(a.trend.trendIndicator, b.trend.trendIndicator);
  EXPECT_EQ(a.lastComputation, b.lastComputation);
  EXPECT_EQ(a.computedDecisions, b.computedDecisions);
}

TEST(Forecast, ChangesNothingOfTheMarketOrTheSession) {
  std::mt19937 rng(17);
  SimulatedMarket sim = startSimulatedMarket(testing::shippedFactors(), 4);
  playPeriod(sim);
  for (int s = 1; s <= 4; ++s) drawDecisions(sim.market.workingDecisions[s], rng);
  commitStore(sim.market, sim.session, 3);
  sim.session.currentStore = 2;
  const MarketState market = sim.market;
  const SessionState session = sim.session;
  for (int s = 1; s <= 4; ++s) ASSERT_TRUE(forecastPeriod(sim.market, sim.session, s));
  EXPECT_EQ(marketBytes(sim.market), marketBytes(market));
  EXPECT_EQ(sim.market, market);
  expectSameSession(sim.session, session);
}

TEST(Forecast, WithTheRivalsUnchangedItIsThePeriodEndToTheLastBit) {
  std::mt19937 rng(2026);
  for (int storeCount = 2; storeCount <= 4; ++storeCount) {
    SimulatedMarket sim = startSimulatedMarket(testing::shippedFactors(), storeCount);
    for (int period = 1; period <= 10; ++period) {
      // One store types new decisions; the rivals keep the ones last computed.
      const int store = period % storeCount + 1;
      drawDecisions(sim.market.workingDecisions[store], rng);
      const std::optional<Forecast> forecast = forecastPeriod(sim.market, sim.session, store);
      ASSERT_TRUE(forecast);

      playPeriod(sim);
      MarketState forecastMarket = forecast->market;
      // The period end alone writes the activity summaries.
      forecastMarket.activitySummaries = sim.market.activitySummaries;
      ASSERT_EQ(marketBytes(forecastMarket), marketBytes(sim.market))
          << storeCount << " stores, period " << period;
      EXPECT_EQ(forecast->values, *sim.session.lastComputation);
    }
  }
}

TEST(Forecast, ARivalsNewCommitStaysUnseen) {
  std::mt19937 rng(99);
  SimulatedMarket sim = startSimulatedMarket(testing::shippedFactors(), 3);
  playPeriod(sim);
  drawDecisions(sim.market.workingDecisions[1], rng);
  const Forecast before = *forecastPeriod(sim.market, sim.session, 1);

  // Store 2 commits very different decisions for the period.
  DecisionRecord& rival = sim.market.workingDecisions[2];
  for (int d = 1; d <= 4; ++d) rival.marginPercent[d] = 10;
  rival.advertising = 5000;
  ASSERT_EQ(commitStore(sim.market, sim.session, 2), CommitResult::kCommitted);
  const Forecast after = *forecastPeriod(sim.market, sim.session, 1);
  EXPECT_EQ(after.values, before.values);
  EXPECT_EQ(after.market.storeRecords, before.market.storeRecords);
  EXPECT_EQ(after.market.historyRecords, before.market.historyRecords);
  // And the rival's commit would have changed store 1's figures.
  SimulatedMarket real = sim;
  commitStore(real.market, real.session, 1);
  commitStore(real.market, real.session, 3);
  endPeriod(real.market, real.session);
  EXPECT_NE(real.session.lastComputation->stores[1].totalSales, before.values.stores[1].totalSales);
}

TEST(Forecast, NoneForAFinishedGameOrAStoreOutsideTheMarket) {
  SimulatedMarket sim = startSimulatedMarket(testing::shippedFactors(), 2);
  EXPECT_FALSE(forecastPeriod(sim.market, sim.session, 0));
  EXPECT_FALSE(forecastPeriod(sim.market, sim.session, 3));
  EXPECT_TRUE(forecastPeriod(sim.market, sim.session, 2));
  sim.session.gameFinished = true;
  EXPECT_FALSE(forecastPeriod(sim.market, sim.session, 1));
}

}  // namespace
}  // namespace blax
