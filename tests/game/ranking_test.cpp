#include "rules/ranking.h"

#include <gtest/gtest.h>

#include <vector>

namespace blax {
namespace {

Ranking rank(const std::vector<double>& worths) {
  MarketState m;
  for (std::size_t s = 1; s <= worths.size(); ++s) {
    m.storeRecords[s].netWorth = Real6::fromDouble(worths[s - 1]);
  }
  return rankStores(m, static_cast<int>(worths.size()));
}

TEST(RankStores, ByNetWorthTiesToTheLowerStoreNumber) {
  struct Case {
    std::vector<double> worths;
    std::vector<int> order;
  };
  const Case cases[] = {
      {{100, 200}, {2, 1}},
      {{500, 500}, {1, 2}},       // a tie: the lower store number wins and
                                  // is listed first
      {{-50, 10, 0}, {2, 3, 1}},  // a loss ranks below zero and below any profit
      {{1, 2, 3, 4}, {4, 3, 2, 1}},
      {{7, 9, 7, 9}, {2, 4, 1, 3}},
      {{-1, -3, -2, 5}, {4, 1, 3, 2}},
  };
  for (const Case& c : cases) {
    const Ranking r = rank(c.worths);
    for (std::size_t i = 1; i <= c.order.size(); ++i) {
      EXPECT_EQ(r.rankOrder[i], c.order[i - 1]) << "rank " << i;
      EXPECT_EQ(r.rankNetWorth[i], Real6::fromDouble(c.worths[c.order[i - 1] - 1]));
    }
    EXPECT_EQ(r.winnerStore, c.order[0]);
  }
}

TEST(RankStores, StoresAboveTheCountTakeNoPart) {
  MarketState m;
  m.storeRecords[1].netWorth = Real6(10);
  m.storeRecords[2].netWorth = Real6(20);
  m.storeRecords[3].netWorth = Real6(99999);  // left over from an earlier, larger market
  const Ranking r = rankStores(m, 2);
  EXPECT_EQ(r.winnerStore, 2);
  EXPECT_EQ(r.rankOrder[2], 1);
}

}  // namespace
}  // namespace blax
