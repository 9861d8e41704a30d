#pragma once
// A forecast of the coming period for one store: the engine's one chain run on a copy of
// the market, with the store's working decisions and every rival at the decisions of the
// last computed period. The market itself and the session stay as they are, so a forecast
// tells a manager nothing of what the rivals have decided since.

#include <optional>

#include "records/market_state.h"
#include "records/working_values.h"
#include "rules/session_state.h"

namespace blax {

struct Forecast {
  MarketState market;    // the copy, as the computation left it
  WorkingValues values;  // the computation's working values
};

// As the period end would compute it if `store` committed its working decisions and every
// other store committed the decisions of the last computation again. nullopt when the game
// is finished or `store` is not one of the market's.
std::optional<Forecast> forecastPeriod(const MarketState& market, const SessionState& session,
                                       int store);

}  // namespace blax
