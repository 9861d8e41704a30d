#pragma once
// The seam between the terminal back end and the code that shows the VGA frame buffer.
//
// While Vga is in graphics mode the back end does not draw the text screen; instead, each
// time it presents and the frame buffer (its generation) or the terminal's size changed, it
// calls showFrameBuffer(). When the mode goes back to text it calls leaveGraphics() once and
// then redraws the whole text screen itself.
//
// ncurses is initialised (newterm, start_color; colour pair 0 is left as the terminal's
// default) when these are called. The text screen is written by the back end's own
// renderer, not through stdscr; before graphics start the back end resets the attributes
// and has ncurses clear the terminal.
// An implementation may draw into stdscr with ncurses and leave the refresh to the back end,
// or write its own escape sequences (sixel, kitty) to `outputFd` after calling
// `flushCurses()`; it must leave the terminal's cursor hidden.

#include <functional>

#include "platform/vga.h"

namespace blax {

struct GraphicsTarget {
  int columns = 80;  // terminal size in cells
  int rows = 25;
  int colours = 8;            // number of terminal colours (terminfo's COLORS)
  bool directColour = false;  // colours are 0xRRGGBB values (24-bit terminals)
  int outputFd = 1;           // the terminal's output, for graphics protocols
  // An ncurses colour pair (allocated on demand) for foreground and background given as
  // terminal colour numbers, and the terminal colour number nearest to an RGB value.
  std::function<int(int foreground, int background)> colourPair;
  std::function<int(Rgb)> nearestColour;
  // Sends everything ncurses has pending, so raw output lands after it.
  std::function<void()> flushCurses;
};

// Shows the frame buffer; false when it cannot be shown on this terminal (the back end then
// shows a notice in its place).
bool showFrameBuffer(const Vga& vga, const GraphicsTarget& target);
// Whether the frame buffer can be shown at all on this terminal (the BLAX_GRAPHICS setting
// and the terminal's colours). The back end hands it to Vga::setGraphicsAvailable when it
// opens, so that the title falls back to its text banner where no picture can be shown.
bool graphicsViewAvailable(const GraphicsTarget& target);
// Graphics mode ends: remove anything drawn outside ncurses' knowledge.
void leaveGraphics(const GraphicsTarget& target);

}  // namespace blax
