#pragma once
// A market played without a screen or files, through the turn rules: a new market of area
// A set up and computed as the setup starts it, then period after period with every store
// committing its working decisions. For blaxsim, the calibration tests and the benchmark.

#include "records/market_state.h"
#include "records/records.h"
#include "rules/session_state.h"
#include "rules/turn.h"

namespace blax {

struct SimulatedMarket {
  MarketState market;
  SessionState session;
};

// The longest game the draw can give: any number of periods blaxsim is asked for fits.
inline constexpr int kSimulatedGameLength = 26;

// A new market of `storeCount` (2..4) stores in area A (or the area of `areaIndex`, 0..6),
// opened: the opening position and its first computation. Decisions start as the defaults.
// The observer (a journal, say) is told of the start.
SimulatedMarket startSimulatedMarket(const FactorTable& factors, int storeCount,
                                     TurnObserver* observer = nullptr, int areaIndex = 0);

// One period as the managers play it: the computer's stores commit their kinds' decisions,
// every other store its working decisions, then the period ends (and the session moves on to the
// next period).
PeriodEndResult playPeriod(SimulatedMarket& sim, TurnObserver* observer = nullptr);

}  // namespace blax
