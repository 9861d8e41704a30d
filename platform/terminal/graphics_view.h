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
#include <string_view>

#include "platform/vga.h"

namespace blax {

// How a picture reaches the terminal.
enum class PictureMode {
  None,     // not at all: the title shows its text banner, H does nothing
  Symbols,  // quadrant block characters in the picture's colours, its texts as characters
  Sixel,    // a sixel image (through libchafa)
  Kitty,    // a PNG in the kitty graphics protocol
};

// What the terminal said when asked at start-up (terminal_query.h).
struct TerminalAnswers {
  bool answered = false;  // it answered the device attributes query
  bool kitty = false;     // it takes kitty graphics
  bool sixel = false;     // its device attributes name sixel graphics
};

// The way of showing pictures, in this order: the setting BLAX_GRAPHICS ("sixel", "kitty",
// "symbols", "none"; empty or "auto" for the choice below); symbols inside tmux or screen,
// which do not pass pictures through; kitty or sixel as the terminal answered, symbols if it
// answered neither; for a terminal that did not answer, what libchafa's terminal database
// knows from the environment (`fromDatabase`: kitty, sixel or symbols).
PictureMode choosePictureMode(std::string_view setting, bool insideMultiplexer,
                              const TerminalAnswers& answers, PictureMode fromDatabase);
// Whether choosePictureMode() would use the terminal's answers, so that it is worth asking.
bool pictureModeNeedsAnswers(std::string_view setting, bool insideMultiplexer);
// From the environment: BLAX_GRAPHICS, TMUX/STY/TERM, and libchafa's terminal database.
std::string_view pictureSetting();
bool insideMultiplexer();
PictureMode pictureModeFromDatabase();

struct GraphicsTarget {
  PictureMode mode = PictureMode::Symbols;
  int columns = 80;  // terminal size in cells
  int rows = 25;
  int colours = 8;            // number of terminal colours (terminfo's COLORS)
  bool directColour = false;  // colours are 0xRRGGBB values (24-bit terminals)
  int outputFd = 1;           // the terminal's output, for graphics protocols
  // An ncurses colour pair (allocated on demand) for foreground and background given as
  // terminal colour numbers, and the terminal colour number nearest to an RGB value (on a
  // terminal of 8 colours, 8..15 are the bright ones, shown bold as foregrounds).
  std::function<int(int foreground, int background)> colourPair;
  std::function<int(Rgb)> nearestColour;
  // Sends everything ncurses has pending, so raw output lands after it.
  std::function<void()> flushCurses;
};

// Shows the frame buffer; false when it cannot be shown on this terminal (the back end then
// shows a notice in its place).
bool showFrameBuffer(const Vga& vga, const GraphicsTarget& target);
// Whether the frame buffer can be shown at all on this terminal (the mode and the
// terminal's colours). The back end hands it to Vga::setGraphicsAvailable when it opens, so
// that the title falls back to its text banner where no picture can be shown.
bool graphicsViewAvailable(const GraphicsTarget& target);
// Graphics mode ends: remove anything drawn outside ncurses' knowledge.
void leaveGraphics(const GraphicsTarget& target);
// The bytes that remove every picture of `mode` from the terminal (for the emergency
// restore, which cannot call anything).
std::string_view pictureRemoval(PictureMode mode);

}  // namespace blax
