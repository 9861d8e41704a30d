#pragma once
// Which back end a program meets its user through: the terminal it was started from (as
// always) or a window of its own, and the frame a program's main() runs its work in.

#include <functional>
#include <optional>
#include <string>

#include "platform/pc.h"

namespace blax {

enum class FrontEnd { kTerminal, kWindow };

// The --window option wins; otherwise the BLAX_FRONTEND setting ("window" or "terminal", in
// any case; unset or empty is the terminal). nullopt for any other setting.
std::optional<FrontEnd> chooseFrontEnd(bool windowOption, const char* setting);

// How a program opens its front end, and what its messages say.
struct FrontEndStart {
  std::string program;        // the name every message begins with ("BLAX31")
  std::string inTerminal;     // what the user does in the terminal instead ("play", "work")
  bool windowOption = false;  // the window came from --window, not from BLAX_FRONTEND
  bool printers = false;      // serve the printer ports from the current directory
};

// Opens the front end, runs `body` on its PC and gives the terminal or the window back on
// every way out. Returns body's exit code, or 1 after a message on standard error when the
// front end cannot be opened or the work stops on a fatal or an internal error.
int runOnFrontEnd(FrontEnd frontEnd, const FrontEndStart& start,
                  const std::function<int(Pc&)>& body);

}  // namespace blax
