// blaxinit: creates an empty filebase in the current directory.

#include <csignal>
#include <cstdio>
#include <memory>
#include <string_view>

#include "blax_version.h"
#include "filebase/filebase.h"
#include "initializer/initializer.h"
#include "platform/terminal/terminal.h"
#include "records/fatal_error.h"

namespace {

constexpr const char* kUsage =
    "usage: blaxinit [options]\n"
    "\n"
    "Creates an empty BLAX filebase (BISYSLOG.DAT, BI0LG.DAT, BI0DR.DAT, BI0SD.DAT and\n"
    "BI0LD.DAT) in the current directory, after asking on the screen.\n"
    "\n"
    "options:\n"
    "  --help       show this text\n"
    "  --version    show the version\n";

}  // namespace

int main(int argc, char** argv) {
  // A reader that goes away (a printer's FIFO, a closed pipe) fails the write with EPIPE,
  // which the write's caller handles; the signal would end the program on the spot.
  std::signal(SIGPIPE, SIG_IGN);
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("blaxinit %s\n", blax::kVersion);
      return 0;
    }
    std::fprintf(stderr, "blaxinit: unknown option: %.*s\n\n%s", static_cast<int>(arg.size()),
                 arg.data(), kUsage);
    return 2;
  }

  std::unique_ptr<blax::TerminalPc> terminal;
  try {
    terminal = blax::openTerminal();
    blax::Filebase filebase(".");
    int code = blax::runInitializer(terminal->pc(), filebase);
    terminal->restore();
    return code;
  } catch (const blax::FatalError& e) {
    if (terminal) terminal->restore();
    std::fprintf(stderr, "%s\n", blax::runtimeErrorReport(e).c_str());
    return 1;
  }
}
