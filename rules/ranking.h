#pragma once
// The final standing of a market's stores by net worth.

#include "records/market_state.h"
#include "records/one_based.h"
#include "records/real6.h"

namespace blax {

struct Ranking {
  OneBased<Real6, 4> rankNetWorth{};  // by rank 1..storeCount
  OneBased<int, 4> rankOrder{};       // store number at each rank
  int winnerStore = 1;
};

// Highest net worth first; equal net worth keeps the lower store number ahead, so a tie is
// won by the lower store number.
Ranking rankStores(const MarketState& market, int storeCount);

}  // namespace blax
