#pragma once
// PCX pictures of 640 x 480 with 16 colours: reading (four bit planes, one plane of 4-bit
// pixels, or one plane of 8-bit pixels that use only the first 16 palette entries) and
// writing (four bit planes, run-length encoded, palette in the header). Reading checks
// every length against the data, so a damaged or hostile file is refused, never overrun.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/vga.h"

namespace blax {

struct PcxImage {
  int width = 0;
  int height = 0;
  std::array<Rgb, 16> palette = Vga::kStandardPalette;
  std::vector<std::uint8_t> pixels;  // colour numbers 0..15, row by row
};

// Files larger than this are not pictures of the size we show.
inline constexpr std::size_t kMaxPcxFileSize = 4u << 20;

// Nullopt with a reason in *error for anything that is not a 640 x 480 16-colour picture.
std::optional<PcxImage> decodePcx(std::span<const std::uint8_t> bytes,
                                  std::string* error = nullptr);
std::optional<PcxImage> readPcxFile(const std::string& path, std::string* error = nullptr);

// The frame buffer and palette of a VGA in graphics mode as a PCX file.
std::vector<std::uint8_t> encodePcx(const Vga& vga);
bool writePcxFile(const std::string& path, const Vga& vga);

// Puts the picture on the adapter: graphics mode, the picture's palette, its pixels.
void showPcx(Vga& vga, const PcxImage& image);

}  // namespace blax
