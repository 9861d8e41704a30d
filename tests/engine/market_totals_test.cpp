// Market totals and the history, and whole computations through the facade.
#include "engine/market_totals.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "tests/engine/fixture.h"

namespace blax {
namespace {

using test::makeMarket;
using test::r6;

// Fills one store's department sales and sets its total to their plain sum. The cent that the
// store totals step adds is left out, so the expected shares come from round figures such as 400
// of 1400.
void setSales(StoreDetailRecord& r, double d1, double d2, double d3, double d4) {
  r.deptSales[1] = r6(d1), r.deptSales[2] = r6(d2), r.deptSales[3] = r6(d3);
  r.deptSales[4] = r6(d4);
  r.totalSales = r6(d1 + d2 + d3 + d4);
}

TEST(MarketTotals, SharesPerDepartmentAndInTotal) {
  MarketState m = makeMarket(3);
  setSales(m.storeRecords[1], 100, 300, 0, 0);
  setSales(m.storeRecords[2], 300, 0, 0, 100);
  setSales(m.storeRecords[3], 400, 100, 0, 100);
  EngineWork w;
  // The arguments after the market are the store count, the period number and the area index.
  computeMarketTotals(m, 3, 4, 0, w);

  const HistoryRecord& market = m.currentMarket;
  EXPECT_EQ(market.marketTotalSales, 1400);
  // The totals step writes the departments' actual sales over potential: 100 + 300 + 400 = 800 for
  // department 1. After it, the demand step's figure is gone from these fields.
  EXPECT_EQ(market.potential[1], 800);
  EXPECT_EQ(market.potential[2], 400);
  EXPECT_EQ(market.potential[3], 0);
  EXPECT_EQ(market.potential[4], 200);
  // 100 of 800 is 12.5 percent. Department shares are percentages, while a store's marketShare is
  // a fraction of 1.
  EXPECT_EQ(m.storeRecords[1].deptMarketSharePercent[1], r6(12.5));
  EXPECT_EQ(m.storeRecords[1].deptMarketSharePercent[2], 75);
  EXPECT_EQ(m.storeRecords[3].deptMarketSharePercent[4], 50);
  for (int s = 1; s <= 3; ++s) {
    // Nobody sold in department 3: every share of it is 0.
    EXPECT_EQ(m.storeRecords[s].deptMarketSharePercent[3], 0) << s;
  }
  EXPECT_EQ(m.storeRecords[1].marketShare, Real6(400) / 1400);
  // Each share is rounded to Real6 on its own, so the three need not add up to exactly 1. The sum
  // is therefore taken in double and compared with a tolerance.
  const double sum = m.storeRecords[1].marketShare.toDouble() +
                     m.storeRecords[2].marketShare.toDouble() +
                     m.storeRecords[3].marketShare.toDouble();
  EXPECT_NEAR(sum, 1, 1e-11);
  // The history holds the share as a percentage. The expected value divides first and multiplies
  // afterwards, since an exact comparison depends on where the rounding falls.
  EXPECT_EQ(market.storeShareOfSales[3], Real6(600) / 1400 * 100);
}

// The store count passed in, not the content of the records, decides who takes part. If the filled
// slot 3 were counted, the market total would be 2004 instead of 2000 and no share would be 0.5.
TEST(MarketTotals, TwoStoresWithEqualSalesAndEmptySlots) {
  MarketState m = makeMarket(2);
  setSales(m.storeRecords[1], 100, 200, 300, 400);
  setSales(m.storeRecords[2], 400, 300, 200, 100);
  m.storeRecords[1].netProfit = -50, m.storeRecords[1].netWorth = 9000;
  m.storeRecords[2].grossMargin = 700;
  // Whatever a slot above the market's stores holds, its history columns are 0.
  setSales(m.storeRecords[3], 1, 1, 1, 1);
  m.storeRecords[3].netWorth = 5;
  EngineWork w;
  computeMarketTotals(m, 2, 1, 0, w);

  const HistoryRecord& market = m.currentMarket;
  EXPECT_EQ(m.storeRecords[1].marketShare, r6(0.5));
  EXPECT_EQ(m.storeRecords[2].marketShare, r6(0.5));
  EXPECT_EQ(market.storeShareOfSales[1], 50);
  EXPECT_EQ(market.storeSales[2], 1000);
  EXPECT_EQ(market.storeNetProfit[1], -50);
  EXPECT_EQ(market.storeNetWorth[1], 9000);
  EXPECT_EQ(market.storeGrossMargin[2], 700);
  for (int k = 3; k <= 4; ++k) {
    EXPECT_EQ(market.storeSales[k], 0) << k;
    EXPECT_EQ(market.storeNetProfit[k], 0) << k;
    EXPECT_EQ(market.storeNetWorth[k], 0) << k;
    EXPECT_EQ(market.storeGrossMargin[k], 0) << k;
    EXPECT_EQ(market.storeShareOfSales[k], 0) << k;
  }
  EXPECT_EQ(m.storeRecords[3].marketShare, 0);  // never touched
}

// Total sales, profit, worth and margin all differ from store to store, so a column filled from
// the wrong record shows up as a mismatch.
TEST(MarketTotals, EachStoresHistoryColumnsHoldItsOwnFigures) {
  MarketState m = makeMarket(4);
  for (int s = 1; s <= 4; ++s) {
    StoreDetailRecord& r = m.storeRecords[s];
    setSales(r, 100 * s, 30 * s * s, 7, 0);
    r.netProfit = r6(-25.5 * s);
    r.netWorth = r6(10000 + 111 * s);
    r.grossMargin = r6(900 - 13 * s);
  }
  EngineWork w;
  computeMarketTotals(m, 4, 2, 0, w);
  const HistoryRecord& market = m.currentMarket;
  for (int s = 1; s <= 4; ++s) {
    const StoreDetailRecord& r = m.storeRecords[s];
    EXPECT_EQ(market.storeSales[s], r.totalSales) << s;
    EXPECT_EQ(market.storeNetProfit[s], r.netProfit) << s;
    EXPECT_EQ(market.storeNetWorth[s], r.netWorth) << s;
    EXPECT_EQ(market.storeGrossMargin[s], r.grossMargin) << s;
    EXPECT_EQ(market.storeShareOfSales[s], r.marketShare * 100) << s;
  }
  // Store 2 sells 200 + 120 + 7 = 327, and the market sells 1000 + 900 + 28 = 1928.
  EXPECT_EQ(m.storeRecords[2].marketShare, Real6(327) / 1928);
  // The finished market record also goes into history slot 1: store 3's net worth there is 10000 +
  // 333.
  EXPECT_EQ(m.historyRecords[1].storeNetWorth[3], 10333);
}

TEST(MarketTotals, NoSalesAnywhereGivesZeroShares) {
  MarketState m = makeMarket(2);
  // A share left over from before must be overwritten with 0; the zero market total may neither be
  // divided by nor leave the old value standing.
  m.storeRecords[1].marketShare = r6(0.5);
  EngineWork w;
  computeMarketTotals(m, 2, 1, 0, w);
  EXPECT_EQ(m.storeRecords[1].marketShare, 0);
  EXPECT_EQ(m.storeRecords[1].deptMarketSharePercent[1], 0);
}

TEST(MarketTotals, HistoryMovesOneSlotPerComputation) {
  const int areaIndex = 2;
  MarketState m = makeMarket(2);
  for (int k = 1; k <= 6; ++k) {
    // Record numbers belong to the slots, not to the periods passing through them. With area index
    // 2 the six slots are 13 to 18.
    m.historyRecords[k].recordNumber = static_cast<std::uint8_t>(areaIndex * 6 + k);
  }
  // The totals step does not compute these three, so setting them once before the loop is enough
  // for them to reach each period's history record.
  m.currentMarket.avgMarkup[1] = 3, m.currentMarket.marketPriceLevel = 2;
  m.currentMarket.marketDemandFactor = r6(0.75);
  EngineWork w;
  // Seven periods go through six slots, so the last move must push the oldest record out.
  for (int period = 1; period <= 7; ++period) {
    setSales(m.storeRecords[1], period, 0, 0, 0);
    computeMarketTotals(m, 2, period, areaIndex, w);
    // Slot 1 equals the current market in everything but the record number, which is set to the
    // slot's own.
    EXPECT_EQ(m.historyRecords[1], [&] {
      HistoryRecord expected = m.currentMarket;
      expected.recordNumber = areaIndex * 6 + 1;
      return expected;
    }()) << period;
  }
  // Period 1 has left; slot k holds period 8 - k with record number areaIndex x 6 + k.
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(m.historyRecords[k].periodNumber, 8 - k) << k;
    EXPECT_EQ(m.historyRecords[k].recordNumber, areaIndex * 6 + k) << k;
    EXPECT_EQ(m.historyRecords[k].storeSales[1], 8 - k) << k;
  }
  EXPECT_EQ(m.currentMarket.periodNumber, 7);
  // What the demand step wrote goes into the history unchanged.
  EXPECT_EQ(m.historyRecords[6].avgMarkup[1], 3);
  EXPECT_EQ(m.historyRecords[6].marketPriceLevel, 2);
  EXPECT_EQ(m.historyRecords[6].marketDemandFactor, r6(0.75));
}

TEST(EngineComputation, EqualStoresShareTheMarketEqually) {
  // Both stores start alike and decide alike, so any difference between them would come from the
  // order in which they are computed.
  MarketState m = makeMarket(2);
  for (int s = 1; s <= 2; ++s) {
    for (int d = 1; d <= 4; ++d) m.submittedDecisions[s].goodsOrdered[d] = 10000;
  }
  runEngineComputation(m, 2, 1, 0);
  const StoreDetailRecord& a = m.storeRecords[1];
  const StoreDetailRecord& b = m.storeRecords[2];
  EXPECT_EQ(a.totalSales, b.totalSales);
  EXPECT_EQ(a.netWorth, b.netWorth);
  EXPECT_EQ(a.marketShare, r6(0.5));
  EXPECT_EQ(m.currentMarket.marketTotalSales, a.totalSales + b.totalSales);
  EXPECT_EQ(m.historyRecords[1].recordNumber, 1);
  EXPECT_EQ(m.historyRecords[1].storeNetWorth[2], b.netWorth);
  // Demand 2000 x d per department, all met from the 10000 ordered.
  for (int d = 1; d <= 4; ++d) {
    EXPECT_EQ(a.deptCostOfGoods[d], 2000 * d) << d;
    EXPECT_EQ(m.currentMarket.potential[d], a.deptSales[d] + b.deptSales[d]) << d;
  }
  // A slot above the store count passes through the whole computation without being written.
  EXPECT_EQ(m.storeRecords[3], StoreDetailRecord{});
}

TEST(EngineComputation, StoreThatSoldNothingCarriesTheCents) {
  MarketState m = makeMarket(2);
  // Factors 160 to 163 are the base of the four departments' potentials; at 0 there is no demand
  // to sell to.
  for (int k = 160; k <= 163; ++k) m.factors[k] = 0;
  m.factors[49] = r6(0.125);  // department 1 still shrinks its 4000
  runEngineComputation(m, 2, 1, 0);
  const StoreDetailRecord& r = m.storeRecords[1];
  EXPECT_EQ(r.totalSales, 0.01_r6);
  // 4000 x 0.125 = 500 is lost from department 1's stock and counted as cost, and the store totals
  // step adds its cent.
  EXPECT_EQ(r.totalCostOfGoods, Real6(500) + 0.01_r6);
  // 500.01 over sales of 0.01 is far beyond 100 percent, so only a lower bound is checked.
  EXPECT_GE(r.costOfGoodsPercent.toDouble(), 100);
  EXPECT_EQ(r.customerCount, 0);  // 0.01 x F136, truncated
  EXPECT_NEAR(r.salesPerSquareFoot.toDouble(), 0.000001, 1e-15);
  // Both stores have the same 0.01 of sales, so even this market is split in halves.
  EXPECT_EQ(r.marketShare, r6(0.5));
}

TEST(EngineComputation, StandingDecisionsApplyAgainEachPeriod) {
  MarketState m = makeMarket(2);
  DecisionRecord& dec = m.submittedDecisions[1];
  dec.staffChangeDept2 = 2, dec.staffChangeDepts134 = -1, dec.borrow = 1000;
  m.storeRecords[1].cash = 1000000;  // no emergency loan in the notes
  runEngineComputation(m, 2, 1, 0);
  // Taken between the runs, so that the second run's 1000 is checked apart from whatever the first
  // one did to the notes.
  const Real6 notesAfterOne = m.storeRecords[1].notesPayable;
  runEngineComputation(m, 2, 2, 0);
  // The decision record is not cleared by a run: 5 + 2 + 2 = 9 here, and 10 - 1 - 1 = 8 in the
  // shared pool.
  EXPECT_EQ(m.storeRecords[1].staffDept2, 9);
  EXPECT_EQ(m.storeRecords[1].staffDepts134, 8);
  EXPECT_EQ(m.storeRecords[1].notesPayable, notesAfterOne + 1000);
  EXPECT_EQ(m.historyRecords[1].periodNumber, 2);
  EXPECT_EQ(m.historyRecords[2].periodNumber, 1);
}

TEST(EngineComputation, StoresMeetOnlyThroughTheMarket) {
  // A dearer store 1 loses demand to store 2 in department 1 via the price gap, and its
  // lower share scales the next period's base demand.
  MarketState m = makeMarket(2);
  // Store 1 has index 4 and store 2 index 2, so the average is 3 and each is 1 away from it. F19
  // acts on the dearer store and F20 on the cheaper one, which gets 2000 x (1 + 1 x 0.5) = 3000.
  m.factors[19] = r6(-0.5), m.factors[20] = r6(0.5);
  m.submittedDecisions[1].marginPercent[1] = 75;
  runEngineComputation(m, 2, 1, 0);
  EXPECT_LT(m.storeRecords[1].deptCostOfGoods[1], m.storeRecords[2].deptCostOfGoods[1]);
  EXPECT_EQ(m.storeRecords[1].deptCostOfGoods[1], 1000);  // 2000 x (1 - 1 x 0.5)
  EXPECT_EQ(m.storeRecords[2].deptCostOfGoods[1], 3000);
  EXPECT_LT(m.storeRecords[1].marketShare, r6(0.5));
  const MarketState before = m;
  runEngineComputation(m, 2, 2, 0);
  // Department 2 has equal margins in both stores, so a price gap cannot explain its fall in the
  // second run.
  EXPECT_LT(m.storeRecords[1].deptCostOfGoods[2], before.storeRecords[1].deptCostOfGoods[2]);
}

}  // namespace
}  // namespace blax
