#pragma once
// The main market screen over which the command loop runs: market area, period, the trend
// indicators of the selected store, the command keys, the store selector with its check
// marks, and the clock.

#include "rules/session_state.h"

namespace blax {

class Kit;

// The whole screen; starts the clock on the first drawing of a run.
void drawMainScreen(Kit& kit, SessionState& session);
// The selected store, its manager and the check marks (none while no store is selected).
void drawStoreSelector(Kit& kit, const SessionState& session);
// The four indicators of the selected store ('=' while none is selected).
void drawTrendIndicators(Kit& kit, const SessionState& session);

}  // namespace blax
