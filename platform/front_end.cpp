#include "platform/front_end.h"

#include <strings.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <utility>

#include "platform/printer_host.h"
#include "platform/terminal/terminal.h"
#include "platform/window/window.h"
#include "records/fatal_error.h"

namespace blax {

std::optional<FrontEnd> chooseFrontEnd(bool windowOption, const char* setting) {
  if (windowOption) return FrontEnd::kWindow;
  if (setting == nullptr || *setting == '\0' || strcasecmp(setting, "terminal") == 0)
    return FrontEnd::kTerminal;
  if (strcasecmp(setting, "window") == 0) return FrontEnd::kWindow;
  return std::nullopt;
}

int runOnFrontEnd(FrontEnd frontEnd, const FrontEndStart& start,
                  const std::function<int(Pc&)>& body) {
  const char* program = start.program.c_str();
  std::unique_ptr<TerminalPc> terminal;
  std::unique_ptr<WindowPc> window;
  auto restore = [&] {
    if (terminal) terminal->restore();
    if (window) window->restore();
  };
  try {
    // Printed reports go to the host's line printers, or to the print file in this directory.
    std::unique_ptr<PrinterPorts> printers;
    if (start.printers) printers = openHostPrinters(".");
    if (frontEnd == FrontEnd::kWindow) {
      WindowOptions options;
      options.title = start.program;
      options.printers = std::move(printers);
      window = openWindow(std::move(options));
    } else {
      terminal = openTerminal(std::move(printers));
    }
    const int code = body(window ? window->pc() : terminal->pc());
    restore();
    return code;
  } catch (const WindowUnavailable& e) {
    std::fprintf(stderr, "%s: %s\n%s: to %s in the terminal, start it %s.\n", program, e.what(),
                 program, start.inTerminal.c_str(),
                 start.windowOption ? "without --window" : "with BLAX_FRONTEND=terminal");
    return 1;
  } catch (const FatalError& e) {
    restore();
    std::fprintf(stderr, "%s\n", runtimeErrorReport(e).c_str());
    return 1;
  } catch (const std::exception& e) {
    // Anything else is a fault of the program; the terminal is given back all the same.
    restore();
    std::fprintf(stderr, "%s: internal error: %s\n", program, e.what());
    return 1;
  }
}

}  // namespace blax
