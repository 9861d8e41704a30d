#pragma once
// The control strings of the terminal ncurses has loaded (terminfo), as plain strings and
// functions. Kept apart because the terminfo header defines macros that clash with
// ordinary names.

#include <string>

#include "platform/terminal/text_renderer.h"

namespace blax {

// The bytes that give the terminal back, whatever state a signal found it in: normal
// attributes and colours, visible cursor, keypad off,
// leave the alternate screen.
std::string terminalRestoreSequence();
// Cursor movement and attributes for the text renderer.
TerminalCodes terminalCodes();

}  // namespace blax
