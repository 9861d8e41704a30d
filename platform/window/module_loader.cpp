#include "platform/window/module_loader.h"

#include <dlfcn.h>

#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/window/module.h"
#include "platform/window/module_key.h"

namespace blax {

namespace fs = std::filesystem;

namespace window {
namespace {

// The programs put their name, "blaxinit: " at the longest, before the message.
constexpr std::size_t kMessageWidth = 70;

// dlerror()'s reason without the module's own path, a missing library said plainly, cut to
// the line where it is too long for it.
std::string loadFailure(const fs::path& module, std::string reason) {
  if (const std::string self = module.string() + ": "; reason.starts_with(self))
    reason.erase(0, self.size());
  constexpr std::string_view kNoFile = ": cannot open shared object file";
  if (const auto at = reason.find(kNoFile); at != std::string::npos)
    reason = reason.substr(0, at) + " is missing";
  std::string message = "the window front end cannot be loaded: " + reason + ".";
  if (message.size() <= kMessageWidth) return message;
  std::size_t cut = kMessageWidth - 3;
  while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) --cut;
  return message.substr(0, cut) + "...";
}

}  // namespace

std::vector<fs::path> moduleCandidates(const fs::path& program) {
  const fs::path folder = program.parent_path();
  return {folder / kModuleFile,
          (folder / BLAX_WINDOW_MODULE_FROM_PROGRAMS / kModuleFile).lexically_normal()};
}

std::unique_ptr<WindowPc> openWindowThrough(const std::vector<fs::path>& candidates,
                                            WindowOptions options) {
  const fs::path* module = nullptr;
  for (const fs::path& candidate : candidates) {
    std::error_code error;
    if (candidate.is_absolute() && fs::is_regular_file(candidate, error)) {
      module = &candidate;
      break;
    }
  }
  if (module == nullptr)
    throw WindowUnavailable(std::string(kModuleFile) +
                            " is missing: install the package blax-window.");
  // Bound in full now, so that a missing symbol stops the start and not a game half-way. The
  // module stays loaded until the program ends: the window's objects are its code, and
  // SDL's libraries are not made to be unloaded.
  void* handle = ::dlopen(module->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = ::dlerror();
    throw WindowUnavailable(loadFailure(*module, reason != nullptr ? reason : "unknown error"));
  }
  auto* key = reinterpret_cast<ModuleKeyEntry*>(::dlsym(handle, kModuleKeyEntry));
  auto* open = reinterpret_cast<ModuleOpenEntry*>(::dlsym(handle, kModuleOpenEntry));
  if (key == nullptr || open == nullptr || std::strcmp(key(), kModuleKey) != 0) {
    ::dlclose(handle);
    throw WindowUnavailable("the window front end " + std::string(kModuleFile) +
                            " is from another build of BLAX.");
  }
  std::string unavailable;
  WindowPc* window = open(&options, &unavailable);
  if (window == nullptr) throw WindowUnavailable(unavailable);
  return std::unique_ptr<WindowPc>(window);
}

}  // namespace window

std::unique_ptr<WindowPc> openWindow(WindowOptions options) {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error)
    throw WindowUnavailable("the window front end cannot be found (" + error.message() + ").");
  return window::openWindowThrough(window::moduleCandidates(program), std::move(options));
}

}  // namespace blax
