#pragma once
// Stores the computer manages. A store is the computer's when its manager's name is one of
// the kinds' names ("PC planner", PC for the computer): the name is kept with the market wherever a
// manager's name is, so a saved, continued or recovered market goes on with the same
// computer managers, and a market whose names are people's is played by people.
//
// Every kind decides from the market as it stands when a period opens (the store's records,
// the decisions of the last computation) and from nothing else, so the same market always
// gives the same decisions: replaying a market's journal or recovering it finds them again.
//
//   steady        the default margins; orders what last period's demand and the stock call for
//   price-cutter  low margins, orders for the larger demand they bring
//   planner       searches its own decisions with the engine on a copy of the market, rivals
//                 at their last decisions as the forecast assumes, for the best projected net
//                 worth one to three periods on

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/market_state.h"
#include "records/records.h"
#include "rules/session_state.h"
#include "rules/turn.h"

namespace blax {

enum class ComputerKind { kSteady, kPriceCutter, kPlanner };

inline constexpr ComputerKind kComputerKinds[] = {ComputerKind::kSteady, ComputerKind::kPriceCutter,
                                                  ComputerKind::kPlanner};

// "steady", "price-cutter", "planner".
std::string_view computerKindName(ComputerKind kind);
// The kind a name of computerKindName gives; nullopt for any other text.
std::optional<ComputerKind> computerKindNamed(std::string_view name);
// The manager's name of a store of that kind: "PC steady", "PC price-cutter", "PC planner"
// (15 characters at most, so that the main screen shows all of it).
std::string_view computerManagerName(ComputerKind kind);
// The kind whose manager's name this is (trailing blanks aside); nullopt for a person.
std::optional<ComputerKind> computerKindOf(std::string_view managerName);

// One lever of the planner's search, as it stood when the search ended.
struct PlannerLever {
  std::string label;           // e.g. "MARGIN DEPT 1"
  std::string keptValue;       // as the form shows it
  std::string triedValue;      // the best other value tried; empty when none could be tried
  double triedProjection = 0;  // the net worth projected with it
};

// What a kind decided for a store, and for the planner how it came to it.
struct ComputerDecision {
  DecisionRecord decisions;
  // The planner's search; empty for the other kinds.
  int horizon = 0;             // periods projected
  int evaluations = 0;         // decisions projected with the engine
  double startProjection = 0;  // the steady plan it started from
  double keptProjection = 0;   // the decisions it kept
  bool settled = false;        // its last round over the levers changed nothing
  std::vector<PlannerLever> levers;
};

// Most decisions the planner projects in one search, and the rounds over its levers.
inline constexpr int kPlannerBudget = 400;
inline constexpr int kPlannerRounds = 3;

// The decisions of `kind` for `store` in session.currentPeriod.
ComputerDecision decideForStore(const MarketState& market, const SessionState& session, int store,
                                ComputerKind kind);

// Every computer store that has not committed in the open period takes its kind's
// decisions as its working ones and commits them, as F10 would (the observer is told).
// Nothing while the game is finished. Returns the stores committed, in store order.
std::vector<int> commitComputerStores(MarketState& market, SessionState& session,
                                      TurnObserver* observer = nullptr);

// Hands `store` to the computer: the session's manager's name and the area's summary slot
// take the kind's name.
void handStoreToComputer(MarketState& market, SessionState& session, int store, ComputerKind kind);

}  // namespace blax
