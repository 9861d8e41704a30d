#pragma once
// The window module, blax-window.so, and the programs that load it: the module links SDL2 and
// holds the window back end; a program looks up its two entry points by name once a window is
// asked for. Objects of the classes below pass between the two, so both must come from the
// same build: the module's key (module_key.cmake) says which it comes from.

#include <string>

#include "platform/window/window.h"

namespace blax::window {

inline constexpr char kModuleFile[] = "blax-window.so";
inline constexpr char kModuleKeyEntry[] = "blax_window_module_key";
inline constexpr char kModuleOpenEntry[] = "blax_window_module_open";

extern "C" {
// The key the module was built with.
using ModuleKeyEntry = const char*();
// openSdlWindow(std::move(*options)): the window, owned by the caller; null, with the reason
// in *unavailable, where no window can be opened.
using ModuleOpenEntry = WindowPc*(WindowOptions* options, std::string* unavailable);
}

}  // namespace blax::window
