#pragma once
// The operating statement's lines as percentages of the store's sales. Changes no amount.

#include "engine/engine.h"

namespace blax {

void computeStatementPercentages(MarketState& m, int store);

}  // namespace blax
