// The entry points of blax-window.so (platform/window/module.h).

#include <string>
#include <type_traits>
#include <utility>

#include "platform/window/module.h"
#include "platform/window/module_key.h"

extern "C" {

const char* blax_window_module_key() { return blax::window::kModuleKey; }

blax::WindowPc* blax_window_module_open(blax::WindowOptions* options, std::string* unavailable) {
  try {
    return blax::openSdlWindow(std::move(*options)).release();
  } catch (const blax::WindowUnavailable& e) {
    *unavailable = e.what();
    return nullptr;
  }
}

}  // extern "C"

// The program calls them through pointers of these types.
static_assert(std::is_same_v<decltype(blax_window_module_key), blax::window::ModuleKeyEntry>);
static_assert(std::is_same_v<decltype(blax_window_module_open), blax::window::ModuleOpenEntry>);
