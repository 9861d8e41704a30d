/*
 * Checks that opening a new market replaces an earlier game's figures with opening values from the
 * factor table, and that a table with an unusable divisor is refused. The set-up test fills a
 * market with non-zero leftovers, runs setUpNewMarket for three stores, and compares the records
 * with the factors held in the same MarketState. The checkFactors tests start from the shipped
 * table, change one entry and look for its name in the returned message; an empty optional means
 * the table is accepted.
 */
#include "filebase/new_market.h"

#include <gtest/gtest.h>

#include "tests/calibration/shipped_factors.h"

namespace blax {
namespace {

// "F12 " as a refusal names it; appended, because g++ 12 at -O3 reports a false -Wrestrict
// for "F" + std::string (GCC bug 105329).
std::string factorName(int k) { return std::string("F").append(std::to_string(k)).append(" "); }

// A market as loaded from an area that held an earlier game: every figure non-zero.
MarketState earlierGame() {
  MarketState m;
  m.factors = testing::shippedFactors();
  for (int s = 1; s <= 4; ++s) {
    StoreDetailRecord& r = m.storeRecords[s];
    r.submittedPeriod = 9;
    r.cash = Real6(123);
    r.emergencyLoan = Real6(77);
    r.netWorth = Real6(5);
    r.staffDept2 = 200;
    r.satisfactionDept2 = Real6(3);
    r.customerCount = 999;
    r.deptStockTurns[3] = Real6(8);
    m.submittedDecisions[s].borrow = Real6(1000);
    m.workingDecisions[s].staffChangeDept2 = 7;
  }
  for (int k = 1; k <= 6; ++k) {
    HistoryRecord& h = m.historyRecords[k];
    h.periodNumber = 12;
    h.marketTotalSales = Real6(50000);
    h.avgMarkup[2] = Real6(61);
    // These two vary with k, so a value moved from one history record to another would show up
    // later.
    h.marketPriceLevel = Real6(40 + k);
    h.marketDemandFactor = Real6(2 + k);
    h.storeNetWorth[4] = Real6(31000);
  }
  return m;
}

TEST(SetUpNewMarket, EveryActiveStoreStartsFromTheSameOpeningPosition) {
  MarketState m = earlierGame();
  // Copied before the call: with a store count of 3, store 4 is inactive and must keep its old
  // figures.
  const StoreDetailRecord untouched = m.storeRecords[4];
  const DecisionRecord untouchedDecisions = m.workingDecisions[4];
  setUpNewMarket(m, 'C', 3);
  const FactorTable& f = m.factors;

  for (int s = 1; s <= 3; ++s) {
    const StoreDetailRecord& r = m.storeRecords[s];
    // Records are numbered across areas, four stores to each: area C is third, so its stores 1 to
    // 3 get 9 to 11.
    EXPECT_EQ(r.recordNumber, 8 + s);
    EXPECT_EQ(r.areaLetter, 'C');
    EXPECT_EQ(r.storeNumber, s);
    EXPECT_EQ(r.submittedPeriod, 0);
    EXPECT_EQ(r.cash, f[137]);
    EXPECT_EQ(r.fixturesEquipment, f[138]);
    EXPECT_EQ(r.notesPayable, f[139]);
    EXPECT_EQ(r.fixedLiabilities, f[140]);
    EXPECT_EQ(r.staffDepts134, 32);
    EXPECT_EQ(r.staffDept2, 5);
    EXPECT_EQ(r.satisfactionDepts134, Real6(1));
    // Divided in Real6, not double, so the expected third carries the same rounding and can be
    // compared exactly.
    EXPECT_EQ(r.marketShare, Real6(1) / Real6(3));
    EXPECT_EQ(r.totalSales, ((f[145] + f[146]) + f[147]) + f[148]);
    EXPECT_EQ(r.advertisingCost, f[149]);
    for (int d = 1; d <= 4; ++d) {
      // The departments take consecutive factors: F141 to F144 for inventory, F145 to F148 for
      // sales.
      EXPECT_EQ(r.inventory[d], f[140 + d]) << d;
      EXPECT_EQ(r.deptSales[d], f[144 + d]) << d;
    }
    EXPECT_TRUE(r.satisfactionDept2.isZero());
    // Figures the table does not list start at 0, whatever the earlier game left.
    EXPECT_TRUE(r.emergencyLoan.isZero());
    EXPECT_TRUE(r.netWorth.isZero());
    EXPECT_TRUE(r.deptStockTurns[3].isZero());
    EXPECT_EQ(r.customerCount, 0);
    // Apart from their position, all stores are the same.
    StoreDetailRecord a = r, b = m.storeRecords[1];
    a.recordNumber = b.recordNumber;
    a.storeNumber = b.storeNumber;
    EXPECT_EQ(a, b);

    const DecisionRecord& d = m.submittedDecisions[s];
    EXPECT_EQ(d.storeNumber, s);
    EXPECT_EQ(d.areaLetter, ' ');
    EXPECT_EQ(d.recordNumber, 0);
    EXPECT_EQ(d.saleItems[1], 1);
    EXPECT_EQ(d.saleItems[2], 1);
    EXPECT_EQ(d.saleItems[3], 2);
    EXPECT_EQ(d.saleItems[4], 1);
    for (int dept = 1; dept <= 4; ++dept) {
      EXPECT_EQ(d.marginPercent[dept], f[149 + dept]);
      EXPECT_EQ(d.goodsOrdered[dept], f[153 + dept]);
    }
    EXPECT_EQ(d.advertising, f[158]);
    EXPECT_EQ(d.promotionsPercent, f[159]);
    EXPECT_TRUE(d.borrow.isZero());
    // The earlier game left different values in the two decision sets, so both must be overwritten
    // to match.
    EXPECT_EQ(m.workingDecisions[s], d);
  }
  EXPECT_EQ(m.storeRecords[4], untouched);
  EXPECT_EQ(m.workingDecisions[4], untouchedDecisions);

  for (int k = 1; k <= 6; ++k) {
    const HistoryRecord& h = m.historyRecords[k];
    // Six history records to an area, so area C's run from 13 to 18.
    EXPECT_EQ(h.recordNumber, 12 + k);
    EXPECT_EQ(h.areaLetter, 'C');
    EXPECT_EQ(h.periodNumber, 0);
    EXPECT_TRUE(h.marketTotalSales.isZero());
    EXPECT_TRUE(h.avgMarkup[2].isZero());
    EXPECT_TRUE(h.storeNetWorth[4].isZero());
    EXPECT_EQ(h.potential[1], f[160]);
    EXPECT_EQ(h.potential[4], f[163]);
    // These two stay as loaded.
    EXPECT_EQ(h.marketPriceLevel, Real6(40 + k));
    EXPECT_EQ(h.marketDemandFactor, Real6(2 + k));
  }
  EXPECT_EQ(m.currentMarket, m.historyRecords[1]);
}

TEST(CheckFactors, RefusesAMarkupDivisorThatAnEnterableMarginCanReach) {
  struct Case {
    int factor;
    double value;
    bool refused;
  };
  // The refused values run from 0 to 99.9 inclusive; 99.95, just above, and -0.5, just below, are
  // accepted.
  const Case cases[] = {
      {2, 0.0, true},    {3, 50.0, true},  {4, 99.9, true}, {5, 99.95, false},
      {2, 100.0, false}, {3, -0.5, false}, {5, 1e6, false}, {4, 0.001, true},
  };
  for (const Case& c : cases) {
    FactorTable f = testing::shippedFactors();
    // The unchanged table must pass first, so that a refusal can only come from the one factor
    // changed below.
    ASSERT_FALSE(checkFactors(f).has_value());
    f[c.factor] = Real6::fromDouble(c.value);
    const auto message = checkFactors(f);
    EXPECT_EQ(message.has_value(), c.refused) << "F" << c.factor << " = " << c.value;
    if (message) {
      EXPECT_NE(message->find(factorName(c.factor)), std::string::npos) << *message;
    }
  }
}

TEST(CheckFactors, RefusesAZeroFixedDivisor) {
  for (int k : {52, 64, 75, 90, 102}) {
    FactorTable f = testing::shippedFactors();
    f[k] = Real6();
    const auto message = checkFactors(f);
    ASSERT_TRUE(message.has_value()) << "F" << k;
    // The trailing space in the name matters: without it, a search for F5 would also match F52.
    EXPECT_NE(message->find(factorName(k)), std::string::npos) << *message;
  }
}

}  // namespace
}  // namespace blax
