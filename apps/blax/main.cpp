// blax: starts an installed BLAX. It prepares the game's working directory (the user's own,
// or a shared one given with --dir), copies the shipped factor table and title picture there
// when they are missing, makes a filebase with blaxinit on the first start, and then runs
// BLAX31 in that directory with the rest of the command line.

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "blax_version.h"
#include "filebase/atomic_file_set.h"
#include "filebase/filebase.h"
#include "filebase/shared_folder.h"
#include "filebase/startup_stamp.h"
#include "initializer/initial_records.h"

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

// Installed beside blax; the data directory is found from there, so that an installation
// under any prefix finds its own files.
constexpr const char* kGame = "BLAX31";
constexpr const char* kInitializer = "blaxinit";
constexpr const char* kTitlePicture = "blax31x.PCX";
constexpr const char* kExport = "blaxexport";
constexpr const char* kJournal = "BIJOURNL.DB";

// Options of the game that blaxinit understands too: the front end both of them use.
constexpr std::string_view kFrontEndOptions[] = {"--window"};

struct Options {
  bool help = false;
  bool version = false;
  bool exportJournal = false;  // `blax export ...`: the rest goes to blaxexport
  std::optional<fs::path> directory;
  std::vector<std::string> forGame;
};

void say(const std::string& message) { std::cerr << "blax: " << message << '\n'; }

int usageError(const std::string& message) {
  say(message);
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

// $XDG_DATA_HOME/blax, or ~/.local/share/blax where it is unset or not absolute.
std::optional<fs::path> defaultDirectory() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return fs::path(data) / "blax";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    const passwd* user = ::getpwuid(::getuid());
    home = user != nullptr ? user->pw_dir : nullptr;
  }
  if (home == nullptr || home[0] != '/') return std::nullopt;
  return fs::path(home) / ".local" / "share" / "blax";
}

struct Installation {
  fs::path programs;  // BLAX31 and blaxinit
  fs::path data;      // the shipped factor table and title picture
};

std::optional<Installation> findInstallation() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) {
    say("cannot find where blax is installed: " + error.message());
    return std::nullopt;
  }
  Installation installation{self.parent_path(),
                            (self.parent_path() / BLAX_DATA_FROM_PROGRAMS).lexically_normal()};
  for (const char* program : {kGame, kInitializer}) {
    if (::access((installation.programs / program).c_str(), X_OK) != 0) {
      say(std::string(program) + " is not installed beside blax in " +
          installation.programs.string());
      return std::nullopt;
    }
  }
  return installation;
}

// Runs program with args and waits for it; its exit code, 128 + the signal that ended it, or
// -1 when it could not be started. stdoutToNull keeps its standard output off the screen.
int runAndWait(const fs::path& program, const std::vector<std::string>& args,
               bool stdoutToNull = false) {
  std::vector<char*> argv;
  std::string name = program.filename().string();
  argv.push_back(name.data());
  std::vector<std::string> copies(args);
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdoutToNull) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // Like system(): Ctrl+C and Ctrl+\ are the child's to handle while blax waits for it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  struct sigaction ignore {
  }, savedInt{}, savedQuit{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGINT, &ignore, &savedInt);
  ::sigaction(SIGQUIT, &ignore, &savedQuit);

  pid_t pid = 0;
  const int spawned =
      ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), ::environ);
  int code = -1;
  if (spawned == 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  } else {
    say("cannot start " + program.string() + ": " + std::strerror(spawned));
  }
  ::sigaction(SIGINT, &savedInt, nullptr);
  ::sigaction(SIGQUIT, &savedQuit, nullptr);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return code;
}

