/*
 * Builds a market in memory, then advances it in place one period per call, with every store
 * committed before the period end runs once for all.
 */
#include "apps/blaxsim/simulation.h"

#include "filebase/new_market.h"
#include "game/period_end.h"

namespace blax {

namespace {
// The start-up stamp of a simulated run; only the activity summaries show it.
constexpr const char* kRunDate = "000101";
constexpr const char* kRunTime = " 000";
}  // namespace

SimulatedMarket startSimulatedMarket(const FactorTable& factors, int storeCount) {
  SimulatedMarket sim;
  sim.market.factors = factors;
  sim.session.areaLetter = 'A';
  sim.session.storeCount = static_cast<std::int16_t>(storeCount);
  sim.session.currentPeriod = 1;
  sim.session.gameLength = 26;
  // The factors, area and store count must be set by now, as this call and the computation after
  // it take them from `sim`.
  setUpNewMarket(sim.market, sim.session.areaLetter, sim.session.storeCount);
  runInitialComputation(sim.market, sim.session);
  sim.session.currentStore = 0;
  for (int s = 1; s <= storeCount; ++s) {
    takeTrendSnapshot(sim.market, sim.trend, s);
    for (int i = 1; i <= 4; ++i) sim.trend.trendIndicator[s][i] = kTrendEqual;
    sim.session.decisionsSubmitted[s] = false;
  }
  return sim;
}

void playPeriod(SimulatedMarket& sim) {
  for (int s = 1; s <= sim.session.storeCount; ++s) {
    // Taken before the period end, so the snapshot comes from the market as the last period left
    // it.
    takeTrendSnapshot(sim.market, sim.trend, s);
    sim.market.submittedDecisions[s] = sim.market.workingDecisions[s];
    sim.market.storeRecords[s].submittedPeriod = sim.session.currentPeriod;
    sim.session.decisionsSubmitted[s] = true;
  }
  runPeriodEnd(sim.market, sim.session, sim.trend, kRunDate, kRunTime);
  sim.session.currentStore = 0;
  // Advanced last, so the stamps and the period end share one number: the first call stamps 1 and
  // leaves 2.
  ++sim.session.currentPeriod;
}

}  // namespace blax
