/*
 * Chooses and commits the decisions of stores whose manager's name marks them as the computer's.
 * commitComputerStores recognises such a store by its name, has decideForStore work out its
 * decisions, puts them in the market as the working ones and commits them. All kinds begin from
 * the last computed decisions with margins, orders, advertising and promotions set anew; the
 * planner then changes one value at a time and keeps what raises the net worth projected by the
 * engine. Projections run on a copy, so deciding leaves the market and session unchanged, and only
 * committing or handing over a store writes to them.
 */
#include "rules/computer_manager.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/engine.h"
#include "records/number_format.h"
#include "rules/market_rules.h"

// Last: no I/O in this file.
#include "records/no_io.h"

namespace blax {

namespace {

struct KindNames {
  ComputerKind kind;
  std::string_view name;
  std::string_view manager;
};

// The manager texts are also what marks a store in a kept market, so changing a spelling would
// make computerKindOf take such a store for a person's. The first row doubles as the fallback of
// namesOf.
constexpr KindNames kNames[] = {
    {ComputerKind::kSteady, "steady", "PC steady"},
    {ComputerKind::kPriceCutter, "price-cutter", "PC price-cutter"},
    {ComputerKind::kPlanner, "planner", "PC planner"},
};

const KindNames& namesOf(ComputerKind kind) {
  for (const KindNames& n : kNames) {
    if (n.kind == kind) return n;
  }
  return kNames[0];
}

constexpr double kMaxPercent = 99.9;
constexpr double kMaxMoney = 999999;
// Stock a steady store keeps beyond last period's demand, and what a price-cutter expects
// its lower prices to add to it.
constexpr double kSteadyCover = 1.10;
constexpr double kCutterCover = 1.30;
// A price-cutter's margins, as a share of the default ones.
constexpr double kCutterMargin = 0.85;

// Clamped before rounding, so a negative amount becomes 0 and the result is a whole number up to
// 999999.
Real6 money(double v) { return Real6::fromDouble(std::round(std::clamp(v, 0.0, kMaxMoney))); }
// Keeps one decimal: a margin of 33.3 at a share of 0.85 is 28.305 and becomes 28.3.
Real6 percent(double v) {
  return Real6::fromDouble(std::round(std::clamp(v, 0.0, kMaxPercent) * 10) / 10);
}

// What last period's demand in a department came to at cost (its sales and the stock-outs
// it could not serve), with `cover` more, less the stock the store already holds.
Real6 ordersFor(const StoreDetailRecord& r, int d, double cover) {
  // With goods sold at a cost of 10000, stock-outs of 500, a cover of 1.10 and 4000 in stock, the
  // order is 10500 * 1.10 - 4000 = 7550. Stock above the wanted amount gives 0, through money().
  const double demand = r.deptCostOfGoods[d].toDouble() + r.deptStockOuts[d].toDouble();
  return money(demand * cover - r.inventory[d].toDouble());
}

// The decisions of the last computation with no staff change and no loan moves: where
// every kind starts.
DecisionRecord baseDecisions(const SessionState& session, int store) {
  // Starting from a full copy carries over the fields no kind sets, such as the sale items. Staff
  // changes and loan moves are cleared because they would otherwise be made again each period.
  DecisionRecord d = session.computedDecisions[store];
  d.storeNumber = static_cast<std::uint8_t>(store);
  d.staffChangeDept2 = 0;
  d.staffChangeDepts134 = 0;
  d.borrow = Real6();
  d.repayLoan = Real6();
  return d;
}

// Serves the steady kind, the price-cutter and the planner's starting point, which differ only in
// margin share and cover.
DecisionRecord steadyDecisions(const MarketState& market, const SessionState& session, int s,
                               double marginShare, double cover) {
  DecisionRecord d = baseDecisions(session, s);
  for (int k = 1; k <= 4; ++k) {
    // Departments 1 to 4 take their default margins from factors 150 to 153.
    d.marginPercent[k] = percent(market.factors[149 + k].toDouble() * marginShare);
    d.goodsOrdered[k] = ordersFor(market.storeRecords[s], k, cover);
  }
  d.advertising = market.factors[158];
  d.promotionsPercent = market.factors[159];
  return d;
}

// The net worth `store` reaches after `horizon` periods holding `own`, every rival holding
// the decisions of the last computation, computed by the engine on a copy of the market.
class Projection {
 public:
  // Market and session are held by reference and must outlive the projection.
  Projection(const MarketState& market, const SessionState& session, int store, int horizon)
      : market_(market), session_(session), store_(store), horizon_(horizon) {}

