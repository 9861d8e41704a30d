#pragma once
// The launcher's decisions: where the game's working directory is, what is copied into it,
// when a filebase is made, which program runs next, what is said on the way and with which
// exit status blax ends. The processes, the clock and the terminal are reached through
// `LaunchSystem`, so that a test can play the whole start without running a program.

#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace blax::launcher {

// The programs and data of one installation, found from where blax itself lies.
struct Installation {
  std::filesystem::path programs;  // BLAX31, blaxinit, blaxexport
  std::filesystem::path data;      // the shipped factor table and title picture
};

// What the launcher reads of its environment; an empty text is one that is not set.
struct Environment {
  std::string xdgDataHome;  // $XDG_DATA_HOME
  std::string home;         // $HOME
  std::string accountHome;  // the account's home directory in the user database
  std::string frontEnd;     // $BLAX_FRONTEND
};

// What blax was asked to do, its own options already read.
struct Request {
  bool exportJournal = false;                      // `blax export ...`: the rest goes to blaxexport
  std::optional<std::filesystem::path> directory;  // --dir, absolute
  std::vector<std::string> forGame;                // every other argument, in order
};

// The processes, the clock and the terminal, as the launcher uses them.
class LaunchSystem {
 public:
  virtual ~LaunchSystem() = default;
  // Runs the program and waits: its exit code, 128 + the signal that ended it, or -1 when it
  // could not be started (said already). quiet keeps its standard output off the screen.
  virtual int runAndWait(const std::filesystem::path& program, const std::vector<std::string>& args,
                         bool quiet) = 0;
  // Replaces blax by the program (argv[0] is its file name); returns, 1, only when it could
  // not be started, said already.
  virtual int replaceBy(const std::filesystem::path& program,
                        const std::vector<std::string>& args) = 0;
  // Makes the directory the current one, where the programs started later run.
  virtual bool enter(const std::filesystem::path& directory) = 0;
  virtual std::tm localNow() = 0;
  virtual std::chrono::steady_clock::time_point steadyNow() = 0;
  virtual void pause(std::chrono::milliseconds time) = 0;
  // Whether a question can be answered: standard input and the messages are a terminal.
  virtual bool interactive() = 0;
  virtual void waitForEnter() = 0;
};

// $XDG_DATA_HOME/blax, or ~/.local/share/blax where it is unset or not absolute; nullopt when
// no home directory is known.
std::optional<std::filesystem::path> defaultDirectory(const Environment& environment);

// The installation whose programs lie beside `self` (blax's own file); nullopt, said, when
// the game or blaxinit is not there.
std::optional<Installation> installationBeside(const std::filesystem::path& self,
                                               std::ostream& messages);

// Whether the game's first start may follow blaxinit's, which logged a start-up stamp at
// `initialized`: the game's stamp of `now` must sort after it (in blaxinit's minute the game
// writes a second below 10 with a leading blank, blaxinit with a leading "0").
bool gameMayStart(const std::tm& initialized, const std::tm& now);

// Everything after blax's own options: prepares the directory, makes a filebase on the first
// start and replaces blax by the game (or blaxexport). The exit status blax ends with when
// it does not.
int launch(const Request& request, const Installation& installation, const Environment& environment,
           LaunchSystem& system, std::ostream& messages);

}  // namespace blax::launcher
