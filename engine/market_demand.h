#pragma once
// The market's demand level: each store's markup index per department, the market's
// average markup, price level, demand factor and department potentials.

#include "engine/engine.h"

namespace blax {

// Declared with the facade in engine/engine.h:
// void computeMarketDemand(MarketState& m, int storeCount, EngineWork& w);

// The demand factor that a market price level L gives (F11..F17).
Real6 demandFactorForPriceLevel(const FactorTable& f, Real6 priceLevel);

}  // namespace blax
