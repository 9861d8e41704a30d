#pragma once
// Terminal input (as ncurses' wide-character reader returns it) turned into PC keystrokes.

#include <optional>

#include "platform/keyboard.h"

namespace blax {

// `isKeyCode`: ncurses returned KEY_CODE_YES and `code` is a KEY_* value; otherwise `code`
// is a character (Unicode). `alt`: the input came right after an Esc (the terminal's way
// of sending Alt). Alt+1..Alt+4 and Alt+0 stand for F1..F4 and F10, for terminals that
// keep the function keys for themselves. nullopt for input no PC key gives.
std::optional<KeyStroke> decodeTerminalKey(bool isKeyCode, int code, bool alt);

}  // namespace blax
