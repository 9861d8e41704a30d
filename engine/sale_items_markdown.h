#pragma once
// The markdown that a department's sale items cost its gross margin and its sales.

#include "engine/engine.h"

namespace blax {

void applySaleItemsMarkdown(MarketState& m, int store, int dept);

}  // namespace blax
