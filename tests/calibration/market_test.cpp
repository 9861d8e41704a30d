// Whole markets on the shipped factor table: default play and every moderate mistake stay on
// the histograms' scales, no single lever pushed to a corner wins the game, skill pays but
// not absurdly, and whatever one store decides, every store's records stay possible and a
// store that gets dearer costs its rivals nothing to speak of.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "rules/computer_manager.h"
#include "rules/simulated_market.h"
#include "tests/calibration/shipped_factors.h"

namespace blax {
namespace {

const FactorTable& table() {
  static const FactorTable f = testing::shippedFactors();
  return f;
}

// What a store may suffer from another's decisions: stock-outs up to a few times its
// normal demand; when the other gets dearer, hardly any loss of sales, profit or net worth.
constexpr double kStockOutLimit = 5;
constexpr double kRivalLoss = 0.01;  // of sales, and of net worth
constexpr double kRivalProfitLoss = 25;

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

// Every store's record after the opening computation and after each period end, with the
// decisions each period end computed.
struct MarketRun {
  std::vector<OneBased<StoreDetailRecord, 4>> records;
  std::vector<OneBased<DecisionRecord, 4>> decisions;
};

MarketRun playMarket(int stores, int periods, const Lever& lever = {}) {
  SimulatedMarket sim = startSimulatedMarket(table(), stores);
  MarketRun run{{sim.market.storeRecords}, {sim.market.submittedDecisions}};
  for (int p = 1; p <= periods; ++p) {
    if (lever) lever(p, sim.market.workingDecisions[1]);
    playPeriod(sim);
    run.records.push_back(sim.market.storeRecords);
    run.decisions.push_back(sim.market.submittedDecisions);
  }
  return run;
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

// Each margin raised above its default, one department at a time and all four together.
std::vector<LeverRange> dearerMargins() {
  std::vector<LeverRange> levers;
  for (int d = 1; d <= 4; ++d) {
    levers.push_back(
        {"margin of department " + std::to_string(d),
         linear(table()[149 + d].toDouble() + 0.5, 99.9, 0.5),
         [d](int, DecisionRecord& r, double v) { r.marginPercent[d] = Real6::fromDouble(v); }});
  }
  levers.push_back(
      {"all four margins raised by", linear(0.5, 62, 0.5), [](int, DecisionRecord& r, double v) {
         for (int d = 1; d <= 4; ++d) {
           r.marginPercent[d] = Real6::fromDouble(std::min(99.9, table()[149 + d].toDouble() + v));
         }
       }});
  return levers;
}

TEST(RecordsStayPossible, WhateverOneStoreDecides) {
  for (int stores : {2, 3, 4}) {
    // A department's demand in default play, the yardstick for stock-outs.
    const MarketRun normal = playMarket(stores, 12);
    OneBased<double, 4> demand{};
    for (const auto& records : normal.records)
      for (int d = 1; d <= 4; ++d) {
        demand[d] = std::max(demand[d], records[1].deptCostOfGoods[d].toDouble() +
                                            records[1].deptStockOuts[d].toDouble());
      }
    for (const LeverRange& lever : leverRanges()) {
      for (double v : lever.values) {
        const MarketRun run =
            playMarket(stores, 12, [&](int p, DecisionRecord& r) { lever.set(p, r, v); });
        for (std::size_t k = 1; k < run.records.size(); ++k) {
          for (int s = 1; s <= stores; ++s) {
            const StoreDetailRecord& r = run.records[k][s];
            for (int d = 1; d <= 4; ++d) {
              const double had = run.decisions[k][s].goodsOrdered[d].toDouble() +
                                 run.records[k - 1][s].inventory[d].toDouble();
              const bool possible = r.goodsAvailable[d] >= Real6() && r.inventory[d] >= Real6() &&
                                    r.deptSales[d] >= Real6() &&
                                    r.deptMarketingLoss[d].toDouble() <= had &&
                                    r.deptStockOuts[d].toDouble() <= kStockOutLimit * demand[d];
              if (!possible) {
                ADD_FAILURE() << lever.name << " = " << v << ", " << stores << " stores, period "
                              << k << ": store " << s << ", department " << d
                              << ": goods available " << r.goodsAvailable[d].toDouble()
                              << ", inventory " << r.inventory[d].toDouble() << ", sales "
                              << r.deptSales[d].toDouble() << ", marketing loss "
                              << r.deptMarketingLoss[d].toDouble() << " of " << had
                              << ", stock-outs " << r.deptStockOuts[d].toDouble();
                return;
              }
            }
          }
        }
      }
    }
  }
}

TEST(Rivals, AStoreGettingDearerCostsTheOthersNothingToSpeakOf) {
  for (int stores : {2, 3, 4}) {
    const MarketRun normal = playMarket(stores, 12);
    for (const LeverRange& lever : dearerMargins()) {
      for (double v : lever.values) {
        const MarketRun run =
            playMarket(stores, 12, [&](int p, DecisionRecord& r) { lever.set(p, r, v); });
        for (std::size_t k = 1; k < run.records.size(); ++k) {
          for (int s = 2; s <= stores; ++s) {
            const StoreDetailRecord& r = run.records[k][s];
            const StoreDetailRecord& n = normal.records[k][s];
            const std::string where = lever.name + " " + std::to_string(v) + ", " +
                                      std::to_string(stores) + " stores, period " +
                                      std::to_string(k) + ", store " + std::to_string(s);
            EXPECT_GE(r.totalSales.toDouble(), (1 - kRivalLoss) * n.totalSales.toDouble()) << where;
            EXPECT_GE(r.netProfit.toDouble(), n.netProfit.toDouble() - kRivalProfitLoss) << where;
            EXPECT_GE(r.netWorth.toDouble(), (1 - kRivalLoss) * n.netWorth.toDouble()) << where;
            if (::testing::Test::HasFailure()) return;
          }
        }
      }
    }
  }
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

// One moderate step away from default play, held for the whole game.
struct Step {
  std::string name;
  Lever lever;
  // Cutting or raising every margin by ten points moves profits off their chart: with the
  // same goods ordered, ten points less on everything sold costs about a seventh of the
  // sales, and ten points more loses too many customers in a market of four (and sends them
  // to its rivals in a market of two). With those two steps every bar still stands inside
  // its chart and every store stays solvent.
  bool profitOnChart = true;
};

std::vector<Step> moderateSteps() {
  std::vector<Step> steps;
  const auto margin = [](int d, int delta) {
    return [d, delta](int, DecisionRecord& r) {
      r.marginPercent[d] = table()[149 + d] + Real6(delta);
    };
  };
  for (int delta : {-10, 10}) {
    const std::string by = (delta > 0 ? " + " : " - ") + std::string("10 points");
    for (int d = 1; d <= 4; ++d)
      steps.push_back({"margin of department " + std::to_string(d) + by, margin(d, delta)});
    steps.push_back({"all four margins" + by,
                     [=](int p, DecisionRecord& r) {
                       for (int d = 1; d <= 4; ++d) margin(d, delta)(p, r);
                     },
                     false});
  }
  for (double f : {0.75, 1.25}) {
    steps.push_back({"goods ordered x " + std::to_string(f), [f](int, DecisionRecord& r) {
                       for (int d = 1; d <= 4; ++d)
                         r.goodsOrdered[d] = Real6::fromDouble(table()[153 + d].toDouble() * f);
                     }});
  }
  for (double f : {0.5, 2.0}) {
    steps.push_back({"advertising x " + std::to_string(f), [f](int, DecisionRecord& r) {
                       r.advertising = Real6::fromDouble(table()[158].toDouble() * f);
                     }});
  }
  for (double p : {0.0, 5.0}) {
    steps.push_back({"promotions " + std::to_string(p) + " %",
                     [p](int, DecisionRecord& r) { r.promotionsPercent = Real6::fromDouble(p); }});
  }
  for (int n : {0, 9}) {
    steps.push_back(
        {std::to_string(n) + " sale items in every department", [n](int, DecisionRecord& r) {
           for (int d = 1; d <= 4; ++d) r.saleItems[d] = static_cast<std::uint8_t>(n);
         }});
  }
  for (int change : {-3, 3}) {
    steps.push_back({"staff of departments 1, 3, 4 " + std::to_string(change) + " once",
                     [change](int p, DecisionRecord& r) {
                       r.staffChangeDepts134 = static_cast<std::int16_t>(p == 1 ? change : 0);
                     }});
    steps.push_back({"staff of department 2 " + std::to_string(change) + " once",
                     [change](int p, DecisionRecord& r) {
                       r.staffChangeDept2 = static_cast<std::int16_t>(p == 1 ? change : 0);
                     }});
  }
  return steps;
}

TEST(ModerateSteps, KeepEveryStoreOnTheHistogramScales) {
  for (const Step& step : moderateSteps()) {
    for (int stores = 2; stores <= 4; ++stores) {
      const MarketRun run = playMarket(stores, 12, step.lever);
      for (std::size_t k = 1; k < run.records.size(); ++k) {
        for (int s = 1; s <= stores; ++s) {
          const StoreDetailRecord& r = run.records[k][s];
          const std::string where = step.name + ", " + std::to_string(stores) + " stores, period " +
                                    std::to_string(k) + ", store " + std::to_string(s);
          if (step.profitOnChart) {
            EXPECT_GE(r.totalSales.toDouble(), 10000) << where;
            EXPECT_GE(r.grossMargin.toDouble(), 2000) << where;
            EXPECT_GE(r.netProfit.toDouble(), -700) << where;
            EXPECT_LE(r.netProfit.toDouble(), 700) << where;
            EXPECT_GE(r.netWorth.toDouble(), 10000) << where;
          } else {
            EXPECT_GT(r.totalSales.toDouble(), 0) << where;
            EXPECT_GT(r.grossMargin.toDouble(), 0) << where;
            EXPECT_GT(r.netWorth.toDouble(), 0) << where;
          }
          EXPECT_LE(r.totalSales.toDouble(), 90000) << where;
          EXPECT_LE(r.grossMargin.toDouble(), 10000) << where;
          EXPECT_LE(r.netWorth.toDouble(), 90000) << where;
          if (::testing::Test::HasFailure()) return;
        }
      }
    }
  }
}

// A skilled player's plan for store 1, held from the first period on (the staff changes are
// made once, in the first period).
struct Plan {
  OneBased<double, 4> margin{}, orders{}, items{};
  double advertising = 0, promotions = 0, staffDepts134 = 0, staffDept2 = 0;
};

Plan defaultPlan() {
  const SimulatedMarket sim = startSimulatedMarket(table(), 2);
  const DecisionRecord& d = sim.market.workingDecisions[1];
  const StoreDetailRecord& r = sim.market.storeRecords[1];
  Plan plan;
  for (int k = 1; k <= 4; ++k) {
    plan.margin[k] = d.marginPercent[k].toDouble();
    plan.orders[k] = d.goodsOrdered[k].toDouble();
    plan.items[k] = d.saleItems[k];
  }
  plan.advertising = d.advertising.toDouble();
  plan.promotions = d.promotionsPercent.toDouble();
  plan.staffDepts134 = r.staffDepts134;
  plan.staffDept2 = r.staffDept2;
  return plan;
}

Lever leverOf(const Plan& plan, const Plan& start) {
  return [plan, start](int p, DecisionRecord& r) {
    for (int d = 1; d <= 4; ++d) {
      r.marginPercent[d] = Real6::fromDouble(plan.margin[d]);
      r.goodsOrdered[d] = Real6::fromDouble(plan.orders[d]);
      r.saleItems[d] = static_cast<std::uint8_t>(plan.items[d]);
    }
    r.advertising = Real6::fromDouble(plan.advertising);
    r.promotionsPercent = Real6::fromDouble(plan.promotions);
    r.staffChangeDepts134 =
        static_cast<std::int16_t>(p == 1 ? plan.staffDepts134 - start.staffDepts134 : 0);
    r.staffChangeDept2 = static_cast<std::int16_t>(p == 1 ? plan.staffDept2 - start.staffDept2 : 0);
  };
}

// Coordinate ascent over all levers together: each lever in turn is set to the best value of
// its grid with the others held, until a whole round gains nothing.
double skilledNetWorth(int stores) {
  const Plan start = defaultPlan();
  Plan plan = start;
  std::vector<std::pair<double*, std::vector<double>>> levers;
  for (int d = 1; d <= 4; ++d) {
    levers.push_back({&plan.margin[d], linear(0, 99.9, 1)});
    levers.push_back({&plan.orders[d], linear(0, 20000, 100)});
    levers.push_back({&plan.items[d], linear(0, 9, 1)});
  }
  levers.push_back({&plan.advertising, linear(0, 20000, 100)});
  levers.push_back({&plan.promotions, linear(0, 20, 0.25)});
  levers.push_back({&plan.staffDepts134, linear(1, 254, 1)});
  levers.push_back({&plan.staffDept2, linear(1, 254, 1)});
  double best = finalNetWorth(stores, leverOf(plan, start));
  for (bool gained = true; gained;) {
    gained = false;
    for (auto& [value, grid] : levers) {
      double bestValue = *value;
      for (double v : grid) {
        *value = v;
        const double worth = finalNetWorth(stores, leverOf(plan, start));
        if (worth > best) {
          best = worth;
          bestValue = v;
          gained = true;
        }
      }
      *value = bestValue;
    }
  }
  return best;
}

TEST(SkilledPlay, AllLeversTogetherBeatDefaultPlayClearlyButNotAbsurdly) {
  for (int stores : {2, 3, 4}) {
    const double normal = finalNetWorth(stores, {});
    const double skilled = skilledNetWorth(stores);
    EXPECT_GE(skilled, 1.1 * normal) << stores << " stores";
    EXPECT_LE(skilled, 1.5 * normal) << stores << " stores";
  }
}

// The computer's planner is beatable: the same skilled plan, held through the game, ends
// above what the planner reaches in store 1 against the same default rivals.
TEST(SkilledPlay, BeatsTheComputersPlanner) {
  for (int stores : {2, 3, 4}) {
    SimulatedMarket sim = startSimulatedMarket(table(), stores);
    handStoreToComputer(sim.market, sim.session, 1, ComputerKind::kPlanner);
    for (int p = 1; p <= 12; ++p) playPeriod(sim);
    EXPECT_GT(skilledNetWorth(stores), sim.market.storeRecords[1].netWorth.toDouble())
        << stores << " stores";
  }
}

TEST(Levers, EachExtremeShowsItsCause) {
  // Far too much stock: a marketing loss that grows with every period and soon is many
  // times the normal one, and cash that runs out at once; far too little: stock-outs.
  const auto normal = play(2, 3);
  const auto over = play(2, 3, [](int, DecisionRecord& r) { r.goodsOrdered[1] = Real6(40000); });
  for (int p = 2; p <= 3; ++p)
    EXPECT_GT(over[p].deptMarketingLoss[1], over[p - 1].deptMarketingLoss[1]);
  EXPECT_GT(over[3].deptMarketingLoss[1].toDouble(),
            10 * normal[3].deptMarketingLoss[1].toDouble());
  EXPECT_GT(over[1].emergencyLoan.toDouble(), 10000);
  const auto under = play(2, 3, [](int, DecisionRecord& r) { r.goodsOrdered[1] = Real6(500); });
  EXPECT_GT(under.back().deptStockOuts[1].toDouble(), 2000);

  // Under-staffing: overtime and, in the next period, lower satisfaction and demand.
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
