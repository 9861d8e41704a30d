#pragma once
// The page W shows after the engine's reasons on a store the computer manages.

#include "console/kit.h"
#include "records/market_state.h"
#include "rules/session_state.h"

namespace blax {

struct SessionView;

// Until End (back) or Esc (quit asked); kBack at once for a person's store.
ScreenExit showComputerPage(Kit& kit, const SessionView& session, const MarketState& market,
                            const SessionState& state, int store);

}  // namespace blax
