/*
 * Ages the stored market history by one period, in place.
 */
#include "records/market_state.h"

#include <cstdint>

// Last: no I/O in this file.
#include "records/no_io.h"

namespace blax {

void shiftHistory(MarketState& market, int areaIndex) {
  auto& slots = market.historyRecords;
  // Runs from slot 5 down, so each record is copied before being overwritten.
  for (std::size_t k = slots.size() - 1; k >= 1; --k) {
    slots[k + 1] = slots[k];
    slots[k + 1].recordNumber = static_cast<std::uint8_t>(slots[k].recordNumber + 1);
  }
  slots[1] = market.currentMarket;
  // Area index 2 gives 13.
  slots[1].recordNumber = static_cast<std::uint8_t>(areaIndex * 6 + 1);
}

}  // namespace blax
