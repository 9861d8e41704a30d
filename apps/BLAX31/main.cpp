// BLAX31: the game, played in the terminal it is started from (or in a window of its own),
// on the filebase in the current directory.

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "blax_version.h"
#include "game/game.h"
#include "platform/front_end.h"

namespace {

constexpr std::string_view kUsage =
    "usage: BLAX31 [options]\n"
    "\n"
    "The BLAX retail-store management game for 2 to 4 managers at one keyboard. It\n"
    "plays on the filebase (made by blaxinit), the factor file BIFACTRS.DAT and the\n"
    "title picture blax31x.PCX in the current directory.\n"
    "\n"
    "options:\n"
    "  --periods N  every new market of this run lasts N periods, 9 to 26 (without it\n"
    "               the length is drawn at random from 9 to 26); a continued market\n"
    "               keeps its own length\n"
    "  --window     play in a window of its own instead of the terminal\n"
    "               (BLAX_FRONTEND=window does the same)\n"
    "  --no-forecast\n"
    "               switch off the forecast (F9) of the decision form for this run\n"
    "  --help       show this text\n"
    "  --version    show the version\n"
    "\n"
    "In the game, ? shows help for the screen you are on.\n";

constexpr int kFewestPeriods = 9;
constexpr int kMostPeriods = 26;

// What the command line asks for; nothing is done while it is read.
struct Options {
  bool help = false;
  bool version = false;
  bool window = false;
  std::optional<int> periods;
  bool noForecast = false;
};

// The number of periods --periods was given; nullopt unless it is a whole number 9..26.
std::optional<int> parsePeriods(std::string_view text) {
  int n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (n < kFewestPeriods || n > kMostPeriods) return std::nullopt;
  return n;
}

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
    } else if (arg == "--periods" || arg.starts_with("--periods=")) {
      std::string_view value;
      if (arg != "--periods") {
        value = arg.substr(std::string_view("--periods=").size());
      } else if (i + 1 < argc) {
        value = argv[++i];
      } else {
        std::cerr << "BLAX31: --periods needs a number of periods, 9 to 26\n\n" << kUsage;
        return std::nullopt;
      }
      options.periods = parsePeriods(value);
      if (!options.periods) {
        std::cerr << "BLAX31: --periods must be a whole number from 9 to 26, not '" << value
                  << "'\n\n"
                  << kUsage;
        return std::nullopt;
      }
    } else if (arg == "--no-forecast") {
      options.noForecast = true;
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
    std::cout << "BLAX31 " << blax::kVersion << "\n" << blax::kLicenceNotice;
    return 0;
  }

  const auto frontEnd = blax::chooseFrontEnd(options->window, std::getenv("BLAX_FRONTEND"));
  if (!frontEnd) {
    std::cerr << "BLAX31: BLAX_FRONTEND must be window or terminal\n";
    return 2;
  }

  blax::FrontEndStart start;
  start.program = "BLAX31";
  start.inTerminal = "play";
  start.windowOption = options->window;
  start.printers = true;
  return blax::runOnFrontEnd(*frontEnd, start, [&](blax::Pc& pc) {
    blax::Game game(pc, std::filesystem::current_path());
    game.setNewMarketLength(options->periods);
    game.setForecastEnabled(!options->noForecast);
    return game.run();
  });
}
