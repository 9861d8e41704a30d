#pragma once
// Markets for the tests of the working values and the forecast: the neutral engine fixture
// with one factor moved, and played markets with the shipped factors and decisions drawn
// from the decision form's ranges.

#include <cstdint>
#include <random>
#include <vector>

#include "records/market_state.h"
#include "records/records.h"

namespace blax::testing {

// Decisions a manager could type, mostly near the shipped defaults and now and then far
// from them, so that stock-outs, markdowns, overtime and emergency loans all occur.
inline void drawDecisions(DecisionRecord& dec, std::mt19937& rng) {
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const bool wild = uniform(0, 4) == 0;
  const int defaultOrder[] = {3950, 2180, 2960, 2800};
  for (int d = 1; d <= 4; ++d) {
    dec.marginPercent[d] = wild ? Real6(uniform(0, 999)) / 10 : Real6(uniform(300, 480)) / 10;
    dec.goodsOrdered[d] =
        wild ? uniform(0, 20000)
             : uniform(defaultOrder[d - 1] * 6 / 10, defaultOrder[d - 1] * 14 / 10);
    dec.saleItems[d] = static_cast<std::uint8_t>(uniform(0, 9));
  }
  dec.advertising = wild ? uniform(0, 9000) : uniform(0, 1500);
  dec.promotionsPercent = Real6(uniform(0, wild ? 999 : 60)) / 10;
  dec.staffChangeDept2 = static_cast<std::int16_t>(uniform(-1, 1));
  dec.staffChangeDepts134 = static_cast<std::int16_t>(uniform(-3, 3));
  dec.borrow = uniform(0, 5) == 0 ? uniform(0, 20000) : 0;
  dec.repayLoan = uniform(0, 5) == 0 ? uniform(0, 5000) : 0;
}

// The records the filebase keeps of a market, byte for byte: what "to the last bit" means.
inline std::vector<std::uint8_t> marketBytes(const MarketState& m) {
  std::vector<std::uint8_t> bytes;
  auto add = [&](const auto& record) {
    const auto b = record.encode();
    bytes.insert(bytes.end(), b.begin(), b.end());
  };
  for (const StoreDetailRecord& r : m.storeRecords) add(r);
  for (const DecisionRecord& r : m.submittedDecisions) add(r);
  for (const DecisionRecord& r : m.workingDecisions) add(r);
  for (const HistoryRecord& r : m.historyRecords) add(r);
  add(m.currentMarket);
  for (const ActivitySummaryRecord& r : m.activitySummaries) add(r);
  return bytes;
}

}  // namespace blax::testing
