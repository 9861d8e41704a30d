#include "launcher/launcher.h"

#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "launcher/game_directory.h"

namespace fs = std::filesystem;

namespace blax::launcher {

namespace {

// Installed beside blax; the data directory is found from there, so that an installation
// under any prefix finds its own files.
constexpr const char* kGame = "BLAX31";
constexpr const char* kInitializer = "blaxinit";
constexpr const char* kExport = "blaxexport";
constexpr const char* kJournal = "BIJOURNL.DB";

// Options of the game that blaxinit understands too: the front end both of them use.
constexpr std::string_view kFrontEndOptions[] = {"--window"};

// A program's exit code as blax's own: 1 for one that could not be started.
int statusOf(int code) { return code < 0 ? 1 : code; }

bool windowAskedFor(const std::vector<std::string>& forGame, const Environment& environment) {
  return std::find(forGame.begin(), forGame.end(), "--window") != forGame.end() ||
         environment.frontEnd == "window";
}

// The window front end is a package of its own; without it the game could only say so
// after the directory was prepared.
bool windowInstalled(const Installation& installation, bool byOption, std::ostream& messages) {
#if BLAX_WINDOW_BUILT
  const fs::path module =
      (installation.programs / BLAX_WINDOW_MODULE_FROM_PROGRAMS / "blax-window.so")
          .lexically_normal();
  if (::access(module.c_str(), R_OK) == 0 ||
      ::access((installation.programs / "blax-window.so").c_str(), R_OK) == 0) {
    return true;
  }
  say(messages, "the window front end is not installed: install the package blax-window,");
  say(messages, byOption ? "or start blax without --window to play in the terminal."
                         : "or start blax with BLAX_FRONTEND=terminal to play in the terminal.");
  return false;
#else
  (void)installation, (void)byOption, (void)messages;
  return true;  // the game says that its build has no window
#endif
}

// `blax export ...`: blaxexport on the game directory's journal, unless another is named.
int startExport(const Installation& installation, const fs::path& directory,
                std::vector<std::string> args, LaunchSystem& system, std::ostream& messages) {
  const fs::path program = installation.programs / kExport;
  if (::access(program.c_str(), X_OK) != 0) {
    say(messages, "blaxexport is not installed: install the package blax-export.");
    return 1;
  }
  bool journalGiven = false;
  for (const auto& arg : args) {
    if (arg == "--") break;
    journalGiven = journalGiven || arg == "--journal" || arg.starts_with("--journal=");
  }
  if (!journalGiven) args.insert(args.begin(), {"--journal", (directory / kJournal).string()});
  return system.replaceBy(program, args);
}

// BLAX31 refuses a start whose time stamp does not sort after the one blaxinit logged: wait
// until it sorts after. The usual wait is for the next second; only a longer one is worth a
// word.
void waitUntilTheGameMayStart(const std::tm& initialized, LaunchSystem& system,
                              std::ostream& messages) {
  const auto start = system.steadyNow();
  bool told = false;
  while (!gameMayStart(initialized, system.localNow())) {
    if (!told && system.steadyNow() - start > std::chrono::milliseconds(1500)) {
      messages << "blax: the new filebase is ready; the game starts in a few seconds ...\n";
      told = true;
    }
    system.pause(std::chrono::milliseconds(100));
  }
}

// The directory's first filebase: made here for a window (so that a first start opens one
// window, the game's, and not blaxinit's before it), else by blaxinit on its own screen.
// The exit status when the game is not to start.
std::optional<int> makeFirstFilebase(const Request& request, const Installation& installation,
                                     const fs::path& directory, bool window, LaunchSystem& system,
                                     std::ostream& messages) {
  if (window) {
    if (!makeFilebase(directory, system.localNow(), messages)) return 1;
    waitUntilTheGameMayStart(system.localNow(), system, messages);
    return std::nullopt;
  }
  std::vector<std::string> frontEnd;
  for (const auto& arg : request.forGame) {
    for (const auto option : kFrontEndOptions) {
      if (arg == option) frontEnd.push_back(arg);
    }
  }
  const int code = system.runAndWait(installation.programs / kInitializer, frontEnd, false);
  const std::tm initialized = system.localNow();
  if (code != 0) return statusOf(code);
  if (noFilebase(directory)) {
    // Esc at blaxinit's question: nothing was played, which a script may want to know.
    say(messages,
        "no filebase was made in " + directory.string() + ", so the game was not started");
    return 1;
  }
  waitUntilTheGameMayStart(initialized, system, messages);
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> defaultDirectory(const Environment& environment) {
  if (environment.xdgDataHome.starts_with('/')) return fs::path(environment.xdgDataHome) / "blax";
  const std::string& home =
      environment.home.starts_with('/') ? environment.home : environment.accountHome;
  if (!home.starts_with('/')) return std::nullopt;
  return fs::path(home) / ".local" / "share" / "blax";
}

std::optional<Installation> installationBeside(const fs::path& self, std::ostream& messages) {
  Installation installation{self.parent_path(),
                            (self.parent_path() / BLAX_DATA_FROM_PROGRAMS).lexically_normal()};
  for (const char* program : {kGame, kInitializer}) {
    if (::access((installation.programs / program).c_str(), X_OK) != 0) {
      say(messages, std::string(program) + " is not installed beside blax in " +
                        installation.programs.string());
      return std::nullopt;
    }
  }
  return installation;
}

bool gameMayStart(const std::tm& initialized, const std::tm& now) {
  const bool sameMinute = now.tm_year == initialized.tm_year &&
                          now.tm_yday == initialized.tm_yday &&
                          now.tm_hour == initialized.tm_hour && now.tm_min == initialized.tm_min;
  return !sameMinute || (now.tm_sec >= 10 && now.tm_sec > initialized.tm_sec);
}

int launch(const Request& request, const Installation& installation, const Environment& environment,
           LaunchSystem& system, std::ostream& messages) {
  auto directory = request.directory ? request.directory : defaultDirectory(environment);
  const auto noDirectory = [&] {
    say(messages, "cannot tell the home directory; give the game directory with --dir DIR");
    return 1;
  };
  if (request.exportJournal) {
    if (!directory) return noDirectory();
    return startExport(installation, *directory, request.forGame, system, messages);
  }
  const fs::path game = installation.programs / kGame;
  // The game judges its own options before anything is made: with --help last it reads
  // them all and, when it takes them, only shows its usage.
  if (!request.forGame.empty()) {
    std::vector<std::string> check(request.forGame);
    check.emplace_back("--help");
    if (const int code = system.runAndWait(game, check, true); code != 0) return statusOf(code);
  }
  // The game answers these without playing: there is nothing to prepare for them.
  for (const auto& arg : request.forGame) {
    if (arg == "--help" || arg == "-h" || arg == "--version") {
      return system.replaceBy(game, request.forGame);
    }
  }

  const bool window = windowAskedFor(request.forGame, environment);
  const bool byOption = std::find(request.forGame.begin(), request.forGame.end(), "--window") !=
                        request.forGame.end();
  if (window && !windowInstalled(installation, byOption, messages)) return 1;
  if (!directory) return noDirectory();
  if (!factorTableAvailable(installation, *directory, messages) ||
      !prepareDirectory(*directory, !request.directory, messages) ||
      !copyData(installation, *directory, system, messages) || !system.enter(*directory)) {
    return 1;
  }

  if (!gameFilesUsable(*directory, messages)) return 1;
  if (noFilebase(*directory)) {
    if (const auto status =
            makeFirstFilebase(request, installation, *directory, window, system, messages)) {
      return *status;
    }
  }
  if (!gameFilesUsable(*directory, messages)) return 1;
  return system.replaceBy(game, request.forGame);
}

}  // namespace blax::launcher
