// blaxinit: creates an empty filebase in the current directory.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "blax_version.h"
#include "filebase/filebase.h"
#include "initializer/initializer.h"
#include "platform/front_end.h"

namespace {

constexpr const char* kUsage =
    "usage: blaxinit [options]\n"
    "\n"
    "Creates an empty BLAX filebase (BISYSLOG.DAT, BI0LG.DAT, BI0DR.DAT, BI0SD.DAT\n"
    "and BI0LD.DAT) in the current directory, after asking on the screen.\n"
    "\n"
    "options:\n"
    "  --window     work in a window of its own instead of the terminal\n"
    "               (BLAX_FRONTEND=window does the same)\n"
    "  --help       show this text\n"
    "  --version    show the version\n";

}  // namespace

int main(int argc, char** argv) {
  // A reader that goes away (a printer's FIFO, a closed pipe) fails the write with EPIPE,
  // which the write's caller handles; the signal would end the program on the spot.
  std::signal(SIGPIPE, SIG_IGN);
  bool windowOption = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("blaxinit %s\n%s", blax::kVersion, blax::kLicenceNotice);
      return 0;
    }
    if (arg == "--window") {
      windowOption = true;
      continue;
    }
    std::fprintf(stderr, "blaxinit: unknown option: %.*s\n\n%s", static_cast<int>(arg.size()),
                 arg.data(), kUsage);
    return 2;
  }

  const auto frontEnd = blax::chooseFrontEnd(windowOption, std::getenv("BLAX_FRONTEND"));
  if (!frontEnd) {
    std::fputs("blaxinit: BLAX_FRONTEND must be window or terminal\n", stderr);
    return 2;
  }

  blax::FrontEndStart start;
  start.program = "blaxinit";
  start.inTerminal = "work";
  start.windowOption = windowOption;
  return blax::runOnFrontEnd(*frontEnd, start, [](blax::Pc& pc) {
    blax::Filebase filebase(".");
    return blax::runInitializer(pc, filebase);
  });
}
