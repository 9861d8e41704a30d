// Whole computations on random decisions from the decision form's ranges: what must hold
// whatever the managers type.
#include <gtest/gtest.h>

#include <random>

#include "engine/engine.h"
#include "tests/engine/fixture.h"

namespace blax {
namespace {

using test::makeMarket;
using test::r6;

// Overwrites each decision field set here for stores 1..storeCount and leaves storeNumber alone.
// All draws come from the one generator, so adding, removing or reordering a draw changes every
// later market of the same seed.
void randomDecisions(MarketState& m, int storeCount, std::mt19937& rng) {
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int s = 1; s <= storeCount; ++s) {
    DecisionRecord& dec = m.submittedDecisions[s];
    for (int d = 1; d <= 4; ++d) {
      // Tenths from 0.0 to 99.9: the margin stays below 100, where the markup index 100 / (100 -
      // margin) would divide by zero. At 99.9 the index is 1000.
      dec.marginPercent[d] = Real6(uniform(0, 999)) / 10;
      dec.goodsOrdered[d] = uniform(0, 20000);
      dec.saleItems[d] = static_cast<std::uint8_t>(uniform(0, 9));
    }
    dec.advertising = uniform(0, 5000);
    dec.promotionsPercent = Real6(uniform(0, 999)) / 10;
    // Wide enough to overshoot the staff limits both ways: from the fixture's 5, a change of -99
    // gives -94 and 999 gives 1004.
    dec.staffChangeDept2 = static_cast<std::int16_t>(uniform(-99, 999));
    dec.staffChangeDepts134 = static_cast<std::int16_t>(uniform(-99, 999));
    // One store in four borrows on average; the amount is drawn only then, so the number of draws
    // varies.
    dec.borrow = uniform(0, 3) == 0 ? uniform(0, 20000) : 0;
    dec.repayLoan = uniform(0, 3) == 0 ? uniform(0, 5000) : 0;
  }
}

TEST(EngineProperties, TwelvePeriodsOfRandomDecisions) {
  const unsigned seed = 20261218;
  std::mt19937 rng(seed);
  for (int run = 0; run < 40; ++run) {
    const int storeCount = 2 + run % 3;
    MarketState m = makeMarket(storeCount);
    // Some shrinkage, markdown and sale-item charges, so that every stock branch is met.
    for (int base : {49, 72, 87, 99}) {
      // For base 49 this sets F49, F50 and F51, replacing the fixture's neutral 0, 1e9 and 0.
      m.factors[base] = r6(0.03125), m.factors[base + 1] = 2000, m.factors[base + 2] = r6(0.25);
    }
    m.factors[103] = m.factors[105] = m.factors[108] = r6(0.015625);
    for (int period = 1; period <= 12; ++period) {
      randomDecisions(m, storeCount, rng);
      // Copied after the decisions are drawn and before the computation changes m in place, so
      // that the second run starts from the same state.
      const MarketState before = m;
      runEngineComputation(m, storeCount, period, 3);
      MarketState again = before;
      runEngineComputation(again, storeCount, period, 3);
      // Stops the test at the first mismatch, since later periods build on m.
      ASSERT_EQ(m, again) << "seed " << seed << " run " << run << " period " << period;

      double shareSum = 0;
      for (int s = 1; s <= storeCount; ++s) {
        const StoreDetailRecord& r = m.storeRecords[s];
        const auto where = ::testing::Message() << "seed " << seed << " run " << run << " period "
                                                << period << " store " << s;
        EXPECT_GE(r.cash.toDouble(), 0) << where;
        EXPECT_GE(r.staffDept2, 1) << where;
        EXPECT_LE(r.staffDept2, 254) << where;
        EXPECT_GE(r.staffDepts134, 1) << where;
        EXPECT_LE(r.staffDepts134, 254) << where;
        EXPECT_GT(r.totalSales.toDouble(), 0) << where;
        for (int d = 1; d <= 4; ++d) {
          EXPECT_GE(r.deptMarkupGap[d].toDouble(), 0) << where << " dept " << d;
          EXPECT_GE(r.inventory[d].toDouble(), 0) << where << " dept " << d;
          EXPECT_GE(r.deptStockOuts[d].toDouble(), 0) << where << " dept " << d;
          EXPECT_GE(r.deptSales[d].toDouble(), 0) << where << " dept " << d;
        }
        shareSum += r.marketShare.toDouble();
      }
      // Shares such as 1/3 are rounded in Real6, so their sum may miss 1 slightly.
      EXPECT_NEAR(shareSum, 1, 1e-10) << "run " << run << " period " << period;
      EXPECT_EQ(m.historyRecords[1].periodNumber, period);
      // The first 3 is the last argument passed to runEngineComputation above; change them
      // together. The result is 19 in every period.
      EXPECT_EQ(m.historyRecords[1].recordNumber, 3 * 6 + 1);
    }
  }
}

}  // namespace
}  // namespace blax
