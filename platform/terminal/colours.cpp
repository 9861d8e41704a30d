/*
 * Maps the PC's 16 colours and its attribute bytes onto the palette the terminal offers. styleFor
 * splits an attribute into foreground, background and blink, then uses monochrome flags, the ANSI
 * order or a nearest match, depending on the colour count. The nearest match compares squared RGB
 * distances with a fixed palette, so equal input gives equal output.
 */
#include "platform/terminal/colours.h"

namespace blax {
namespace {

constexpr int kDirect = 1 << 24;
constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

// Expects 16..255. Index 196 gives i = 180 and levels 5, 0, 0, hence (255, 0, 0); the greys run
// from 8 at 232 to 238 at 255.
Rgb xtermColour(int index) {
  if (index >= 232) {
    const auto v = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {v, v, v};
  }
  const int i = index - 16;
  return {static_cast<std::uint8_t>(kCubeLevels[i / 36]),
          static_cast<std::uint8_t>(kCubeLevels[i / 6 % 6]),
          static_cast<std::uint8_t>(kCubeLevels[i % 6])};
}

int distance(Rgb a, Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

}  // namespace

int nearestTerminalColour(Rgb rgb, int colours) {
  if (colours >= kDirect) return rgb.r << 16 | rgb.g << 8 | rgb.b;
  if (colours < 256) {
    // The terminal's first 16 colours are the PC's 16, in another order.
    int best = 0, bestDistance = distance(rgb, Vga::kStandardPalette[0]);
    for (int i = 1; i < 16; ++i) {
      const int d = distance(rgb, Vga::kStandardPalette[static_cast<std::size_t>(i)]);
      if (d < bestDistance) best = i, bestDistance = d;
    }
    return ansiColour(best);
  }
  int best = 16, bestDistance = distance(rgb, xtermColour(16));
  for (int i = 17; i < 256; ++i) {
    const int d = distance(rgb, xtermColour(i));
    // The strict comparison keeps the lowest number on a tie.
    if (d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

int ansiColour(int pcColour) {
  // PC order is blue-green-red in bits 0..2; the terminal's is red-green-blue.
  static constexpr int kMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // Bit 3, the brightness, passes through unchanged: 9 gives 4 + 8 = 12.
  return kMap[pcColour & 7] + (pcColour & 8);
}

CellStyle styleFor(std::uint8_t attribute, int colours) {
  const int fg = attribute & 0x0F;
  // Bit 7 is blink, which leaves three bits and backgrounds 0..7.
  const int bg = (attribute >> 4) & 0x07;
  CellStyle s;
  s.blink = (attribute & 0x80) != 0;
  if (colours < 8) {
    // As a monochrome adapter showed it: light grey background reversed, bright bold,
    // blue foreground underlined, black on black not shown.
    s.foreground = -1;
    s.background = -1;
    s.reverse = bg == 7;
    s.bold = (fg & 8) != 0;
    s.underline = !s.reverse && (fg & 7) == 1;
    s.invisible = (fg & 7) == 0 && bg == 0;
    return s;
  }
  if (colours >= 256) {
    s.foreground = nearestTerminalColour(Vga::kStandardPalette[fg], colours);
    s.background = nearestTerminalColour(Vga::kStandardPalette[bg], colours);
  } else if (colours >= 16) {
    s.foreground = ansiColour(fg);
    s.background = ansiColour(bg);
  } else {
    s.foreground = ansiColour(fg & 7);
    s.background = ansiColour(bg);
    s.bold = (fg & 8) != 0;
  }
  // Compared after mapping: with 8 colours, attribute 0x08 has 0 on both sides, but bold keeps it
  // visible.
  s.invisible = s.foreground == s.background && !s.bold;
  return s;
}

}  // namespace blax
