// Whole markets on the shipped factor table: default play stays on the histograms' scales,
// and no single lever, pushed to a corner, wins the game.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/simulated_market.h"
#include "tests/calibration/shipped_factors.h"

namespace blax {
namespace {

const FactorTable& table() {
  static const FactorTable f = testing::shippedFactors();
  return f;
}

// Sets store 1's decisions before period end p (1-based); the other stores keep the
// defaults.
using Lever = std::function<void(int p, DecisionRecord&)>;

// The opening computation and `periods` period ends; returns store 1's record after each.
std::vector<StoreDetailRecord> play(int stores, int periods, const Lever& lever = {}) {
  SimulatedMarket sim = startSimulatedMarket(table(), stores);
  std::vector<StoreDetailRecord> out{sim.market.storeRecords[1]};
  for (int p = 1; p <= periods; ++p) {
    if (lever) lever(p, sim.market.workingDecisions[1]);
    playPeriod(sim);
    out.push_back(sim.market.storeRecords[1]);
  }
  return out;
}

double finalNetWorth(int stores, const Lever& lever) {
  return play(stores, 12, lever).back().netWorth.toDouble();
}

TEST(DefaultPlay, StaysOnTheHistogramScalesWithoutEmergencyLoans) {
  for (int stores = 2; stores <= 4; ++stores) {
    SimulatedMarket sim = startSimulatedMarket(table(), stores);
    double stockOuts = 0;
    int markdowns = 0;
    for (int p = 0; p <= 12; ++p) {
      if (p > 0) playPeriod(sim);
      for (int s = 1; s <= stores; ++s) {
        const StoreDetailRecord& r = sim.market.storeRecords[s];
        const std::string where =
            std::to_string(stores) + " stores, computation " + std::to_string(p);
        EXPECT_GE(r.totalSales.toDouble(), 10000) << where;
        EXPECT_LE(r.totalSales.toDouble(), 90000) << where;
        EXPECT_GE(r.grossMargin.toDouble(), 2000) << where;
        EXPECT_LE(r.grossMargin.toDouble(), 10000) << where;
        EXPECT_GE(r.netProfit.toDouble(), -700) << where;
        EXPECT_LE(r.netProfit.toDouble(), 700) << where;
        EXPECT_GE(r.netWorth.toDouble(), 10000) << where;
        EXPECT_LE(r.netWorth.toDouble(), 90000) << where;
        EXPECT_TRUE(r.emergencyLoan.isZero()) << where;
        EXPECT_EQ(r.satisfactionDepts134, Real6(1)) << where;
        // Small: a few per cent of the cost of goods at most.
        const double cost = r.totalCostOfGoods.toDouble();
        EXPECT_LE(r.totalStockOuts.toDouble(), 0.02 * cost) << where;
        EXPECT_LE(r.totalMarketingLoss.toDouble(), 0.05 * cost) << where;
        stockOuts += r.totalStockOuts.toDouble();
        // A closing inventory above its department's threshold was marked down.
        const int threshold[] = {0, 50, 73, 88, 100};
        for (int d = 1; d <= 4; ++d) {
          if (r.inventory[d] > table()[threshold[d]]) ++markdowns;
        }
      }
    }
    EXPECT_GT(stockOuts, 0) << stores << " stores";
    EXPECT_GT(markdowns, 0) << stores << " stores";
  }
}

TEST(DefaultPlay, TheTypedMarginIsTheGrossMarginOnWhatWasSold) {
  SimulatedMarket sim = startSimulatedMarket(table(), 2);
  for (int s = 1; s <= 2; ++s) {
    DecisionRecord& d = sim.market.workingDecisions[s];
    for (int dept = 1; dept <= 4; ++dept) d.saleItems[dept] = 0;
    d.marginPercent[1] = Real6(25);
    d.marginPercent[3] = Real6::fromDouble(47.5);
  }
  playPeriod(sim);
  const StoreDetailRecord& r = sim.market.storeRecords[1];
  for (int dept = 1; dept <= 4; ++dept) {
    const double margin = sim.market.submittedDecisions[1].marginPercent[dept].toDouble();
    const double soldAtCost =
        r.deptCostOfGoods[dept].toDouble() - r.deptMarketingLoss[dept].toDouble();
    EXPECT_NEAR(r.deptSales[dept].toDouble(), soldAtCost * 100 / (100 - margin), 1e-6)
        << "department " << dept;
    EXPECT_NEAR(r.deptGrossMargin[dept].toDouble(),
                r.deptSales[dept].toDouble() * margin / 100 - r.deptMarketingLoss[dept].toDouble(),
                1e-6)
        << "department " << dept;
  }
}

TEST(LongGame, FixturesLastAndCustomersFitSixteenBits) {
  const auto run = play(4, 26);
  for (const auto& r : run) EXPECT_GT(r.fixturesEquipment.toDouble(), 0);
  // The top of the sales scale, and well beyond it, counts customers within 16 bits.
  EXPECT_LT(Real6(90000) * table()[136], Real6(32767));
  EXPECT_LT(Real6(400000) * table()[136], Real6(32767));
  EXPECT_GT(run.back().customerCount, 0);
}

struct LeverRange {
  std::string name;
  std::vector<double> values;  // the whole field range, first and last are its limits
  std::function<void(int p, DecisionRecord&, double)> set;
};

std::vector<double> linear(double lo, double hi, double step) {
  std::vector<double> v;
  for (double x = lo; x < hi - 1e-9; x += step) v.push_back(x);
  v.push_back(hi);
  return v;
}
// 0, then geometric steps of 12 % up to the limit.
std::vector<double> geometric(double hi) {
  std::vector<double> v{0};
  for (double x = 10; x < hi; x *= 1.12) v.push_back(std::round(x));
  v.push_back(hi);
  return v;
}

std::vector<LeverRange> leverRanges() {
  std::vector<LeverRange> levers;
  for (int d = 1; d <= 4; ++d) {
    levers.push_back(
        {"margin of department " + std::to_string(d), linear(0, 99.9, 0.5),
         [d](int, DecisionRecord& r, double v) { r.marginPercent[d] = Real6::fromDouble(v); }});
    levers.push_back(
        {"goods ordered by department " + std::to_string(d), geometric(999999),
         [d](int, DecisionRecord& r, double v) { r.goodsOrdered[d] = Real6::fromDouble(v); }});
    levers.push_back(
        {"sale items of department " + std::to_string(d), linear(0, 9, 1),
         [d](int, DecisionRecord& r, double v) { r.saleItems[d] = static_cast<std::uint8_t>(v); }});
  }
  levers.push_back({"advertising", geometric(999999), [](int, DecisionRecord& r, double v) {
                      r.advertising = Real6::fromDouble(v);
                    }});
  levers.push_back({"promotions", linear(0, 99.9, 0.25), [](int, DecisionRecord& r, double v) {
                      r.promotionsPercent = Real6::fromDouble(v);
                    }});
  // Staff levels: the change is made once, in the first period, and then left at 0.
  levers.push_back(
      {"staff of departments 1, 3, 4", linear(1, 254, 1), [](int p, DecisionRecord& r, double v) {
         r.staffChangeDepts134 = static_cast<std::int16_t>(p == 1 ? v - 32 : 0);
       }});
  levers.push_back(
      {"staff of department 2", linear(1, 254, 1), [](int p, DecisionRecord& r, double v) {
         r.staffChangeDept2 = static_cast<std::int16_t>(p == 1 ? v - 5 : 0);
       }});
  return levers;
}

TEST(NoCornerWins, EveryLeverIsBestInsideItsRangeAndGainsAtMostHalf) {
  for (int stores : {2, 3, 4}) {
    const double base = finalNetWorth(stores, {});
    for (const LeverRange& lever : leverRanges()) {
      std::vector<double> worth;
      for (double v : lever.values) {
        worth.push_back(
            finalNetWorth(stores, [&](int p, DecisionRecord& r) { lever.set(p, r, v); }));
      }
      const auto best = std::max_element(worth.begin(), worth.end());
      const std::string where = lever.name + ", " + std::to_string(stores) + " stores";
      EXPECT_LT(worth.front(), *best) << where << ": the lower limit wins";
      EXPECT_LT(worth.back(), *best) << where << ": the upper limit wins";
      EXPECT_LE(*best, 1.5 * base) << where << " at " << lever.values[best - worth.begin()];
    }
  }
}

TEST(Levers, EachExtremeShowsItsCause) {
  // Far too much stock: marketing loss; far too little: stock-outs.
  const auto over = play(2, 3, [](int, DecisionRecord& r) { r.goodsOrdered[1] = Real6(40000); });
  EXPECT_GT(over.back().deptMarketingLoss[1].toDouble(), 5000);
  const auto under = play(2, 3, [](int, DecisionRecord& r) { r.goodsOrdered[1] = Real6(500); });
  EXPECT_GT(under.back().deptStockOuts[1].toDouble(), 2000);

  // Under-staffing: overtime and, in the next period, lower satisfaction and demand.
  const auto normal = play(2, 3);
  const auto thin = play(2, 3, [](int p, DecisionRecord& r) {
    r.staffChangeDepts134 = static_cast<std::int16_t>(p == 1 ? -16 : 0);
    r.staffChangeDept2 = static_cast<std::int16_t>(p == 1 ? -3 : 0);
  });
  EXPECT_GT(thin[1].overtimeDepts134.toDouble(), 0);
  EXPECT_GT(thin[1].overtimeDept2.toDouble(), 0);
  EXPECT_LT(thin[1].satisfactionDepts134, Real6(1));
  EXPECT_LT(thin[1].satisfactionDept2, Real6(1));
  EXPECT_LT(thin[2].totalSales, normal[2].totalSales);

  // Running out of cash: an emergency loan, charged at F134 and added to the notes.
  const auto broke = play(2, 1, [](int, DecisionRecord& r) { r.goodsOrdered[2] = Real6(60000); });
  const StoreDetailRecord& before = broke[0];
  const StoreDetailRecord& after = broke[1];
  const double loan = after.emergencyLoan.toDouble();
  EXPECT_GT(loan, 1000);
  EXPECT_EQ(after.cash, Real6());
  EXPECT_NEAR(after.notesPayable.toDouble(),
              before.notesPayable.toDouble() + loan * (1 + table()[134].toDouble()), 1e-3);
  EXPECT_GT(after.interestPaid.toDouble(), loan * table()[134].toDouble());
}

}  // namespace
}  // namespace blax
