// blax: starts an installed BLAX. It prepares the game's working directory (the user's own,
// or a shared one given with --dir), copies the shipped factor table and title picture there
// when they are missing, makes a filebase with blaxinit on the first start, and then runs
// BLAX31 in that directory with the rest of the command line. Here are its options; what
// it does with them is the launcher's (launcher/launcher.h).

#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "blax_version.h"
#include "launcher/launcher.h"
#include "launcher/process_system.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kUsage =
    "usage: blax [--dir DIR] [BLAX31 options]\n"
    "       blax [--dir DIR] export [blaxexport options]\n"
    "\n"
    "Starts the BLAX game in its working directory: DIR, or by default\n"
    "$XDG_DATA_HOME/blax (~/.local/share/blax). The factor table and the title\n"
    "picture are copied there when they are missing (a factor table already there is\n"
    "kept), a new filebase is made on the first start, and BLAX31 runs there with the\n"
    "other options. With export, blaxexport writes what the directory's market\n"
    "journal holds (paths are taken from the current directory).\n"
    "\n"
    "options:\n"
    "  --dir DIR    play in DIR, made when missing (e.g. a class's shared folder)\n"
    "  --help       show this text\n"
    "  --version    show the version\n"
    "  --           pass every later argument to BLAX31\n"
    "\n"
    "BLAX31 --help lists the game's own options, blaxexport --help the export's.\n";

struct Options {
  bool help = false;
  bool version = false;
  bool exportJournal = false;  // `blax export ...`: the rest goes to blaxexport
  std::optional<fs::path> directory;
  std::vector<std::string> forGame;
};

int usageError(const std::string& message) {
  std::cerr << "blax: " << message << '\n';
  std::cerr << "(blax --help explains the options)\n";
  return 2;
}

// Everything blax does not know is the game's, in order; nullopt after a message.
std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::optional<std::string_view> directory;
    if (arg == "--") {
      options.forGame.insert(options.forGame.end(), argv + i + 1, argv + argc);
      break;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--dir") {
      if (i + 1 == argc) {
        usageError("--dir needs a directory");
        return std::nullopt;
      }
      directory = argv[++i];
    } else if (arg.starts_with("--dir=")) {
      directory = arg.substr(6);
    } else if (arg == "export" && options.forGame.empty() && !options.exportJournal) {
      options.exportJournal = true;
    } else {
      options.forGame.emplace_back(arg);
    }
    if (directory) {
      if (directory->empty()) {
        usageError("--dir needs a directory");
        return std::nullopt;
      }
      std::error_code error;
      options.directory = fs::absolute(*directory, error);
      if (error) {
        usageError("cannot tell where " + std::string(*directory) + " is: " + error.message());
        return std::nullopt;
      }
    }
  }
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that goes away (a printer's FIFO, a closed pipe) fails the write with EPIPE,
  // which the write's caller handles; the signal would end the program on the spot.
  std::signal(SIGPIPE, SIG_IGN);
  auto options = parseOptions(argc, argv);
  if (!options) return 2;
  if (options->help) {
    std::cout << kUsage;
    return 0;
  }
  if (options->version) {
    std::cout << "blax " << blax::kVersion << "\n" << blax::kLicenceNotice;
    return 0;
  }
  const auto installation = blax::launcher::installationOfThisProgram(std::cerr);
  if (!installation) return 1;
  blax::launcher::ProcessSystem system(std::cerr);
  return blax::launcher::launch(
      {options->exportJournal, options->directory, std::move(options->forGame)}, *installation,
      blax::launcher::environmentOfThisProcess(), system, std::cerr);
}
