#include "platform/front_end.h"

#include <strings.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/printer_host.h"
#include "platform/terminal/terminal.h"
#include "platform/window/window.h"
#include "records/fatal_error.h"

namespace blax {

namespace {

// A back end once opened: the PC it hands out, and how its device is given back.
struct OpenedPc {
  std::shared_ptr<void> device;
  Pc* pc = nullptr;
  std::function<void()> restore;
};

template <typename Device>
OpenedPc opened(std::unique_ptr<Device> device) {
  std::shared_ptr<Device> shared = std::move(device);
  Device* raw = shared.get();
  return {shared, &raw->pc(), [raw] { raw->restore(); }};
}

OpenedPc openTerminalPc(const FrontEndStart&, std::unique_ptr<PrinterPorts> printers) {
  return opened(openTerminal(std::move(printers)));
}

OpenedPc openWindowPc(const FrontEndStart& start, std::unique_ptr<PrinterPorts> printers) {
  WindowOptions options;
  options.title = start.program;
  options.printers = std::move(printers);
  return opened(openWindow(std::move(options)));
}

// Every back end a program can meet its user through: the name BLAX_FRONTEND gives it and
// how it is opened. A new back end is one more entry here (and its name in FrontEnd).
struct BackEnd {
  FrontEnd frontEnd;
  const char* setting;
  OpenedPc (*open)(const FrontEndStart&, std::unique_ptr<PrinterPorts>);
};

constexpr BackEnd kBackEnds[] = {
    {FrontEnd::kTerminal, "terminal", openTerminalPc},
    {FrontEnd::kWindow, "window", openWindowPc},
};

}  // namespace

std::optional<FrontEnd> chooseFrontEnd(bool windowOption, const char* setting) {
  if (windowOption) return FrontEnd::kWindow;
  if (setting == nullptr || *setting == '\0') return FrontEnd::kTerminal;
  for (const BackEnd& b : kBackEnds) {
    if (strcasecmp(setting, b.setting) == 0) return b.frontEnd;
  }
  return std::nullopt;
}

int runOnFrontEnd(FrontEnd frontEnd, const FrontEndStart& start,
                  const std::function<int(Pc&)>& body) {
  const char* program = start.program.c_str();
  OpenedPc device;
  auto restore = [&] {
    if (device.restore) device.restore();
  };
  try {
    // Printed reports go to the host's line printers, or to the print file in this directory.
    std::unique_ptr<PrinterPorts> printers;
    if (start.printers) printers = openHostPrinters(".");
    for (const BackEnd& b : kBackEnds) {
      if (b.frontEnd == frontEnd) device = b.open(start, std::move(printers));
    }
    if (device.pc == nullptr) throw std::logic_error("no back end for the front end chosen");
    const int code = body(*device.pc);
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
