#pragma once
// How a PC text attribute is shown on a terminal with a given number of colours.

#include <cstdint>

#include "platform/vga.h"

namespace blax {

// The terminal colour number of an RGB value: an exact 0xRRGGBB on direct-colour
// terminals; on 256-colour terminals the nearest fixed entry of the colour cube and grey
// ramp (16..255, never the first 16, which the terminal's theme redefines); on terminals of
// 8 or 16 colours the nearest of the 16 PC colours as the terminal's 0..15 (on 8-colour
// terminals 8..15 are shown as bold foregrounds).
int nearestTerminalColour(Rgb rgb, int colours);

struct CellStyle {
  int foreground = 7;  // terminal colour numbers
  int background = 0;
  bool bold = false;  // a bright foreground on a terminal with 8 colours
  bool blink = false;
  bool reverse = false;    // monochrome terminals only
  bool underline = false;  // monochrome terminals only
  bool invisible = false;  // foreground equals background: shown as blanks
};

// The style of a PC attribute on a terminal with `colours` colours (0 or 1: monochrome,
// 8, 16, 256, or 2^24 for direct colour).
CellStyle styleFor(std::uint8_t attribute, int colours);

// The PC's colour number 0..15 as the terminal's own colour number 0..15 (ANSI order).
int ansiColour(int pcColour);

}  // namespace blax
