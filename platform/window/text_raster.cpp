/*
 * Turns a BIOS cursor shape into pixel rows and paints single text cells into a frame of colour
 * numbers. The rows from cursorRows are what drawCell takes as its cursor; neither keeps state, so
 * the caller picks the cells to redraw and passes in the blink phase.
 */
#include "platform/window/text_raster.h"

#include "platform/text_font.h"

namespace blax::window {

std::optional<CursorRows> cursorRows(std::uint8_t start, std::uint8_t end) {
  if (start & 0x20) return std::nullopt;
  int top = start & 0x1F, bottom = end & 0x1F;
  if (top > bottom) return std::nullopt;
  if (bottom < 8) {
    top = top * 2 + 1;
    bottom = bottom * 2;
    // Scaling inverts a one-line shape: 7 and 7 give 15 and 14, so the bottom is raised to 15,
    // while 6 and 7 give 13 and 14.
    if (bottom < top) bottom = top;
  } else if (bottom < 14) {
    top += 1;
    bottom += 1;
  }
  // Only unscaled shapes can start this low: 20 to 31 shows nothing, 13 to 31 is cut to 13 to 15.
  if (top > kCellHeight - 1) return std::nullopt;
  if (bottom > kCellHeight - 1) bottom = kCellHeight - 1;
  return CursorRows{top, bottom};
}

void drawCell(std::span<std::uint8_t> frame, int index, std::uint16_t cell, bool blinkVisible,
              std::optional<CursorRows> cursor) {
  // A bad index or a short frame draws nothing, which keeps the unchecked writes below in bounds.
  if (index < 0 || index >= 80 * 25 || frame.size() < std::size_t{kTextWidth} * kTextHeight) return;
  const std::uint8_t ch = cell & 0xFF;
  const std::uint8_t attribute = cell >> 8;
  const std::uint8_t background = (attribute >> 4) & 7;
  const bool hidden = (attribute & 0x80) != 0 && !blinkVisible;
  const std::uint8_t foreground = hidden ? background : attribute & 15;
  const bool lineGraphics = ch >= 0xC0 && ch <= 0xDF;
  const std::size_t left = static_cast<std::size_t>(index % 80) * kCellWidth;
  const std::size_t top = static_cast<std::size_t>(index / 80) * kCellHeight;
  for (int row = 0; row < kCellHeight; ++row) {
    unsigned bits = fonts::kText8x16[static_cast<std::size_t>(ch) * kCellHeight + row];
    // A glyph row of 0xFF becomes 0x1FF for a line character and 0x1FE for others.
    bits = bits << 1 | (lineGraphics ? bits & 1 : 0);  // nine columns, bit 8 leftmost
    std::uint8_t ink = foreground;
    if (cursor && row >= cursor->top && row <= cursor->bottom) {
      bits = 0x1FF;
      ink = attribute & 15;  // the cursor does not take part in the character blink
    }
    // Cell 81 has left 9 and top 16, so its first row starts at 16 * 720 + 9 = 11529.
    std::uint8_t* out = &frame[(top + row) * kTextWidth + left];
    for (int col = 0; col < kCellWidth; ++col)
      out[col] = (bits & (0x100u >> col)) ? ink : background;
  }
}

}  // namespace blax::window
