// blaxinit: creates an empty filebase in the current directory.

#include <cstdio>
#include <memory>

#include "filebase/filebase.h"
#include "initializer/initializer.h"
#include "platform/terminal/terminal.h"
#include "records/fatal_error.h"

int main() {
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
