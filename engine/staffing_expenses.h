#pragma once
// Staff changes, hours, regular and overtime pay of both staff pools, the satisfaction of
// departments 1, 3 and 4, and the volume-dependent expense and income lines.

#include "engine/engine.h"

namespace blax {

void computeStaffingAndExpenses(MarketState& m, int store);

}  // namespace blax
