// BLAX31: the game, played in the terminal it is started from (or in a window of its own),
// on the filebase in the current directory.

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "blax_version.h"
#include "game/game.h"
#include "platform/printer_host.h"
#include "platform/terminal/terminal.h"
#include "platform/window/front_end.h"
#include "platform/window/window.h"
#include "records/fatal_error.h"

namespace {

constexpr std::string_view kUsage =
    "usage: BLAX31 [options]\n"
    "\n"
    "The BLAX retail-store management game for 2 to 4 managers at one keyboard. It plays\n"
    "on the filebase (made by blaxinit), the factor file BIFACTRS.DAT and the title\n"
    "picture blax31x.PCX in the current directory.\n"
    "\n"
    "options:\n"
    "  --window     play in a window of its own instead of the terminal\n"
    "               (BLAX_FRONTEND=window does the same)\n"
    "  --help       show this text\n"
    "  --version    show the version\n";

// What the command line asks for; nothing is done while it is read.
struct Options {
  bool help = false;
  bool version = false;
  bool window = false;
};

// nullopt after an error message on standard error.
std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--window") {
      options.window = true;
    } else {
      std::cerr << "BLAX31: unknown option: " << arg << "\n\n" << kUsage;
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that goes away (a printer's FIFO, a closed pipe) fails the write with EPIPE,
  // which the write's caller handles; the signal would end the program on the spot.
  std::signal(SIGPIPE, SIG_IGN);
  const auto options = parseOptions(argc, argv);
  if (!options) return 2;
  if (options->help) {
    std::cout << kUsage;
    return 0;
  }
  if (options->version) {
    std::cout << "BLAX31 " << blax::kVersion << "\n";
    return 0;
  }

  const auto frontEnd = blax::chooseFrontEnd(options->window, std::getenv("BLAX_FRONTEND"));
  if (!frontEnd) {
    std::cerr << "BLAX31: BLAX_FRONTEND must be window or terminal\n";
    return 2;
  }

  std::unique_ptr<blax::TerminalPc> terminal;
  std::unique_ptr<blax::WindowPc> window;
  auto restore = [&] {
    if (terminal) terminal->restore();
    if (window) window->restore();
  };
  try {
    // Printed reports go to the host's line printers, or to the print file in this directory.
    if (*frontEnd == blax::FrontEnd::kWindow) {
      blax::WindowOptions w;
      w.title = "BLAX31";
      w.printers = blax::openHostPrinters(".");
      window = blax::openWindow(std::move(w));
    } else {
      terminal = blax::openTerminal(blax::openHostPrinters("."));
    }
    int code = 0;
    {
      blax::Game game(window ? window->pc() : terminal->pc(), std::filesystem::current_path());
      code = game.run();
    }
    restore();
    return code;
  } catch (const blax::WindowUnavailable& e) {
    std::cerr << "BLAX31: " << e.what() << "\nBLAX31: to play in the terminal, start it "
              << (options->window ? "without --window" : "with BLAX_FRONTEND=terminal") << ".\n";
    return 1;
  } catch (const blax::FatalError& e) {
    restore();
    std::cerr << blax::runtimeErrorReport(e) << '\n';
    return 1;
  } catch (const std::exception& e) {
    // Anything else is a fault of the program; the terminal is given back all the same.
    restore();
    std::cerr << "BLAX31: internal error: " << e.what() << '\n';
    return 1;
  }
}