  // Each call starts again from the unchanged market, so results do not depend on the order in
  // which candidates are tried.
  double netWorth(const DecisionRecord& own) {
    ++evaluations_;
    copy_ = market_;
    const int area = session_.areaIndex();
    for (int p = 0; p < horizon_; ++p) {
      const int period = session_.currentPeriod + p;
      for (int s = 1; s <= session_.storeCount; ++s) {
        // Filled in again before each period, so the same decisions hold over the whole horizon,
        // for the rivals as well.
        copy_.submittedDecisions[s] = s == store_ ? own : session_.computedDecisions[s];
        copy_.storeRecords[s].submittedPeriod = static_cast<std::uint8_t>(period);
      }
      // Works on what the previous pass left in the copy, so the periods must run in ascending
      // order.
      runEngineComputation(copy_, session_.storeCount, period, area);
    }
    return copy_.storeRecords[store_].netWorth.toDouble();
  }

  // Counts projections, not engine runs: with a horizon of 3, one evaluation runs the engine three
  // times.
  int evaluations() const { return evaluations_; }

 private:
  const MarketState& market_;
  const SessionState& session_;
  int store_;
  int horizon_;
  MarketState copy_;
  int evaluations_ = 0;
};

// One value the planner may change: get and set reach it in a decision record, alternatives lists
// the values to try from the current one, and show formats it for the report.
struct Lever {
  std::string label;
  std::function<double(const DecisionRecord&)> get;
  std::function<void(DecisionRecord&, double)> set;
  std::function<std::vector<double>(double)> alternatives;
  std::function<std::string(double)> show;
};

// Values pushed to a limit can coincide, and repeats and the current value are dropped to save
// projections. From 1 with -5, -2, 2, 5 and a lower limit of 0 the result is 0, 3, 6.
std::vector<double> steps(double v, std::initializer_list<double> deltas, double lo, double hi) {
  std::vector<double> out;
  for (double delta : deltas) {
    const double x = std::clamp(v + delta, lo, hi);
    if (x != v && std::find(out.begin(), out.end(), x) == out.end()) out.push_back(x);
  }
  return out;
}

// The floor lets a value of 0 grow, which scaling alone could not do: from 0 with a floor of 500
// and 0.8, 0.9, 1.1, 1.25 the values are 400, 450, 550, 625.
std::vector<double> scales(double v, std::initializer_list<double> factors, double floor) {
  std::vector<double> out;
  for (double f : factors) {
    const double x = std::round(std::clamp(std::max(v, floor) * f, 0.0, kMaxMoney));
    if (x != v && std::find(out.begin(), out.end(), x) == out.end()) out.push_back(x);
  }
  return out;
}

// The order of the list is the order of the search, and each lever starts from what the earlier
// ones kept. The lambdas capture k by value because they outlive the loop.
std::vector<Lever> plannerLevers() {
  std::vector<Lever> levers;
  const auto showPercent = [](double v) { return formatFixed(v, 4, 1); };
  const auto showMoney = [](double v) { return formatWholeFitted(v, 6); };
  const auto showWhole = [](double v) { return formatInteger(static_cast<int>(v), 1); };
  for (int k = 1; k <= 4; ++k) {
    levers.push_back({"MARGIN (%) DEPT " + std::to_string(k),
                      [k](const DecisionRecord& d) { return d.marginPercent[k].toDouble(); },
                      [k](DecisionRecord& d, double v) { d.marginPercent[k] = percent(v); },
                      [](double v) {
                        return steps(v, {-5, -2, 2, 5}, 0, kMaxPercent);
                      },
                      showPercent});
  }
  for (int k = 1; k <= 4; ++k) {
    levers.push_back({"GOODS ORDERED DEPT " + std::to_string(k),
                      [k](const DecisionRecord& d) { return d.goodsOrdered[k].toDouble(); },
                      [k](DecisionRecord& d, double v) { d.goodsOrdered[k] = money(v); },
                      [](double v) {
                        return scales(v, {0.8, 0.9, 1.1, 1.25}, 500);
                      },
                      showMoney});
  }
  for (int k = 1; k <= 4; ++k) {
    levers.push_back(
        {"SALE ITEMS DEPT " + std::to_string(k),
         [k](const DecisionRecord& d) { return static_cast<double>(d.saleItems[k]); },
         [k](DecisionRecord& d, double v) { d.saleItems[k] = static_cast<std::uint8_t>(v); },
         [](double v) {
           return steps(v, {-1, 1}, 0, 9);
         },
         showWhole});
  }
  levers.push_back({"ADVERTISING ($)",
                    [](const DecisionRecord& d) { return d.advertising.toDouble(); },
                    [](DecisionRecord& d, double v) { d.advertising = money(v); },
                    [](double v) {
                      return scales(v, {0.5, 0.75, 1.25, 1.5}, 500);
                    },
                    showMoney});
  levers.push_back({"PROMOTIONS (% OF SALES)",
                    [](const DecisionRecord& d) { return d.promotionsPercent.toDouble(); },
                    [](DecisionRecord& d, double v) { d.promotionsPercent = percent(v); },
                    [](double v) {
                      return steps(v, {-1, -0.5, 0.5, 1}, 0, 20);
                    },
                    showPercent});
  return levers;
}

// A greedy search: each lever in turn takes its best value while the others stay fixed, for at
// most kPlannerRounds rounds.
ComputerDecision plan(const MarketState& market, const SessionState& session, int s) {
  ComputerDecision out;
  const int left = session.gameLength - session.currentPeriod + 1;
  // Looks no further than the game's end: in period 11 of 12 two periods are left, so the horizon
  // is 2; in period 5 it is 3.
  out.horizon = std::clamp(left, 1, 3);
  Projection projection(market, session, s, out.horizon);

  DecisionRecord kept = steadyDecisions(market, session, s, 1.0, kSteadyCover);
  // The steady plan is the one to beat, so the kept projection is never below it.
  double best = projection.netWorth(kept);
  out.startProjection = best;

  const std::vector<Lever> levers = plannerLevers();
  std::vector<PlannerLever> report(levers.size());
  for (int round = 0; round < kPlannerRounds; ++round) {
    bool gained = false;
    for (std::size_t i = 0; i < levers.size(); ++i) {
      const Lever& lever = levers[i];
      const double current = lever.get(kept);
      // Every value tried with its projection, the one held so far first.
      std::vector<std::pair<double, double>> tried{{current, best}};
      double bestValue = current;
      // Candidates come from the value at the start of this lever's turn, and kept stays unchanged
      // until all are tried, so they differ in this lever alone.
      for (double v : lever.alternatives(current)) {
        if (projection.evaluations() >= kPlannerBudget) break;
        DecisionRecord candidate = kept;
        lever.set(candidate, v);
        const double worth = projection.netWorth(candidate);
        tried.emplace_back(v, worth);
        // A tie keeps the value already held; otherwise equal moves would count as gains and
        // prevent settling.
        if (worth > best) {
          best = worth;
          bestValue = v;
        }
      }
      std::optional<std::pair<double, double>> other;
      for (const auto& t : tried) {
        // The runner-up may be the value just replaced. If 30 projects 100, 32 projects 110 and 35
        // projects 105, 32 is kept and 35 reported.
        if (t.first != bestValue && (!other || t.second > other->second)) other = t;
      }
      if (bestValue != current) {
        lever.set(kept, bestValue);
        gained = true;
      }
      // Overwritten every round, so the report shows the last round in which the lever was
      // visited.
      PlannerLever& line = report[i];
      line.label = lever.label;
      line.keptValue = lever.show(lever.get(kept));
      line.triedValue = other ? lever.show(other->first) : std::string();
      line.triedProjection = other ? other->second : 0;
    }
    // Nothing moved, so another round would try the same candidates again. Running out of rounds
    // leaves settled false.
    if (!gained) {
      out.settled = true;
      break;
    }
    if (projection.evaluations() >= kPlannerBudget) break;
  }
  out.decisions = kept;
  out.keptProjection = best;
  out.evaluations = projection.evaluations();
  out.levers = std::move(report);
  return out;
}

}  // namespace

std::string_view computerKindName(ComputerKind kind) { return namesOf(kind).name; }

std::optional<ComputerKind> computerKindNamed(std::string_view name) {
  for (const KindNames& n : kNames) {
    if (n.name == name) return n.kind;
  }
  return std::nullopt;
}

std::string_view computerManagerName(ComputerKind kind) { return namesOf(kind).manager; }

std::optional<ComputerKind> computerKindOf(std::string_view managerName) {
  // Stored names are padded with blanks; an empty or all-blank name becomes an empty view, which
  // matches no kind.
  const std::size_t end = managerName.find_last_not_of(' ');
  const std::string_view name =
      end == std::string_view::npos ? std::string_view() : managerName.substr(0, end + 1);
  for (const KindNames& n : kNames) {
    if (n.manager == name) return n.kind;
  }
  return std::nullopt;
}

ComputerDecision decideForStore(const MarketState& market, const SessionState& session, int store,
                                ComputerKind kind) {
  ComputerDecision out;
  switch (kind) {
    case ComputerKind::kSteady:
      out.decisions = steadyDecisions(market, session, store, 1.0, kSteadyCover);
      return out;
    case ComputerKind::kPriceCutter:
      out.decisions = steadyDecisions(market, session, store, kCutterMargin, kCutterCover);
      return out;
    case ComputerKind::kPlanner:
      // Only the planner goes on to the search; the other kinds return with the search fields at
      // their defaults.
      break;
  }
  return plan(market, session, store);
}

std::vector<int> commitComputerStores(MarketState& market, SessionState& session,
                                      TurnObserver* observer) {
  std::vector<int> committed;
  if (session.gameFinished) return committed;
  for (int s = 1; s <= session.storeCount; ++s) {
    const std::optional<ComputerKind> kind = computerKindOf(session.managerName[s]);
    // Skips people's stores and those already committed, so a repeated call does not replace
    // submitted decisions.
    if (!kind || session.decisionsSubmitted[s]) continue;
    market.workingDecisions[s] = decideForStore(market, session, s, *kind).decisions;
    // A store whose commit is refused is left out of the result, though its working decisions have
    // been replaced.
    if (commitStore(market, session, s, observer) == CommitResult::kCommitted) {
      committed.push_back(s);
    }
  }
  return committed;
}

void handStoreToComputer(MarketState& market, SessionState& session, int store, ComputerKind kind) {
  if (store < 1 || store > session.storeCount) return;
  std::string name(computerManagerName(kind));
  // Padded to 16 characters, which computerKindOf strips again.
  name.resize(16, ' ');
  session.managerName[store] = name;
  // Store 1 has the area's first slot and the others follow; session and summary must carry the
  // same name.
  const int slot = firstSlotOfArea(session.areaIndex()) + store - 1;
  market.activitySummaries[slot].managerName.assign(name);
}

}  // namespace blax
