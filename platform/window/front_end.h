#pragma once
// Which back end a program meets its user through: the terminal it was started from (as
// always) or a window of its own.

#include <optional>

namespace blax {

enum class FrontEnd { kTerminal, kWindow };

// The --window option wins; otherwise the BLAX_FRONTEND setting ("window" or "terminal", in
// any case; unset or empty is the terminal). nullopt for any other setting.
std::optional<FrontEnd> chooseFrontEnd(bool windowOption, const char* setting);

}  // namespace blax
