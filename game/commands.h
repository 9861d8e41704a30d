#pragma once
// The main screen's commands, one entry each: the keys that give it, what it does, and the
// help page its screen opens. The command loop takes its keys from here, the main screen's
// help page its key list, and a test holds the README's key table to it. A report is one
// entry with its screen and its page; a command of another kind also needs its action
// handled in Game::executeCommand.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/kit.h"
#include "reports/help.h"

namespace blax {

struct MarketState;
struct SessionView;

enum class CommandAction {
  kQuit,          // asks " Quit (Y/N) ?"
  kStatusReport,  // prints the status report
  kDecisionForm,
  kReport,  // a report screen: the entry's `report`
  kHistograms,
  kWhy,
  kSelectStore,  // F1..F4: store 1..4
  kCommitStore,
  kEndPeriod,
};

using ReportScreen = ScreenExit (*)(Kit&, const SessionView&, const MarketState&);

struct MainCommand {
  std::array<std::uint8_t, 4> keys;  // scan codes; a 0 ends the list
  std::string_view name;             // the key as the README's key table names it: "F1 … F4"
  std::string_view also;             // the keys that stand for it ("Alt+0"), or empty
  std::string_view cap;              // its key cap on the help page
  std::string_view does;             // its line on the help page
  CommandAction action;
  ReportScreen report = nullptr;  // kReport
  HelpPage (*help)() = nullptr;   // the page the help key opens on its screen, if any
};

// In the order of the main screen's help page.
std::span<const MainCommand> mainCommands();
// The command a scan code gives on the main screen; nullptr for none.
const MainCommand* findMainCommand(std::uint8_t scan);

// The main screen's help page: every command, then the help key and the trend indicators.
HelpPage mainScreenHelp();

}  // namespace blax
