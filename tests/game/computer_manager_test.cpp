// Which stores are the computer's, and what handing a store to it and committing the
// computer's stores do to the market and the session.

#include "rules/computer_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "rules/simulated_market.h"
#include "tests/game/game_fixture.h"

namespace blax {
namespace {

// Blanks after a name do not count, so the form padded to 16 characters matches as well as the
// bare one. A blank in front, another letter case or one character more makes the name a person's.
TEST(ComputerNames, OnlyAKindsOwnNameMakesAComputerStore) {
  const struct {
    const char* name;
    std::optional<ComputerKind> kind;
  } cases[] = {
      {"PC steady", ComputerKind::kSteady},
      {"PC price-cutter ", ComputerKind::kPriceCutter},
      {"PC planner      ", ComputerKind::kPlanner},
      {"pc planner", std::nullopt},
      {" PC planner", std::nullopt},
      {"PC plannerX", std::nullopt},
      {"PC", std::nullopt},
      {"", std::nullopt},
      {"Ann", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(computerKindOf(c.name), c.kind) << '"' << c.name << '"';
  for (ComputerKind k : kComputerKinds) {
    // Both spellings of a kind must lead back to that kind, or a store given to the computer would
    // count as a person's once its name is read back.
    EXPECT_EQ(computerKindOf(computerManagerName(k)), k);
    EXPECT_EQ(computerKindNamed(computerKindName(k)), k);
    // The main screen shows 15 characters of a name.
    EXPECT_LE(computerManagerName(k).size(), 15u);
  }
  // A kind's name is matched with its letter case and without the PC prefix, so neither a capital
  // nor the manager's name finds one.
  EXPECT_EQ(computerKindNamed("Planner"), std::nullopt);
  EXPECT_EQ(computerKindNamed("PC planner"), std::nullopt);
}

// Keeps the store numbers in the order they are reported, so one comparison checks both which
// stores were announced and in what order.
struct Events : TurnObserver {
  void onCommitted(const MarketState&, const SessionState&, int store) override {
    committed.push_back(store);
  }
  std::vector<int> committed;
};

TEST(CommitComputerStores, CommitsEachComputerStoreNotYetCommittedAndNoOther) {
  SimulatedMarket sim = startSimulatedMarket(testing::shippedFactors(), 4);
  handStoreToComputer(sim.market, sim.session, 2, ComputerKind::kSteady);
  handStoreToComputer(sim.market, sim.session, 3, ComputerKind::kPlanner);
  handStoreToComputer(sim.market, sim.session, 4, ComputerKind::kPriceCutter);
  playPeriod(sim);
  // Store 4 is the computer's too but is committed beforehand; the call under test must pass it
  // over and leave its record alone.
  ASSERT_EQ(commitStore(sim.market, sim.session, 4), CommitResult::kCommitted);
  const DecisionRecord typedByHand = sim.market.submittedDecisions[4];
  // Asked before the commit, on the same market and session: the comparison below holds only if
  // deciding twice from one state gives the same figures.
  const ComputerDecision steady = decideForStore(sim.market, sim.session, 2, ComputerKind::kSteady);

  Events events;
  EXPECT_EQ(commitComputerStores(sim.market, sim.session, &events), (std::vector<int>{2, 3}));
  EXPECT_EQ(events.committed, (std::vector<int>{2, 3}));
  EXPECT_FALSE(sim.session.decisionsSubmitted[1]);
  // The decision has to land in both copies, the submitted and the working one.
  EXPECT_EQ(sim.market.submittedDecisions[2], steady.decisions);
  EXPECT_EQ(sim.market.workingDecisions[2], steady.decisions);
  EXPECT_EQ(sim.market.submittedDecisions[4], typedByHand);
  EXPECT_EQ(sim.market.storeRecords[3].submittedPeriod, sim.session.currentPeriod);
  // Once more: nothing left to commit.
  EXPECT_TRUE(commitComputerStores(sim.market, sim.session, &events).empty());

  // The period end then waits only for the person's store.
  const PeriodEndResult waiting = endPeriod(sim.market, sim.session);
  EXPECT_EQ(waiting.missingStores, std::vector<int>{1});
}

TEST(CommitComputerStores, NothingOnceTheGameIsFinished) {
  SimulatedMarket sim = startSimulatedMarket(testing::shippedFactors(), 2);
  handStoreToComputer(sim.market, sim.session, 2, ComputerKind::kPlanner);
  sim.session.gameFinished = true;
  // Copied after the hand-over, so the comparison covers just what the refused commit might
  // change.
  const MarketState before = sim.market;
  EXPECT_TRUE(commitComputerStores(sim.market, sim.session).empty());
  EXPECT_EQ(sim.market, before);
  EXPECT_FALSE(sim.session.decisionsSubmitted[2]);
}

TEST(HandStoreToComputer, TheSummarySlotKeepsTheKindForTheMarketContinued) {
  SimulatedMarket sim = startSimulatedMarket(testing::shippedFactors(), 3);
  handStoreToComputer(sim.market, sim.session, 3, ComputerKind::kPlanner);
  handStoreToComputer(sim.market, sim.session, 4, ComputerKind::kSteady);  // not a store
  handStoreToComputer(sim.market, sim.session, 0, ComputerKind::kSteady);
  EXPECT_EQ(sim.market.activitySummaries[3].managerName.text(), "PC planner      ");
  EXPECT_EQ(sim.market.activitySummaries[4].managerName.text(), "");
  playPeriod(sim);

  SessionState continued;
  // The fresh session knows no managers, so the kind found for store 3 can only come from the name
  // in the market's summary slot.
  ASSERT_EQ(continueMarket(sim.market, continued, 'A'), ContinueResult::kContinued);
  EXPECT_EQ(computerKindOf(continued.managerName[3]), ComputerKind::kPlanner);
  EXPECT_EQ(computerKindOf(continued.managerName[1]), std::nullopt);
  EXPECT_EQ(computerKindOf(continued.managerName[4]), std::nullopt);
}

}  // namespace
}  // namespace blax
