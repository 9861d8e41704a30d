#pragma once
// The store's totals of sales, cost of goods, inventory and gross margin.

#include "engine/engine.h"

namespace blax {

void computeStoreTotals(MarketState& m, int store);

}  // namespace blax
