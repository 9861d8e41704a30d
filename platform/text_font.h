#pragma once
// The VGA's text-mode character table: code page 437 in cells of 8 x 16 pixels, converted at
// build time from Debian's vgabios. The window back end draws text mode with it.

#include <array>
#include <cstdint>

namespace blax::fonts {

// 256 characters of 16 rows; bit 7 of a row is its leftmost pixel.
extern const std::array<std::uint8_t, 256 * 16> kText8x16;

}  // namespace blax::fonts
