#pragma once
// The seam between the terminal back end and the code that shows the VGA frame buffer.
//
// While Vga is in graphics mode the back end does not draw the text screen; instead, each
// time it presents and the frame buffer (its generation) or the terminal's size changed, it
// shows the frame buffer: as block symbols, a grid of cells that it hands to its renderer
// like the text screen, or as a sixel or kitty picture written straight to the terminal
// after the renderer has cleared it. When the mode goes back to text it removes what a
// picture left (leaveGraphics) and draws the text screen again.

#include <functional>
#include <string_view>
#include <vector>

#include "platform/terminal/text_renderer.h"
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
  int colours = 8;   // number of terminal colours (terminfo's COLORS)
  int outputFd = 1;  // the terminal's output, for sixel and kitty pictures
  // The terminal colour number nearest to an RGB value (on a terminal of 8 colours, 8..15
  // are the bright ones, shown bold as foregrounds).
  std::function<int(Rgb)> nearestColour;
};

// The frame buffer as block symbols, a grid of target.columns x target.rows cells with the
// picture's 4:3 shape centred in it and the texts the graphics kit drew written over it as
// characters; empty where the terminal cannot show it (fewer than 8 colours).
std::vector<TerminalCell> symbolCells(const Vga& vga, const GraphicsTarget& target);
// The frame buffer as a sixel or kitty picture (target.mode), written to target.outputFd
// with its top left where it is placed; false if it could not be made or written.
bool showImage(const Vga& vga, const GraphicsTarget& target);
// Whether the frame buffer can be shown at all on this terminal (the mode and the
// terminal's colours). The back end hands it to Vga::setGraphicsAvailable when it opens, so
// that the title falls back to its text banner where no picture can be shown.
bool graphicsViewAvailable(const GraphicsTarget& target);
// Graphics mode ends: remove anything drawn outside the text cells.
void leaveGraphics(const GraphicsTarget& target);
// The bytes that remove every picture of `mode` from the terminal (for the emergency
// restore, which cannot call anything).
std::string_view pictureRemoval(PictureMode mode);

}  // namespace blax
