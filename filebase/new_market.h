#pragma once
// The starting position of a new market, built in memory over the records loaded for the
// area; and the check that a factor table can drive the engine at all.

#include <optional>
#include <string>

#include "records/market_state.h"
#include "records/records.h"

namespace blax {

// Overwrites, for stores 1..storeCount, the store records and both decision copies
// with the opening balance sheet and default decisions (F137..F159), and clears the six
// history records (potentials F160..F163; marketPriceLevel and marketDemandFactor stay as
// loaded); currentMarket becomes history slot 1. Store slots above storeCount are untouched.
void setUpNewMarket(MarketState& market, char areaLetter, int storeCount);

// nullopt when the table is usable; otherwise a message for the user naming the first
// factor at fault. Refused: a markup divisor F2..F5 that is zero or changes sign for some
// margin a manager can enter (0 to 99.9), i.e. Fk in [0, 99.9].
std::optional<std::string> checkFactors(const FactorTable& factors);

}  // namespace blax
