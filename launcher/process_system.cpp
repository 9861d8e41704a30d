/*
 * Runs programs as child processes or in place of the current one, and answers questions about the
 * clock, the terminal and the environment through direct POSIX calls. Both ways of starting a
 * program build their argument array with the same helper and report a failed start on the stream
 * given at construction. The free functions at the end collect the home directory settings and
 * resolve the running executable's path, which is handed on to find the installation around it.
 */
#include "launcher/process_system.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <system_error>
#include <thread>

#include "launcher/game_directory.h"

namespace fs = std::filesystem;

namespace blax::launcher {

namespace {

// argv for a program: its file name, then the arguments; the strings stay in `copies`.
std::vector<char*> argvOf(const fs::path& program, const std::vector<std::string>& args,
                          std::vector<std::string>& copies) {
  // The pointers are taken only once `copies` is complete, since a later push_back could move the
  // strings and leave them dangling. Program /usr/bin/foo with argument "-x" gives "foo", "-x",
  // nullptr; `copies` must outlive the result.
  copies.clear();
  copies.push_back(program.filename().string());
  copies.insert(copies.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

}  // namespace

int ProcessSystem::runAndWait(const fs::path& program, const std::vector<std::string>& args,
                              bool quiet) {
  std::vector<std::string> copies;
  std::vector<char*> argv = argvOf(program, args, copies);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only descriptor 1 is redirected, so the child's error messages still appear.
  if (quiet) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // Like system(): Ctrl+C and Ctrl+\ are the child's to handle while blax waits for it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Ignored signals stay ignored across exec, so without this reset the child would inherit the
  // SIG_IGN set below and not react to Ctrl+C.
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
  // posix_spawn returns the error number itself, hence strerror(spawned) below rather than errno.
  const int spawned =
      ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), ::environ);
  int code = -1;
  if (spawned == 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal gives 128 plus its number, as in a shell: SIGKILL (9) gives 137. A
    // failed start leaves -1.
    code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  } else {
    say(messages_, "cannot start " + program.string() + ": " + std::strerror(spawned));
  }
  ::sigaction(SIGINT, &savedInt, nullptr);
  ::sigaction(SIGQUIT, &savedQuit, nullptr);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return code;
}

// Returns only when execv fails; on success the new program takes over this process.
int ProcessSystem::replaceBy(const fs::path& program, const std::vector<std::string>& args) {
  std::vector<std::string> copies;
  std::vector<char*> argv = argvOf(program, args, copies);
  ::execv(program.c_str(), argv.data());
  say(messages_, "cannot start " + program.string() + ": " + std::strerror(errno));
  return 1;
}

bool ProcessSystem::enter(const fs::path& directory) {
  if (::chdir(directory.c_str()) == 0) return true;
  say(messages_,
      "cannot enter the game directory " + directory.string() + ": " + std::strerror(errno));
  return false;
}

std::tm ProcessSystem::localNow() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  ::localtime_r(&now, &t);
  return t;
}

std::chrono::steady_clock::time_point ProcessSystem::steadyNow() {
  return std::chrono::steady_clock::now();
}

void ProcessSystem::pause(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }

// Standard output is not asked about, so redirecting it alone leaves the answer true.
bool ProcessSystem::interactive() { return ::isatty(STDIN_FILENO) && ::isatty(STDERR_FILENO); }

void ProcessSystem::waitForEnter() {
  std::string line;
  // End of input also ends the wait.
  std::getline(std::cin, line);
}

Environment environmentOfThisProcess() {
  const auto variable = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value != nullptr ? value : "");
  };
  // An unset variable and an empty one both become "".
  Environment environment{variable("XDG_DATA_HOME"), variable("HOME"), "",
                          variable("BLAX_FRONTEND")};
  // The user database is asked only when $HOME cannot tell.
  if (!environment.home.starts_with('/')) {
    const passwd* user = ::getpwuid(::getuid());
    if (user != nullptr && user->pw_dir != nullptr) environment.accountHome = user->pw_dir;
  }
  return environment;
}

std::optional<Installation> installationOfThisProgram(std::ostream& messages) {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) {
    say(messages, "cannot find where blax is installed: " + error.message());
    return std::nullopt;
  }
  return installationBeside(self, messages);
}

}  // namespace blax::launcher
