#pragma once
// The help pages: one for each place the help key (?) works, drawn over the screen the player
// is on and given back to it exactly as it was. All of them live here, beside the form and
// the reports that open most of them (which may not reach into the game), so that every page
// is drawn one way and every page's fit is checked one way.

#include <string>
#include <string_view>
#include <vector>

#include "console/kit.h"

namespace blax {

struct SessionView;

struct HelpLine {
  enum class Kind {
    kHeading,  // from column 2, in the headings' yellow
    kText,     // from column 3
    kKey,      // a key cap (as on the main screen) and what the key does
    kTerm,     // a word of the screen explained (as it stands there) and its meaning
  };
  Kind kind = Kind::kText;
  std::string_view term;  // kKey, kTerm: empty for a line that goes on with the one above
  std::string text;
};

struct HelpPage {
  // The columns a kKey or kTerm line gives its term; its text starts one column later.
  int termWidth = 0;
  std::vector<HelpLine> lines;  // rows 3..23 in order
  // The header names the market area, store and period; a page shown before a market is
  // chosen has none to name.
  bool marketHeader = true;
};

inline constexpr int kHelpFirstRow = 3;
inline constexpr int kHelpLastRow = 23;
inline constexpr int kHelpTermColumn = 3;

// The page over whatever is on the screen, until End or Esc; then the screen (cells, cursor,
// attribute, report title) is back as it was, and the clock shows the time of now.
void showHelp(Kit& kit, const SessionView& session, const HelpPage& page);

// Draws the page (its header, body and legend) without waiting.
void drawHelpPage(Kit& kit, const SessionView& session, const HelpPage& page);

// The pages (the main screen's is made from its commands, in game/commands.h).
// The saved-games summary and its menu, before a market is chosen.
HelpPage savedGamesHelp();
// The decision form before a field is open.
HelpPage decisionFormHelp();
// The field of form row 5..22.
HelpPage decisionFieldHelp(int row);

enum class ReportHelp {
  kBalanceSheet,
  kCashManagement,
  kGeneralReport,
  kOperatingStatement,
  kNetWorthComparison,
  kShareOfMarket,
  kPastPerformance,
  kWhyDepartments,  // the explain screen (W), its two pages
  kWhyStore,
  kForecast,    // the decision form's forecast (F9)
  kHistograms,  // the menu of the histograms (H)
};
HelpPage reportHelp(ReportHelp report);

// W's page on a store the computer plays, after the engine's reasons.
HelpPage computerPageHelp();

}  // namespace blax
