#pragma once
// The bookkeeping around the engine: the period end of the End key, and the single
// computation that gives a new market its first results.

#include <string_view>

#include "game/session_state.h"
#include "game/trend.h"
#include "records/market_state.h"

namespace blax {

// End key, once every store 1..storeCount has committed: computes the period for the whole
// market, sets each store's trend indicators, records the period in the area's activity
// summary slots (periodsFinished, netWorth, lastPlayedDate, lastPlayedTime) and clears the
// commit flags. `startDate` (YYMMDD, six characters) and `startTime` (hhmm, four characters)
// are the texts of this run's start-up stamp, so every period end of a run writes the same
// date and time. The selected store is the caller's business.
void runPeriodEnd(MarketState& market, SessionState& session, TrendState& trend,
                  std::string_view startDate, std::string_view startTime);

// Right after setUpNewMarket: the engine's chain once (demand, every store, market totals),
// with session.currentPeriod as the period of the history record it completes. Touches no
// trend indicator, no activity summary slot and no commit flag.
void runInitialComputation(MarketState& market, const SessionState& session);

}  // namespace blax
