/*
 * Plays a market through the turn rules with no one at the keyboard: startSimulatedMarket sets up
 * and opens it, then each playPeriod call commits the stores and ends one period.
 */
#include "rules/simulated_market.h"

#include "records/fatal_error.h"
#include "rules/computer_manager.h"

// Last: no I/O in this file.
#include "records/no_io.h"

namespace blax {

namespace {
// The start-up stamp of a simulated run; only the activity summaries show it.
constexpr const char* kRunDate = "000101";
constexpr const char* kRunTime = " 000";
}  // namespace

SimulatedMarket startSimulatedMarket(const FactorTable& factors, int storeCount,
                                     TurnObserver* observer, int areaIndex) {
  SimulatedMarket sim;
  sim.market.factors = factors;
  // The stamps must be set before startNewMarket, which copies them into the summary slots.
  sim.session.startDate = kRunDate;
  sim.session.startTime = kRunTime;
  NewMarket choice;
  choice.areaIndex = areaIndex;
  choice.storeCount = storeCount;
  choice.gameLength = kSimulatedGameLength;
  if (startNewMarket(sim.market, sim.session, choice) != StartResult::kStarted) {
    throw FatalError(kRangeCheck, "store count or market area out of range");
  }
  openMarket(sim.market, sim.session, observer);
  return sim;
}

PeriodEndResult playPeriod(SimulatedMarket& sim, TurnObserver* observer) {
  commitComputerStores(sim.market, sim.session, observer);
  // A store that has already committed is refused here and keeps its submitted decisions, so the
  // computer's stores must go first.
  for (int s = 1; s <= sim.session.storeCount; ++s) {
    commitStore(sim.market, sim.session, s, observer);
  }
  return endPeriod(sim.market, sim.session, observer);
}

}  // namespace blax
