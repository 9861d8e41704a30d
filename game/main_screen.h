#pragma once
// The main market screen over which the command loop runs: market area, period, the trend
// indicators of the selected store, the command keys, the store selector with its check
// marks, and the clock.

#include "game/session_state.h"
#include "game/trend.h"
#include "records/market_state.h"

namespace blax {

class Kit;

// The whole screen; starts the clock on the first drawing of a run.
void drawMainScreen(Kit& kit, SessionState& session, const TrendState& trend);
// The selected store, its manager and the check marks (none while no store is selected).
void drawStoreSelector(Kit& kit, const SessionState& session);
// The four indicators of the selected store ('=' while none is selected).
void drawTrendIndicators(Kit& kit, const SessionState& session, const TrendState& trend);
// At market load: every indicator '=' and every snapshot the store's current figures.
void initTrendIndicators(const MarketState& market, TrendState& trend, int storeCount);

}  // namespace blax