// Anything at the name counts, a dangling symbolic link too: it is not ours to replace.
bool present(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

// XDG Base Directory asks for the data home to be made with mode 0700
// when it is missing; the folders above it are made as usual.
void makeDataHome(const fs::path& directory, std::error_code& error) {
  const fs::path dataHome = directory.parent_path();
  if (present(dataHome)) return;
  fs::create_directories(dataHome.parent_path(), error);
  if (error) return;
  if (::mkdir(dataHome.c_str(), 0700) != 0 && errno != EEXIST)
    error.assign(errno, std::generic_category());
}

// Makes the directory when missing and proves that files can be made in it. The default
// directory's data home is made private (isDefault).
bool prepareDirectory(const fs::path& directory, bool isDefault) {
  std::error_code error;
  const fs::file_status status = fs::status(directory, error);
  if (error && status.type() != fs::file_type::not_found) {
    // A folder on the way that may not be searched: the reason, not "not a directory".
    say("cannot use " + directory.string() + " as the game directory: " + error.message());
    return false;
  }
  if (present(directory) && !fs::is_directory(status)) {
    say("cannot use " + directory.string() + " as the game directory: it is not a directory");
    return false;
  }
  error.clear();
  if (isDefault) makeDataHome(directory, error);
  if (!error) fs::create_directories(directory, error);
  if (error) {
    say("cannot create the game directory " + directory.string() + ": " + error.message());
    return false;
  }
  const fs::path probe = directory / (".blax-write-check-" + std::to_string(::getpid()));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    say("cannot write in the game directory " + directory.string() + ": " + std::strerror(errno));
    return false;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

// Copied under a fresh temporary name (made where nothing stood, never through a link) and
// renamed, so that a copy cut short (a full disk) never stands in the directory as the real
// file, where it would be kept from then on. In a shared folder the copy is the group's.
bool copyInto(const fs::path& shipped, const fs::path& directory) {
  const fs::path target = directory / shipped.filename();
  std::error_code error;
  std::ifstream in(shipped, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (!in && !in.eof()) error.assign(EIO, std::generic_category());
  fs::path temporary;
  int fd = -1;
  if (!error) {
    fd = blax::createFreshFile(directory / (".blax-copy-" + shipped.filename().string()), 0666,
                               temporary);
    if (fd < 0) error.assign(errno, std::generic_category());
  }
  std::size_t done = 0;
  while (!error && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error.assign(n < 0 ? errno : EIO, std::generic_category());
    if (n > 0) done += static_cast<std::size_t>(n);
  }
  if (!error && ::fsync(fd) != 0) error.assign(errno, std::generic_category());
  if (fd >= 0 && ::close(fd) != 0 && !error) error.assign(errno, std::generic_category());
  if (!error) fs::rename(temporary, target, error);
  if (error) {
    std::error_code ignored;
    if (!temporary.empty()) fs::remove(temporary, ignored);
    say("cannot copy " + shipped.string() + " to " + directory.string() + ": " + error.message());
    return false;
  }
  return true;
}

// The files the game will open, checked before it starts: one this account may not open,
// or something else than a file under a game file's name, is said here with the reason and
// the way out. The log is opened for writing always; the other filebase files only when
// their mode lets anybody write them (one made read-only on purpose is refused at the save).
bool gameFilesUsable(const fs::path& directory) {
  const char* const writable[] = {blax::kSystemLogFile, blax::kActivitySummaryFile,
                                  blax::kStoreDetailFile, blax::kHistoryFile, blax::kDecisionFile};
  const char* const readable[] = {blax::kFactorFile, blax::kLockFile};
  const auto usable = [&](const char* name, bool write) {
    const fs::path path = directory / name;
    if (!present(path)) return true;
    if (const std::string odd = blax::oddEntry(path); !odd.empty()) {
      say(blax::oddEntryMessage(name, odd).substr(1));
      return false;
    }
    std::error_code error;
    const auto perms = fs::status(path, error).permissions();
    const bool anyWrite =
        (perms & (fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write)) !=
        fs::perms::none;
    const int mode =
        R_OK | (write && (anyWrite || name == std::string(blax::kSystemLogFile)) ? W_OK : 0);
    if (::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) != 0 && errno == EACCES) {
      say(std::string(name) + ": permission denied (" + blax::permissionFacts(path) + ").");
      std::cerr << "      " << blax::kAskForGroupWrite << '\n';
      return false;
    }
    return true;
  };
  for (const char* name : writable) {
    if (!usable(name, true)) return false;
  }
  for (const char* name : readable) {
    if (!usable(name, false)) return false;
  }
  return true;
}

std::optional<std::string> contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A shipped table that differs from the directory's and was made after it: the directory's
// may have been tuned for the class, so the choice is left to the teacher.
void mentionNewerFactorTable(const fs::path& shipped, const fs::path& kept) {
  std::error_code error;
  const auto shippedTime = fs::last_write_time(shipped, error);
  if (error) return;
  const auto keptTime = fs::last_write_time(kept, error);
  if (error || shippedTime <= keptTime) return;
  const auto a = contents(shipped), b = contents(kept);
  if (!a || !b || *a == *b) return;
  std::cerr << "blax: a newer factor table is installed:\n"
            << "        " << shipped.string() << "\n"
            << "      The game directory keeps its own:\n"
            << "        " << kept.string() << "\n"
            << "      To play with the new one, delete the directory's copy; blax copies\n"
            << "      the installed one on the next start.\n";
  if (::isatty(STDIN_FILENO) && ::isatty(STDERR_FILENO)) {
    std::cerr << "Press Enter to start the game." << std::flush;
    std::string line;
    std::getline(std::cin, line);
  }
}

// Checked before anything is made: a directory with its own table needs none installed.
bool factorTableAvailable(const Installation& installation, const fs::path& directory) {
  if (present(directory / blax::kFactorFile) || fs::exists(installation.data / blax::kFactorFile)) {
    return true;
  }
  say(std::string("the factor table ") + blax::kFactorFile + " is not installed in " +
      installation.data.string());
  return false;
}

bool copyData(const Installation& installation, const fs::path& directory) {
  const fs::path shippedFactors = installation.data / blax::kFactorFile;
  const fs::path factors = directory / blax::kFactorFile;
  if (present(factors)) {
    mentionNewerFactorTable(shippedFactors, factors);
  } else if (!copyInto(shippedFactors, directory)) {
    return false;
  }
  // Without its picture the game shows the title as text.
  const fs::path shippedPicture = installation.data / kTitlePicture;
  if (!present(directory / kTitlePicture) && fs::exists(shippedPicture)) {
    return copyInto(shippedPicture, directory);
  }
  return true;
}

// A first start finds no file of the filebase at all; any part of one is left for BLAX31,
// whose messages say what is wrong with it.
bool noFilebase(const fs::path& directory) {
  for (const char* name : {blax::kSystemLogFile, blax::kActivitySummaryFile, blax::kStoreDetailFile,
                           blax::kHistoryFile, blax::kDecisionFile, blax::kCommitMarkerFile}) {
    if (present(directory / name)) return false;
  }
  return true;
}

std::tm localNow() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  ::localtime_r(&now, &t);
  return t;
}

// BLAX31 refuses a start whose time stamp does not sort after the one blaxinit logged. In
// blaxinit's minute the game writes seconds below 10 with a leading blank, blaxinit with a
// leading "0", so such a start sorts first and fails. A later second of 10 or more, or the
// next minute, lets the game's first start pass.
void waitUntilTheGameMayStart(const std::tm& initialized) {
  const auto ready = [&](const std::tm& t) {
    const bool sameMinute = t.tm_year == initialized.tm_year && t.tm_yday == initialized.tm_yday &&
                            t.tm_hour == initialized.tm_hour && t.tm_min == initialized.tm_min;
    return !sameMinute || (t.tm_sec >= 10 && t.tm_sec > initialized.tm_sec);
  };
  // The usual wait is for the next second; only a longer one is worth a word.
  const auto start = std::chrono::steady_clock::now();
  bool told = false;
  while (!ready(localNow())) {
    if (!told && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(1500)) {
      std::cerr << "blax: the new filebase is ready; the game starts in a few seconds ...\n";
      told = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// The empty filebase blaxinit makes, made here without its screen: a first start in a
// window then opens one window, the game's, and not blaxinit's before it.
bool makeFilebase(const fs::path& directory) {
  const std::tm now = localNow();
  const blax::StampTime time{now.tm_year + 1900, now.tm_mon + 1, now.tm_mday,
                             now.tm_hour,        now.tm_min,     now.tm_sec};
  blax::Filebase filebase(directory);
  blax::AtomicFileSet set(filebase.fileOps(), directory);
  for (const auto& file :
       blax::initialFilebase(blax::makeStartupStamp(time, blax::SecondsPadding::kZero))) {
    if (const blax::IoStatus s = set.stage(file.name, file.bytes); !s.ok()) {
      say("cannot make the filebase in " + directory.string() + ": " + file.name + ": " +
          blax::describeOsError(s.code));
      return false;
    }
  }
  // Past its commit point the filebase is there; the game finishes what was left undone.
  if (const blax::IoStatus s = set.commit(); !s.ok() && !set.landed()) {
    say("cannot make the filebase in " + directory.string() + ": " + set.failedFile() + ": " +
        blax::describeOsError(s.code));
    return false;
  }
  return true;
}

bool windowAskedFor(const std::vector<std::string>& forGame) {
  for (const auto& arg : forGame) {
    if (arg == "--window") return true;
  }
  const char* frontEnd = std::getenv("BLAX_FRONTEND");
  return frontEnd != nullptr && std::string_view(frontEnd) == "window";
}

// The window front end is a package of its own; without it the game could only say so
// after the directory was prepared.
bool windowInstalled(const Installation& installation, bool byOption) {
#if BLAX_WINDOW_BUILT
  const fs::path module =
      (installation.programs / BLAX_WINDOW_MODULE_FROM_PROGRAMS / "blax-window.so")
          .lexically_normal();
  if (::access(module.c_str(), R_OK) == 0 ||
      ::access((installation.programs / "blax-window.so").c_str(), R_OK) == 0) {
    return true;
  }
  say("the window front end is not installed: install the package blax-window,");
  say(byOption ? "or start blax without --window to play in the terminal."
               : "or start blax with BLAX_FRONTEND=terminal to play in the terminal.");
  return false;
#else
  (void)installation, (void)byOption;
  return true;  // the game says that its build has no window
#endif
}

// `blax export ...`: blaxexport on the game directory's journal, unless another is named.
int startExport(const Installation& installation, const fs::path& directory,
                std::vector<std::string> args) {
  const fs::path program = installation.programs / kExport;
  if (::access(program.c_str(), X_OK) != 0) {
    say("blaxexport is not installed: install the package blax-export.");
    return 1;
  }
  bool journalGiven = false;
  for (const auto& arg : args) {
    if (arg == "--") break;
    journalGiven = journalGiven || arg == "--journal" || arg.starts_with("--journal=");
  }
  if (!journalGiven) {
    args.insert(args.begin(), (directory / kJournal).string());
    args.insert(args.begin(), "--journal");
  }
  std::vector<char*> argv;
  std::string name = kExport;
  argv.push_back(name.data());
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  say("cannot start " + program.string() + ": " + std::strerror(errno));
  return 1;
}

// Replaces blax by the game; returns only when it cannot be started.
int startGame(const fs::path& game, std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string name = kGame;
  argv.push_back(name.data());
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  ::execv(game.c_str(), argv.data());
  say("cannot start " + game.string() + ": " + std::strerror(errno));
  return 1;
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

  const auto installation = findInstallation();
  if (!installation) return 1;
  if (options->exportJournal) {
    auto directory = options->directory;
    if (!directory) directory = defaultDirectory();
    if (!directory) {
      say("cannot tell the home directory; give the game directory with --dir DIR");
      return 1;
    }
    return startExport(*installation, *directory, options->forGame);
  }
  const fs::path game = installation->programs / kGame;
  // The game judges its own options before anything is made: with --help last it reads
  // them all and, when it takes them, only shows its usage.
  if (!options->forGame.empty()) {
    std::vector<std::string> check(options->forGame);
    check.emplace_back("--help");
    const int code = runAndWait(game, check, true);
    if (code != 0) return code < 0 ? 1 : code;
  }

  // The game answers these without playing: there is nothing to prepare for them.
  for (const auto& arg : options->forGame) {
    if (arg == "--help" || arg == "-h" || arg == "--version") {
      return startGame(game, options->forGame);
    }
  }

  const bool byOption = std::find(options->forGame.begin(), options->forGame.end(), "--window") !=
                        options->forGame.end();
  if (windowAskedFor(options->forGame) && !windowInstalled(*installation, byOption)) return 1;
  auto directory = options->directory;
  if (!directory) directory = defaultDirectory();
  if (!directory) {
    say("cannot tell the home directory; give the game directory with --dir DIR");
    return 1;
  }
  if (!factorTableAvailable(*installation, *directory) ||
      !prepareDirectory(*directory, !options->directory) || !copyData(*installation, *directory)) {
    return 1;
  }
  if (::chdir(directory->c_str()) != 0) {
    say("cannot enter the game directory " + directory->string() + ": " + std::strerror(errno));
    return 1;
  }

  if (!gameFilesUsable(".")) return 1;
  if (noFilebase(".") && windowAskedFor(options->forGame)) {
    if (!makeFilebase(".")) return 1;
    waitUntilTheGameMayStart(localNow());
  } else if (noFilebase(".")) {
    std::vector<std::string> frontEnd;
    for (const auto& arg : options->forGame) {
      for (const auto option : kFrontEndOptions) {
        if (arg == option) frontEnd.push_back(arg);
      }
    }
    const int code = runAndWait(installation->programs / kInitializer, frontEnd);
    const std::tm initialized = localNow();
    if (code != 0) return code < 0 ? 1 : code;
    if (noFilebase(".")) {
      // Esc at blaxinit's question: nothing was played, which a script may want to know.
      say("no filebase was made in " + directory->string() + ", so the game was not started");
      return 1;
    }
    waitUntilTheGameMayStart(initialized);
  }

  if (!gameFilesUsable(".")) return 1;
  return startGame(game, options->forGame);
}
