#pragma once
// Loans, interest, the cash outlay and any emergency loan, the rest of the operating
// statement, the balance sheet and the operating ratios of one store.

#include "engine/engine.h"

namespace blax {

void computeCashAndBalanceSheet(MarketState& m, int store, EngineWork& w);

}  // namespace blax
