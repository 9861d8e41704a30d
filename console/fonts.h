#pragma once
// The two fonts of the graphics kit, converted at build time from Debian's font packages:
// the code page 437 8 x 8 table of the VGA BIOS (vgabios) and the Roman triplex stroked
// font of the Hershey set (hershey-fonts-data).

#include <array>
#include <cstdint>

namespace blax::fonts {

// 256 characters of 8 rows; bit 7 of a row is its leftmost pixel.
extern const std::array<std::uint8_t, 256 * 8> kBitmap8x8;

// A stroked glyph: its horizontal extent and a run of points in kTriplexPoints. Coordinates
// are font units, y growing downwards; consecutive points are joined unless the second one
// is a pen-up marker.
struct StrokeGlyph {
  std::int8_t left;
  std::int8_t right;
  std::uint16_t first;
  std::uint16_t count;
};
struct StrokePoint {
  std::int8_t x;
  std::int8_t y;
};
inline constexpr std::int8_t kPenUp = -128;

inline constexpr int kTriplexFirstChar = 32;
inline constexpr int kTriplexCharCount = 96;
// Capital letters stand on the baseline and reach up to the cap line.
inline constexpr int kTriplexCapLine = -12;
inline constexpr int kTriplexBaseline = 9;

extern const std::array<StrokeGlyph, kTriplexCharCount> kTriplexGlyphs;
extern const StrokePoint kTriplexPoints[];
extern const std::size_t kTriplexPointCount;

}  // namespace blax::fonts
