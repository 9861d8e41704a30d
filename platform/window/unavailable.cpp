// The window front end in a build without SDL2: it says so.

#include "platform/window/window.h"

namespace blax {

std::unique_ptr<WindowPc> openWindow(WindowOptions) {
  throw WindowUnavailable("the window front end is not built in (SDL2 was missing at build time).");
}

}  // namespace blax
