// BLAX31: the game, played in the terminal it is started from, on the filebase in the
// current directory.

#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "game/game.h"
#include "platform/printer_host.h"
#include "platform/terminal/terminal.h"
#include "records/fatal_error.h"

int main() {
  std::unique_ptr<blax::TerminalPc> terminal;
  try {
    // Printed reports go to the host's line printers, or to the print file in this directory.
    terminal = blax::openTerminal(blax::openHostPrinters("."));
    int code = 0;
    {
      blax::Game game(terminal->pc(), std::filesystem::current_path());
      code = game.run();
    }
    terminal->restore();
    return code;
  } catch (const blax::FatalError& e) {
    if (terminal) terminal->restore();
    std::cerr << blax::runtimeErrorReport(e) << '\n';
    return 1;
  } catch (const std::exception& e) {
    // Anything else is a fault of the program; the terminal is given back all the same.
    if (terminal) terminal->restore();
    std::cerr << "BLAX31: internal error: " << e.what() << '\n';
    return 1;
  }
}
