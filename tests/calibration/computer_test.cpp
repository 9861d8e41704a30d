// The computer's managers on the shipped factor table: each kind plays as its name says,
// the planner is strong but beatable, and every kind decides the same way from the same
// market, within the decision form's ranges.

#include <gtest/gtest.h>

#include <optional>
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

using Kinds = std::vector<std::optional<ComputerKind>>;  // per store; nullopt: default play

SimulatedMarket startWith(int stores, const Kinds& kinds) {
  SimulatedMarket sim = startSimulatedMarket(table(), stores);
  for (int s = 1; s <= stores && s <= static_cast<int>(kinds.size()); ++s) {
    if (kinds[s - 1]) handStoreToComputer(sim.market, sim.session, s, *kinds[s - 1]);
  }
  return sim;
}

SimulatedMarket playKinds(int stores, const Kinds& kinds, int periods) {
  SimulatedMarket sim = startWith(stores, kinds);
  for (int p = 1; p <= periods; ++p) playPeriod(sim);
  return sim;
}

double netWorth(const SimulatedMarket& sim, int store) {
  return sim.market.storeRecords[store].netWorth.toDouble();
}

constexpr auto kSteady = ComputerKind::kSteady;
constexpr auto kCutter = ComputerKind::kPriceCutter;
constexpr auto kPlanner = ComputerKind::kPlanner;

// Store 1 of each kind against default rivals over 12 periods, as a share of what default
// play ends with in store 1; and what it does to store 2.
struct KindCase {
  ComputerKind kind;
  double lowest, highest;            // store 1's net worth / default play's
  double rivalLowest, rivalHighest;  // store 2's
};

constexpr KindCase kKindCases[] = {
    // A sensible beginner: about what default play gets, rivals untouched.
    {kSteady, 0.95, 1.10, 0.97, 1.03},
    // A price war: the cutter loses much of its net worth and costs its rivals too.
    {kCutter, 0.30, 0.80, 0.50, 0.95},
    // Strong but beatable.
    {kPlanner, 1.10, 1.50, 0.90, 1.20},
};

TEST(ComputerKinds, EndAgainstDefaultPlayWhereTheirNamesSay) {
  for (int stores = 2; stores <= 4; ++stores) {
    const double normal = netWorth(playKinds(stores, {}, 12), 1);
    for (const KindCase& c : kKindCases) {
      const SimulatedMarket sim = playKinds(stores, {c.kind}, 12);
      const std::string where =
          std::string(computerKindName(c.kind)) + ", " + std::to_string(stores) + " stores";
      EXPECT_GE(netWorth(sim, 1), c.lowest * normal) << where;
      EXPECT_LE(netWorth(sim, 1), c.highest * normal) << where;
      EXPECT_GE(netWorth(sim, 2), c.rivalLowest * normal) << where;
      EXPECT_LE(netWorth(sim, 2), c.rivalHighest * normal) << where;
    }
  }
}

// Markets of computer stores only, over the longest game: no store but a price-cutter ever
// needs an emergency loan, and every store keeps a positive net worth.
TEST(ComputerKinds, WholeMarketsOfComputerStoresLastTheLongestGame) {
  const std::vector<Kinds> markets = {
      {kSteady, kSteady},           {kSteady, kSteady, kSteady, kSteady},
      {kPlanner, kSteady, kCutter}, {kSteady, kCutter, kSteady, kPlanner},
      {kPlanner, kPlanner},
  };
  for (const Kinds& kinds : markets) {
    const int stores = static_cast<int>(kinds.size());
    SimulatedMarket sim = startWith(stores, kinds);
    for (int p = 1; p <= kSimulatedGameLength; ++p) {
      playPeriod(sim);
      for (int s = 1; s <= stores; ++s) {
        const StoreDetailRecord& r = sim.market.storeRecords[s];
        const std::string where = std::to_string(stores) + " stores, store " + std::to_string(s) +
                                  ", period " + std::to_string(p);
        EXPECT_GT(r.netWorth, Real6()) << where;
        if (kinds[s - 1] != kCutter) {
          EXPECT_EQ(r.emergencyLoan, Real6()) << where;
        }
      }
    }
  }
}

// What the form would refuse, the computer never decides.
void expectWithinTheFormsRanges(const DecisionRecord& d, const StoreDetailRecord& r) {
  for (int k = 1; k <= 4; ++k) {
    EXPECT_GE(d.marginPercent[k], Real6());
    EXPECT_LE(d.marginPercent[k].toDouble(), 99.9);
    EXPECT_GE(d.goodsOrdered[k], Real6());
    EXPECT_LE(d.goodsOrdered[k], Real6(999999));
    EXPECT_LE(d.saleItems[k], 9);
  }
  EXPECT_GE(d.advertising, Real6());
  EXPECT_LE(d.advertising, Real6(999999));
  EXPECT_GE(d.promotionsPercent, Real6());
  EXPECT_LE(d.promotionsPercent.toDouble(), 99.9);
  EXPECT_GE(r.staffDept2 + d.staffChangeDept2, 1);
  EXPECT_GE(r.staffDepts134 + d.staffChangeDepts134, 1);
}

TEST(ComputerKinds, DecideTheSameFromTheSameMarketWithinTheFormsRanges) {
  const Kinds kinds = {kPlanner, kCutter, kSteady};
  SimulatedMarket first = startWith(3, kinds);
  SimulatedMarket second = startWith(3, kinds);
  for (int p = 1; p <= 12; ++p) {
    for (int s = 1; s <= 3; ++s) {
      const ComputerDecision a = decideForStore(first.market, first.session, s, *kinds[s - 1]);
      const ComputerDecision b = decideForStore(second.market, second.session, s, *kinds[s - 1]);
      EXPECT_EQ(a.decisions, b.decisions) << "store " << s << ", period " << p;
      expectWithinTheFormsRanges(a.decisions, first.market.storeRecords[s]);
    }
    playPeriod(first);
    playPeriod(second);
    // What they committed is what they decided, and the market is the same bit for bit.
    ASSERT_EQ(first.market, second.market) << "period " << p;
  }
}

TEST(ComputerPlanner, KeepsTheBestItProjectedWithinItsBudget) {
  SimulatedMarket sim = startWith(2, {kPlanner});
  for (int p = 1; p <= 3; ++p) playPeriod(sim);
  const ComputerDecision d = decideForStore(sim.market, sim.session, 1, kPlanner);
  EXPECT_EQ(d.horizon, 3);
  EXPECT_GT(d.evaluations, 1);
  EXPECT_LE(d.evaluations, kPlannerBudget);
  EXPECT_GE(d.keptProjection, d.startProjection);
  ASSERT_FALSE(d.levers.empty());
  for (const PlannerLever& lever : d.levers) {
    if (!lever.triedValue.empty()) {
      EXPECT_LE(lever.triedProjection, d.keptProjection) << lever.label;
    }
  }
  // The last period looks one period ahead, no further than the game goes.
  sim.session.currentPeriod = sim.session.gameLength;
  EXPECT_EQ(decideForStore(sim.market, sim.session, 1, kPlanner).horizon, 1);
}

}  // namespace
}  // namespace blax
