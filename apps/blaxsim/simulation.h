#pragma once
// A market played without a screen: a new market set up and computed as the game does it,
// then period after period with given decisions. Used by blaxsim, the calibration tests and
// the benchmark.

#include <string>

#include "game/session_state.h"
#include "game/trend.h"
#include "records/market_state.h"
#include "records/records.h"

namespace blax {

struct SimulatedMarket {
  MarketState market;
  SessionState session;
  TrendState trend;
};

// A new market of `storeCount` (2..4) stores in area A: the opening position and its first
// computation, as the market setup runs them. Decisions start as the defaults.
SimulatedMarket startSimulatedMarket(const FactorTable& factors, int storeCount);

// One period as the managers play it: every store commits its working decisions (the
// snapshot, the copy to the submitted decisions, the stamp and the flag), then the period
// ends and currentPeriod advances.
void playPeriod(SimulatedMarket& sim);

}  // namespace blax
