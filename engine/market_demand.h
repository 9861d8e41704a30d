#pragma once
// The market's demand level: each store's markup index per department, the market's
// average markup, price level, demand factor and department potentials.

#include "engine/engine.h"

namespace blax {

// Declared with the facade in engine/engine.h:
// void computeMarketDemand(MarketState& m, int storeCount, EngineWork& w);

// What one store's markup index adds to the market's average: the index itself, held at F13.
// F13 is the price level beyond which the market has lost every customer that prices drive
// away; a store dearer than that loses only its own customers, so its price moves neither
// the market's demand nor its rivals' price gaps any further. A table whose F13 lies above
// the index of every margin a store charges computes exactly the unbounded average.
Real6 marketCountedIndex(const FactorTable& f, Real6 markupIndex);

// The demand factor that a market price level L gives (F11..F17).
Real6 demandFactorForPriceLevel(const FactorTable& f, Real6 priceLevel);

}  // namespace blax
