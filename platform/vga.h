#pragma once
// The VGA adapter: the current video mode and, in the 640 x 480 16-colour graphics mode, a
// frame buffer of 4-bit colour numbers with a 16-entry palette. Back ends read it to show
// the picture; the graphics kit writes it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace blax {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

class Vga {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 480;
  static constexpr int kColourText = 3;
  static constexpr int kMonoText = 7;
  static constexpr int kGraphics640x480x16 = 0x12;

  // The 16 standard EGA/VGA colours.
  // clang-format off
  static constexpr std::array<Rgb, 16> kStandardPalette{{
      {0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {0, 170, 170},
      {170, 0, 0}, {170, 0, 170}, {170, 85, 0}, {170, 170, 170},
      {85, 85, 85}, {85, 85, 255}, {85, 255, 85}, {85, 255, 255},
      {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
  }};
  // clang-format on

  Vga() : frame_(kWidth * kHeight, 0) {}

  int mode() const { return mode_; }
  bool graphicsMode() const { return mode_ == kGraphics640x480x16; }
  // Setting a mode clears the frame buffer and, for graphics, loads the standard palette.
  void setMode(int mode) {
    mode_ = mode;
    std::fill(frame_.begin(), frame_.end(), std::uint8_t{0});
    palette_ = kStandardPalette;
    ++generation_;
  }

  std::uint8_t pixel(int x, int y) const {
    return inside(x, y) ? frame_[static_cast<std::size_t>(y) * kWidth + x] : 0;
  }
  // Pixels outside the screen are dropped.
  void setPixel(int x, int y, std::uint8_t colour) {
    if (!inside(x, y)) return;
    frame_[static_cast<std::size_t>(y) * kWidth + x] = colour & 15;
    ++generation_;
  }

  const std::array<Rgb, 16>& palette() const { return palette_; }
  void setPalette(const std::array<Rgb, 16>& palette) {
    palette_ = palette;
    ++generation_;
  }

  const std::vector<std::uint8_t>& frame() const { return frame_; }
  // Bumped on every change, so a back end can tell whether to present again.
  std::uint64_t generation() const { return generation_; }

  static bool inside(int x, int y) { return x >= 0 && y >= 0 && x < kWidth && y < kHeight; }

  // Whether the display can show the graphics mode at all; the back end clears it where it
  // cannot (the title then shows its text banner and the histograms are not offered).
  bool graphicsAvailable() const { return graphicsAvailable_; }
  void setGraphicsAvailable(bool available) { graphicsAvailable_ = available; }

 private:
  int mode_ = kColourText;
  std::vector<std::uint8_t> frame_;
  std::array<Rgb, 16> palette_ = kStandardPalette;
  std::uint64_t generation_ = 0;
  bool graphicsAvailable_ = true;
};

}  // namespace blax
