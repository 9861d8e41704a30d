#pragma once
// Market totals, every store's shares, the period's history record and the history move.

#include "engine/engine.h"

namespace blax {

// Declared with the facade in engine/engine.h:
// void computeMarketTotals(MarketState& m, int storeCount, int currentPeriod, int areaIndex,
//                          EngineWork& w);

}  // namespace blax
