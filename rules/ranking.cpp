#include "rules/ranking.h"

#include <utility>

// Last: no I/O in this file.
#include "records/no_io.h"

namespace blax {

Ranking rankStores(const MarketState& market, int storeCount) {
  Ranking r;
  for (int i = 1; i <= 4; ++i) {
    r.rankOrder[i] = i;
    if (i <= storeCount) r.rankNetWorth[i] = market.storeRecords[i].netWorth;
  }
  // Bubble sort that only swaps on a strict difference, so that ties stay in store order.
  int limit = storeCount;
  while (limit > 1) {
    int lastSwap = 0;
    for (int i = 1; i < limit; ++i) {
      if (r.rankNetWorth[i] < r.rankNetWorth[i + 1]) {
        std::swap(r.rankNetWorth[i], r.rankNetWorth[i + 1]);
        std::swap(r.rankOrder[i], r.rankOrder[i + 1]);
        lastSwap = i;
      }
    }
    limit = lastSwap;
  }
  r.winnerStore = r.rankOrder[1];
  return r;
}

}  // namespace blax
