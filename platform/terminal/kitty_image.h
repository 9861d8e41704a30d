#pragma once
// The frame buffer in the kitty graphics protocol: a PNG of 4-bit palette pixels (the
// pictures are 16 colours, mostly in large areas, so they compress to a few kilobytes),
// sent in the protocol's base64 chunks.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/vga.h"

namespace blax {

// The frame buffer and its palette as a PNG file; empty if libpng failed.
std::vector<std::uint8_t> encodePng(const Vga& vga);

// The escape sequences that show `png` scaled to `columns` x `rows` cells with its top left
// at the cursor, leaving the cursor where it is and asking for no reply.
std::string kittyImageSequence(std::span<const std::uint8_t> png, int columns, int rows);

}  // namespace blax
