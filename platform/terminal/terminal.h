#pragma once
// The terminal back end: the PC on a Linux terminal. ncursesw reads the terminal's
// description and its keys; everything shown goes through the back end's own renderer.
// Cells are shown as the Unicode glyphs of their code page 437 characters in the PC's
// colours, pictures as kitty or sixel images or as block symbols; terminal keys become PC
// scan codes and character codes (the terminal is in raw mode, so Ctrl+C and the like are
// keys, not signals); the timer ticks in real time; and the terminal is restored on every
// way out (normal end, exceptions, SIGINT/SIGTERM/SIGHUP/SIGQUIT, crashes).

#include <memory>

#include "platform/pc.h"
#include "platform/printer.h"

namespace blax {

class TerminalPc {
 public:
  virtual ~TerminalPc() = default;
  virtual Pc& pc() = 0;
  // Gives the terminal back to the shell (idempotent). Called by the destructor; main()
  // calls it before printing a fatal error report.
  virtual void restore() = 0;
};

// Opens the terminal on stdin/stdout. Throws FatalError when there is no usable terminal.
// `printers` serves the printer ports (none attached when null).
std::unique_ptr<TerminalPc> openTerminal(std::unique_ptr<PrinterPorts> printers = nullptr);

}  // namespace blax
