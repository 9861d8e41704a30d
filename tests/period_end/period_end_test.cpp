/*
 * Tests the computation that closes a period and the one that opens a market. The trend test works
 * on bare records: snapshot, new figures, then indicators. The fixture's tests fill a simulated
 * market with markers, run the period end, and check what changed as well as what had to stay. The
 * last test builds a new market by hand, because the opening computation must give results without
 * touching the summaries or flags. Stores count from 1 and each area owns four summary slots, so
 * store s of area number a (A = 0) is at 4a + s.
 */
#include "game/period_end.h"

#include <gtest/gtest.h>

#include "apps/blaxsim/simulation.h"
#include "filebase/new_market.h"
#include "records/fatal_error.h"
#include "tests/calibration/shipped_factors.h"

namespace blax {
namespace {

// Each of the four figures takes a different case: equal, greater, a smaller loss, and smaller.
// The snapshot must be taken before the figures change, since r refers to the live record that
// both calls read.
TEST(Trend, UpOnlyWhenTheNewFigureIsGreater) {
  MarketState m;
  TrendState t;
  StoreDetailRecord& r = m.storeRecords[2];
  r.totalSales = Real6(1000);
  r.grossMargin = Real6(300);
  r.netProfit = Real6(-50);
  r.netWorth = Real6(20000);
  takeTrendSnapshot(m, t, 2);
  EXPECT_EQ(t.trendSnapshot[2][kTrendNetProfit], Real6(-50));

  r.totalSales = Real6(1000);  // unchanged: down, not '='
  r.grossMargin = Real6(301);  // greater
  r.netProfit = Real6(-49);    // greater (a smaller loss)
  r.netWorth = Real6(19999);   // smaller
  setTrendIndicators(m, t, 2);
  EXPECT_EQ(t.trendIndicator[2][kTrendTotalSales], kTrendDown);
  EXPECT_EQ(t.trendIndicator[2][kTrendGrossMargin], kTrendUp);
  EXPECT_EQ(t.trendIndicator[2][kTrendNetProfit], kTrendUp);
  EXPECT_EQ(t.trendIndicator[2][kTrendNetWorth], kTrendDown);
  // The snapshot is kept, and other stores are not touched.
  EXPECT_EQ(t.trendSnapshot[2][kTrendGrossMargin], Real6(300));
  EXPECT_EQ(t.trendIndicator[1][kTrendGrossMargin], '\0');
}

struct PeriodEndFixture : ::testing::Test {
  // Area B with three stores; the area's fourth slot and the other areas hold markers.
  void SetUp() override {
    sim = startSimulatedMarket(testing::shippedFactors(), 3);
    // Seven areas of four slots make 28. Marking them all lets a test see a write to any slot that
    // should have been left alone.
    for (int i = 1; i <= 28; ++i) {
      sim.market.activitySummaries[i].periodsFinished = 99;
      sim.market.activitySummaries[i].lastPlayedDate.assign("991231");
    }
    sim.session.areaLetter = 'B';
    // Set so that the period end's clearing of the flags can be seen.
    for (int s = 1; s <= 3; ++s) sim.session.decisionsSubmitted[s] = true;
    sim.session.currentPeriod = 4;
  }
  SimulatedMarket sim;
};

TEST_F(PeriodEndFixture, RecordsThePeriodInTheAreasActiveSlotsOnly) {
  runPeriodEnd(sim.market, sim.session, sim.trend, "261218", " 945");
  for (int s = 1; s <= 3; ++s) {
    // Area B's slots are 5 to 8; with three stores, 5, 6 and 7 are in use.
    const ActivitySummaryRecord& slot = sim.market.activitySummaries[4 + s];
    EXPECT_EQ(slot.periodsFinished, 4);
    EXPECT_EQ(slot.netWorth, sim.market.storeRecords[s].netWorth);
    // Without this, the comparison above would also pass if both net worths were zero.
    EXPECT_FALSE(slot.netWorth.isZero());
    EXPECT_EQ(slot.lastPlayedDate.text(), "261218");
    EXPECT_EQ(slot.lastPlayedTime.text(), " 945");
    EXPECT_FALSE(sim.session.decisionsSubmitted[s]);
  }
  // The edges around the written slots: the first and last of area A, B's unused fourth, the first
  // of C, and the last of all.
  for (int i : {1, 4, 8, 9, 28}) {
    EXPECT_EQ(sim.market.activitySummaries[i].periodsFinished, 99) << "slot " << i;
    EXPECT_EQ(sim.market.activitySummaries[i].lastPlayedDate.text(), "991231") << "slot " << i;
  }
  EXPECT_EQ(sim.session.currentStore, 0);  // the selection is the caller's business
  // The newest record is at index 1, and the period end has moved the earlier one to 2.
  EXPECT_EQ(sim.market.historyRecords[1].periodNumber, 4);
  // The numbers expected here and for area G fit 6a + 1 with A = 0: B gives 7, G gives 37.
  EXPECT_EQ(sim.market.historyRecords[1].recordNumber, 7);
  EXPECT_EQ(sim.market.historyRecords[2].periodNumber, 1);  // the opening computation
}

TEST_F(PeriodEndFixture, AnAreaOutsideAToGStopsBeforeAnythingChanges) {
  // The characters just after 'G' and just before 'A', so both ends of the range are tried.
  for (const char area : {'H', '@'}) {
    sim.session.areaLetter = area;
    // A full copy, so a single field written before the throw, by either call, fails the
    // comparison.
    const MarketState before = sim.market;
    EXPECT_THROW(runPeriodEnd(sim.market, sim.session, sim.trend, "261218", " 945"), FatalError)
        << area;
    EXPECT_THROW(runInitialComputation(sim.market, sim.session), FatalError) << area;
    EXPECT_EQ(sim.market, before) << area;
  }
  sim.session.areaLetter = 'g';  // the last area, in either case
  runPeriodEnd(sim.market, sim.session, sim.trend, "261218", " 945");
  // Area G is number 6, so its third store is at 4 * 6 + 3 = 27.
  EXPECT_EQ(sim.market.activitySummaries[27].periodsFinished, 4);
  EXPECT_EQ(sim.market.activitySummaries[28].periodsFinished, 99);  // no fourth store
  EXPECT_EQ(sim.market.historyRecords[1].recordNumber, 37);
}

TEST_F(PeriodEndFixture, SetsEveryStoresIndicatorsAgainstItsSnapshot) {
  // Store 1's snapshot is far above anything it can reach, store 2's far below.
  for (int i = 1; i <= 4; ++i) {
    // Written directly instead of by takeTrendSnapshot, so the expected direction does not depend
    // on the computed results.
    sim.trend.trendSnapshot[1][i] = Real6(1000000);
    sim.trend.trendSnapshot[2][i] = Real6(-1000000);
  }
  runPeriodEnd(sim.market, sim.session, sim.trend, "261218", " 945");
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(sim.trend.trendIndicator[1][i], kTrendDown);
    EXPECT_EQ(sim.trend.trendIndicator[2][i], kTrendUp);
    // Store 3 keeps the snapshot it started with, so it may go up or down; only '=' is ruled out.
    // Store 4 does not exist and its entries stay unset.
    EXPECT_NE(sim.trend.trendIndicator[3][i], kTrendEqual);
    EXPECT_EQ(sim.trend.trendIndicator[4][i], '\0');
  }
}

TEST(InitialComputation, CompletesTheFirstHistoryRecordAndTouchesNoBookkeeping) {
  MarketState m;
  m.factors = testing::shippedFactors();
  // A marker that both the setup and the opening computation must leave in place.
  m.activitySummaries[1].periodsFinished = 42;
  SessionState session;
  session.areaLetter = 'A';
  session.storeCount = 2;
  session.currentPeriod = 1;
  session.decisionsSubmitted[1] = true;  // whatever the flags hold stays
  setUpNewMarket(m, session.areaLetter, session.storeCount);
  runInitialComputation(m, session);

  EXPECT_EQ(m.activitySummaries[1].periodsFinished, 42);
  EXPECT_TRUE(m.activitySummaries[2].netWorth.isZero());
  EXPECT_TRUE(session.decisionsSubmitted[1]);
  EXPECT_FALSE(session.decisionsSubmitted[2]);
  EXPECT_EQ(session.currentStore, 0);
  EXPECT_EQ(m.historyRecords[1].periodNumber, 1);
  // Still empty: the opening computation fills the first record without moving an older one down,
  // unlike a period end.
  EXPECT_EQ(m.historyRecords[2].periodNumber, 0);
  // Equal stores share the market equally and have results.
  EXPECT_EQ(m.storeRecords[1].totalSales, m.storeRecords[2].totalSales);
  // Guards the equality above, which two stores without sales would also meet.
  EXPECT_GT(m.storeRecords[1].totalSales, Real6(1000));
  EXPECT_EQ(m.historyRecords[1].storeSales[1], m.storeRecords[1].totalSales);
  EXPECT_TRUE(m.historyRecords[1].storeSales[3].isZero());
}

}  // namespace
}  // namespace blax
