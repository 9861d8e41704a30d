// blaxclass: the class on one screen, a live web page of every market area in a game
// folder's journal, for the teacher (and, with --listen, for the class network).

#include <signal.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "blax_version.h"
#include "export/class_server.h"

namespace {

constexpr std::string_view kUsage =
    "usage: blaxclass [--dir DIR] [--port N] [--listen ADDR] [--periods N]\n"
    "\n"
    "Serves a web page of every market area in the game folder's journal\n"
    "(BIJOURNL.DB): the stores, their managers, net worth and rank, who has\n"
    "committed this period, and charts of sales, net profit, net worth and market\n"
    "share. The page follows the games as they are played; each area links to its\n"
    "debrief (PDF, workbook) and its decisions. The journal is only read: nothing\n"
    "is written to the folder.\n"
    "\n"
    "options:\n"
    "  --dir DIR      the game folder (default: the current directory)\n"
    "  --port N       the port to serve on, 1..65535 (default: a free one)\n"
    "  --listen ADDR  serve the address ADDR of this machine (0.0.0.0: all of\n"
    "                 them) for the class network; the printed address then\n"
    "                 holds a token that every request needs (default: this\n"
    "                 machine only, 127.0.0.1, without a token)\n"
    "  --periods N    the class plays markets of N periods, 9..26, as the game\n"
    "                 was told with --periods N: a market of that length shows\n"
    "                 \"of N\", the others \"of ?\"\n"
    "  --help         show this text\n"
    "  --version      show the version\n";

int usageError(const std::string& message) {
  std::cerr << "blaxclass: " << message << "\n(blaxclass --help explains the options)\n";
  return 2;
}

// The whole text has to be one decimal number inside lo..hi, both ends included. For 1..65535,
// "8080" gives 8080, while "80a" fails because the parse stops before the end, and "0", "+80" and
// "" give nullopt too.
std::optional<int> wholeNumber(std::string_view text, int lo, int hi) {
  int n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || n < lo || n > hi) {
    return std::nullopt;
  }
  return n;
}

// The address to print: an address of every interface is opened through this machine's name.
std::string printable(std::string url, const std::string& address) {
  // A url for one particular address comes back unchanged. For the two wildcard addresses the url
  // must hold the address literally, since the replacement starts where it is found.
  if (address != "0.0.0.0" && address != "::") return url;
  // The array starts zeroed and gethostname is given one byte less than its size, so the name ends
  // in a zero byte even if it was cut short.
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return url;
  // An IPv6 address stands in brackets in a URL, so "::" is searched for as "[::]". Only that
  // stretch is replaced; the rest of the url stays.
  const std::string from = address == "::" ? "[::]" : address;
  url.replace(url.find(from), from.size(), name);
  return url;
}

}  // namespace

// LeakSanitizer looks this function up by its exact C name, hence extern "C". A build without the
// sanitizer has no caller for it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

// Returns 2 for a bad command line, 1 when the folder is missing or the address cannot be bound,
// and 0 after the server has ended. Arguments are taken from left to right, so --help acts at once
// unless an earlier argument was already refused.
int main(int argc, char** argv) {
  blax::ClassServerOptions options;
  bool listen = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--version") {
      std::cout << "blaxclass " << blax::kVersion << "\n" << blax::kLicenceNotice;
      return 0;
    }
    // Unknown names are turned away before a value is asked for, so the message for a missing
    // value names an option that exists.
    if (arg != "--dir" && arg != "--port" && arg != "--listen" && arg != "--periods") {
      return usageError("unknown option: " + std::string(arg));
    }
    if (i + 1 >= argc) return usageError(std::string(arg) + " needs a value");
    const std::string value = argv[++i];
    if (arg == "--dir") {
      options.directory = value;
    } else if (arg == "--port") {
      const auto port = wholeNumber(value, 1, 65535);
      if (!port) return usageError("--port must be a number 1..65535, not '" + value + "'");
      options.port = *port;
    } else if (arg == "--listen") {
      if (value.empty()) return usageError("--listen needs an address of this machine");
      options.address = value;
      listen = true;
    } else {
      const auto length = wholeNumber(value, 9, 26);
      if (!length) return usageError("--periods must be a whole number 9..26, not '" + value + "'");
      options.announcedLength = *length;
    }
  }
  std::error_code ec;
  // With the error_code overload, a path that cannot be examined counts as no folder instead of
  // throwing.
  if (!std::filesystem::is_directory(options.directory, ec)) {
    std::cerr << "blaxclass: " << options.directory.string() << ": there is no such folder\n";
    return 1;
  }
  if (listen) options.token = blax::newClassToken();

  // The signals that end the server are taken by a thread of their own, which stops it.
  sigset_t ending;
  sigemptyset(&ending);
  for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, s);
  // A new thread inherits its creator's signal mask, so this must come before the server and the
  // watcher exist. Otherwise a signal could reach a thread that does not block it and end the
  // process without server.stop().
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  // Copied now because options is moved into the server on the next line, and printable still
  // needs the address.
  const std::string address = options.address;
  blax::ClassServer server(std::move(options));
  std::string error;
  if (!server.bind(error)) {
    std::cerr << "blaxclass: " << error << "\n";
    return 1;
  }
  // Printed after bind has succeeded, and flushed by endl because run() then holds this thread
  // until the server ends.
  std::cout << "The class view is served at this address (Ctrl+C ends it):\n"
            << printable(server.url(), address) << std::endl;
  std::thread watcher([&] {
    int signal = 0;
    sigwait(&ending, &signal);
    server.stop();
  });
  server.run();
  // The server may also end without a signal (its socket failed): the watcher is woken.
  ::kill(::getpid(), SIGTERM);
  // If a signal ended the server, the watcher has already left sigwait and the extra SIGTERM stays
  // pending, blocked, until the process exits.
  watcher.join();
  return 0;
}
