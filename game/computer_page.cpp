// W on a computer store, after the engine's reasons: how its kind came to the decisions it
// committed for the open period; for the planner, every lever it searched, the best other
// value it tried there and what that projected, against what it kept.

#include "game/computer_page.h"

#include <string>

#include "console/session_view.h"
#include "records/number_format.h"
#include "reports/help.h"
#include "reports/report_line.h"
#include "rules/computer_manager.h"

namespace blax {

namespace {

// Each projected figure goes through the same nine-column format, so the planner's table and the
// two lines under it show money alike.
std::string money(double v) { return formatWholeFitted(v, 9, true); }

// The three sentences are fixed text, not derived from `d`, so a change to how the manager decides
// needs these lines changed too. Any kind but steady gets the low-price text; the caller keeps the
// planner out.
void writeRule(Kit& kit, ComputerKind kind, const DecisionRecord& d) {
  const char* rule[3] = {};
  if (kind == ComputerKind::kSteady) {
    rule[0] = "Keeps the market's default margins, advertising and promotions, and orders";
    rule[1] = "for each department what it sold and could not serve last period, at cost,";
    rule[2] = "a tenth more, less the stock it holds.";
  } else {
    rule[0] = "Prices low: its margins are the defaults less 15 per cent of them; it orders";
    rule[1] = "for last period's demand at cost and three tenths more, which its prices";
    rule[2] = "should bring, less the stock it holds.";
  }
  for (int i = 0; i < 3; ++i) kit.write(3, 7 + i, kNormalAttribute, rule[i]);
  kit.write(3, 11, kHeadingAttribute, "DEPARTMENT              1        2        3        4");
  std::string margins = "MARGIN (%)        ";
  std::string orders = "GOODS ORDERED ($) ";
  // Departments run from 1 to 4 and element 0 is not read. Both labels are 18 characters long, so
  // with nine-column fields the figures end at characters 27, 36, 45 and 54 of the row.
  for (int k = 1; k <= 4; ++k) {
    margins += formatFixed(d.marginPercent[k], 9, 1);
    orders += formatWholeFitted(d.goodsOrdered[k], 9, true);
  }
  kit.write(3, 12, kNormalAttribute, margins);
  kit.write(3, 13, kNormalAttribute, orders);
}

// "12.5" in a width of 9 gets five blanks in front. Text as wide as the field or wider comes back
// whole, and testing that first keeps the unsigned subtraction from wrapping round to a huge
// count.
std::string rightAligned(const std::string& text, int width) {
  const auto w = static_cast<std::size_t>(width);
  return text.size() >= w ? text : std::string(w - text.size(), ' ') + text;
}

void writeSearch(Kit& kit, const ComputerDecision& d) {
  kit.write(3, 6, kHeadingAttribute,
            "DECISION                     KEPT BEST OTHER   PROJECTED  LESS THAN KEPT");
  int row = 7;
  for (const PlannerLever& lever : d.levers) {
    std::string line = lever.label;
    // Pads a short label and cuts a long one, so the kept value ends at character 33, under KEPT.
    line.resize(24, ' ');
    line += rightAligned(lever.keptValue, 9);
    // An empty tried value means the lever had no alternative, so its projection is not read.
    if (lever.triedValue.empty()) {
      line += "   (none to try)";
    } else {
      line += rightAligned(lever.triedValue, 11) + "   " + money(lever.triedProjection) +
              "       " + money(d.keptProjection - lever.triedProjection);
    }
    kit.write(3, row++, kNormalAttribute, line);
  }
  // `row` carries on from the last lever, so this summary moves down as levers are added. It has
  // to end above row 25, which endPage blanks for the legend.
  kit.write(3, row++, kNormalAttribute,
            "Projected net worth after " + std::to_string(d.horizon) + " period" +
                (d.horizon == 1 ? "" : "s") + ", rivals at their last decisions:");
  kit.write(3, row++, kNormalAttribute,
            "  kept" + money(d.keptProjection) + "    the steady plan it started from" +
                money(d.startProjection) + "   (" + std::to_string(d.evaluations) + " projected)");
  // Settled speaks of changing one decision at a time; it does not say that no pair of changes
  // would project more.
  kit.write(3, row, kNormalAttribute,
            d.settled ? "It kept these: no other value of any one decision projected more."
                      : "It kept the best it found in " + std::to_string(kPlannerRounds) +
                            " rounds over its decisions.");
}

// The legend of the page it follows may be longer than the return legend.
ScreenExit endPage(Kit& kit, const SessionView& session) {
  kit.write(1, 25, 0x07, std::string(79, ' '));
  return kit.showReturnLegend([&] { showHelp(kit, session, computerPageHelp()); });
}

}  // namespace

ScreenExit showComputerPage(Kit& kit, const SessionView& session, const MarketState& market,
                            const SessionState& state, int store) {
  // The manager's name alone marks a computer store here. The test comes before beginReport, so a
  // person's store returns with nothing drawn.
  const std::optional<ComputerKind> kind = computerKindOf(session.managerName[store]);
  if (!kind) return ScreenExit::kBack;
  beginReport(kit, session, "THE COMPUTER'S DECISIONS");
  const std::string heading = std::string(computerManagerName(*kind)) +
                              "  -  its decisions for period " +
                              formatInteger(session.currentPeriod, 2);
  kit.write(3, 4, kHeadingAttribute, heading);
  if (state.gameFinished) {
    kit.write(3, 6, kNormalAttribute, "The game is over: the computer decides nothing more.");
    return endPage(kit, session);
  }
  // The decision is worked out again each time the page opens, not read from the submitted one.
  // The page matches what was committed only while decideForStore gives the same answer for the
  // same market and session.
  const ComputerDecision d = decideForStore(market, state, store, *kind);
  if (*kind == ComputerKind::kPlanner) {
    writeSearch(kit, d);
  } else {
    writeRule(kit, *kind, d.decisions);
  }
  return endPage(kit, session);
}

}  // namespace blax
