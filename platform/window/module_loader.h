#pragma once
// Where a program finds the window module, and how it opens a window through it. Only fixed
// places derived from the program's own file are tried: beside it (the build tree) and the
// installation's library folder (lib/blax/ under the prefix). Neither the environment nor
// the current directory, which is often a class's shared folder, can choose the code loaded.

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/window/window.h"

namespace blax::window {

// The places a program whose real path is `program` looks for blax-window.so, in order.
std::vector<std::filesystem::path> moduleCandidates(const std::filesystem::path& program);

// A window through the module at the first of `candidates` that exists. Throws
// WindowUnavailable, its message fitting an 80-column line after the program's name, when
// none exists, when that one cannot be loaded or is from another build, and when the module
// cannot open a window.
std::unique_ptr<WindowPc> openWindowThrough(const std::vector<std::filesystem::path>& candidates,
                                            WindowOptions options);

}  // namespace blax::window
