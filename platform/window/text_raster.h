#pragma once
// Text mode as the VGA drew it: 80 x 25 cells of 9 x 16 pixels (720 x 400) from the 8 x 16
// character table, in the 16 PC colours. The ninth column of a cell repeats the eighth for
// the line-drawing characters C0h..DFh, so that their lines join, and is background for all
// others. Attribute bit 7 blinks: the foreground is hidden in the off phase and the
// background takes bits 4..6 only. The cursor fills its scan lines in the cell's foreground.

#include <cstdint>
#include <optional>
#include <span>

namespace blax::window {

inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;
inline constexpr int kTextWidth = 80 * kCellWidth;    // 720
inline constexpr int kTextHeight = 25 * kCellHeight;  // 400

// The VGA's blink rates: characters every 32 frames and the cursor every 16, at 60 frames
// a second (about 1.9 Hz and 3.75 Hz).
inline constexpr int kBlinkFrames = 16;       // half a character blink period
inline constexpr int kCursorBlinkFrames = 8;  // half a cursor blink period
inline constexpr int kFramesPerSecond = 60;

// Pixel rows 0..15 of a cell that the cursor covers.
struct CursorRows {
  int top = 0, bottom = 0;
  friend bool operator==(const CursorRows&, const CursorRows&) = default;
};
// The rows for a BIOS cursor shape (start and end scan lines). Shapes made for the 8-line
// colour cell (end line below 8) or the 14-line monochrome cell (below 14) are scaled to 16
// lines, as the VGA BIOS's cursor emulation did; bit 5 of the start line, or a start line
// after the end line, hides the cursor.
std::optional<CursorRows> cursorRows(std::uint8_t start, std::uint8_t end);

// Draws cell `index` (0..1999) with the 16-bit cell value (attribute high, character low)
// into a 720 x 400 frame of colour numbers 0..15. `cursor`: the cursor is on this cell and
// in its visible phase.
void drawCell(std::span<std::uint8_t> frame, int index, std::uint16_t cell, bool blinkVisible,
              std::optional<CursorRows> cursor);

}  // namespace blax::window
