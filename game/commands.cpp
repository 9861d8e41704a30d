/*
 * Holds the main screen's commands in one constant table and answers questions from it: which
 * command a scan code selects, and what the help page says. Each row joins its keys and help text
 * to an action and, where it has them, a report function and a help page function. Lookup and help
 * read the same rows, so a command added or reworded there changes in both.
 */
#include "game/commands.h"

#include "platform/scan_codes.h"
#include "reports/reports.h"

namespace blax {

namespace {

// Turns a page known at compile time into a function without parameters, which a table row can
// store; reportHelp runs only when that function is called.
template <ReportHelp kPage>
HelpPage pageOf() {
  return reportHelp(kPage);
}

using enum CommandAction;
using namespace scan;

// Row order is also the order on the help page. The size must match the rows: a larger number
// would leave an empty row that still gets a help line. Rows without a report pass nullptr to
// reach the help field behind it.
const std::array<MainCommand, 15> kCommands = {{
    {{kF1, kF2, kF3, kF4},
     "F1 … F4",
     "Alt+1 … Alt+4",
     " F1-F4 ",
     "select store 1 to 4 (Alt+1 to Alt+4 where the terminal keeps F keys)",
     kSelectStore},
    {{kF10},
     "F10",
     "Alt+0",
     " F10 ",
     "commit the selected store's decisions for this period (Alt+0)",
     kCommitStore},
    {{kEnd},
     "End",
     "",
     " END ",
     "end the period: the market is computed once every store committed",
     kEndPeriod},
    {{kI},
     "I",
     "",
     " I ",
     "decision input: the selected store's decisions for the next period",
     kDecisionForm,
     nullptr,
     decisionFormHelp},
    {{kB},
     "B",
     "",
     " B ",
     "balance sheet: what the store owns and owes, and its net worth",
     kReport,
     showBalanceSheet,
     pageOf<ReportHelp::kBalanceSheet>},
    {{kC},
     "C",
     "",
     " C ",
     "cash management: the cash left, the goods bought, every expense paid",
     kReport,
     showCashManagement,
     pageOf<ReportHelp::kCashManagement>},
    {{kG},
     "G",
     "",
     " G ",
     "general report: losses, stock-outs, stock, staff hours, customers",
     kReport,
     showGeneralReport,
     pageOf<ReportHelp::kGeneralReport>},
    {{kO},
     "O",
     "",
     " O ",
     "operating statement: sales, margin, expenses and profit, $ and %",
     kReport,
     showOperatingStatement,
     pageOf<ReportHelp::kOperatingStatement>},
    {{kN},
     "N",
     "",
     " N ",
     "net worth comparison: profit, assets, liabilities of every store",
     kReport,
     showNetWorthComparison,
     pageOf<ReportHelp::kNetWorthComparison>},
    {{kS},
     "S",
     "",
     " S ",
     "share of market: every store's sales share, advertising, sale items",
     kReport,
     showShareOfMarket,
     pageOf<ReportHelp::kShareOfMarket>},
    {{kP},
     "P",
     "",
     " P ",
     "past performance: profit, sales, net worth, margin, share; 6 periods",
     kReport,
     showPastPerformance,
     pageOf<ReportHelp::kPastPerformance>},
    {{kR}, "R", "", " R ", "print the status report of the selected store", kStatusReport},
    {{kH},
     "H",
     "",
     " H ",
     "histograms: the stores' figures as bar charts",
     kHistograms,
     nullptr,
     pageOf<ReportHelp::kHistograms>},
    {{kW},
     "W",
     "",
     " W ",
     "why: the reasons behind the selected store's last period",
     kWhy,
     nullptr,
     pageOf<ReportHelp::kWhyDepartments>},
    {{kEsc},
     "Esc",
     "",
     " ESC ",
     "quit: the game asks first, and then whether to save the session",
     kQuit},
}};

}  // namespace

std::span<const MainCommand> mainCommands() { return kCommands; }

// The first row holding the code wins. F1 to F4 share one row, so F3 returns the same pointer as
// F1 and the caller needs the scan code itself to tell the stores apart.
const MainCommand* findMainCommand(std::uint8_t scan) {
  // Zero is turned away before the search, so an unused zero slot in a key list can never match.
  if (scan == 0) return nullptr;
  for (const MainCommand& command : kCommands) {
    for (std::uint8_t key : command.keys) {
      if (key == scan) return &command;
    }
  }
  return nullptr;
}

HelpPage mainScreenHelp() {
  using Kind = HelpLine::Kind;
  HelpPage page;
  // The longest cap, " F1-F4 ", takes 7 characters.
  page.termWidth = 8;
  page.lines.push_back(
      {Kind::kHeading,
       {},
       "THE MAIN MARKET SCREEN  -  one key for each screen of the selected store"});
  for (const MainCommand& command : kCommands) {
    page.lines.push_back({Kind::kKey, command.cap, std::string(command.does)});
  }
  // Added by hand because "?" has no row in the table.
  page.lines.push_back(
      {Kind::kKey, " ? ", "help on the screen you are on: here, in the form, the reports, H"});
  page.lines.push_back(
      {Kind::kHeading, {}, "AT THE TOP: what the last period did to the selected store"});
  page.lines.push_back(
      {Kind::kText,
       {},
       "An up arrow: the measure rose in the last period; a down arrow: it did not"});
  page.lines.push_back(
      {Kind::kText,
       {},
       "('=' before the first period end). A check mark beside a store: committed."});
  return page;
}

}  // namespace blax
