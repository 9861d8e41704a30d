#pragma once
// The control strings of the terminal ncurses has loaded (terminfo), as plain strings and
// functions. Kept apart because the terminfo header defines macros that clash with
// ordinary names.

#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/text_renderer.h"

namespace blax {

// The terminal descriptions to try for TERM, in order: TERM's own, then close ones for a
// machine that lacks it (as a Debian machine lacks those of kitty, foot, WezTerm or Ghostty
// until ncurses-term is installed): xterm-256color for a name that says 256 or direct
// colours or that a modern terminal uses, then xterm, then vt100. Empty for no TERM or a
// terminal without cursor movement ("dumb").
std::vector<std::string> terminalTypesFor(std::string_view term);
// Whether this machine has a description of `name` that a screen can be drawn with; quiet.
bool terminalTypeKnown(const std::string& name);

// The bytes that give the terminal back, whatever state a signal found it in: normal
// attributes and colours, visible cursor, keypad off,
// leave the alternate screen.
std::string terminalRestoreSequence();
// Cursor movement and attributes for the text renderer.
TerminalCodes terminalCodes();

}  // namespace blax
