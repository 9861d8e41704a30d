#pragma once
// Department demand, stock and sales of one store: demand at cost from the market
// potential, the store's last share and the response effects; then stock-outs, closing
// inventory, marketing loss and sales.

#include "engine/engine.h"

namespace blax {

// Departments 1, 2, 3, 4 in that order. Sets the store's working values in w.
void computeDepartmentSales(MarketState& m, int store, EngineWork& w);

}  // namespace blax
