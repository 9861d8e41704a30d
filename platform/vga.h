#pragma once
// The VGA adapter: the current video mode and, in the 640 x 480 16-colour graphics mode, a
// frame buffer of 4-bit colour numbers with a 16-entry palette. Back ends read it to show
// the picture; the graphics kit writes it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace blax {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// How a text was aligned where it was drawn: on its left end, its centre or its right end.
enum class TextAlign : std::uint8_t { kCentre, kLeft, kRight };

// A text the graphics kit drew into the frame buffer: its box in pixels, its colour and its
// characters. A back end that cannot show the pixels sharply enough to read (block symbols)
// writes these as characters in their place, aligned as the picture aligned them: a centred
// text on its box's centre, a left or right aligned one on `anchorX`, so that texts aligned
// on one x stay aligned whatever their glyphs.
struct VgaText {
  int x = 0, y = 0, width = 0, height = 0;  // absolute pixels, top left and size
  std::uint8_t colour = 15;
  std::string text;  // code page 437
  TextAlign align = TextAlign::kCentre;
  int anchorX = 0;  // absolute pixels: the left end (kLeft) or the right end (kRight)
  friend bool operator==(const VgaText&, const VgaText&) = default;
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
  // Setting a mode clears the frame buffer and its texts and, for graphics, loads the
  // standard palette.
  void setMode(int mode) {
    mode_ = mode;
    std::fill(frame_.begin(), frame_.end(), std::uint8_t{0});
    texts_.clear();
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

  // The texts on the picture, oldest first. A text drawn over others takes their place; a
  // fill over a text's box removes it, as it removed its pixels.
  const std::vector<VgaText>& texts() const { return texts_; }
  void addText(VgaText text) {
    std::erase_if(texts_, [&](const VgaText& t) {
      return overlap(t, text.x, text.y, text.x + text.width - 1, text.y + text.height - 1);
    });
    texts_.push_back(std::move(text));
    ++generation_;
  }
  void removeTexts(int x1, int y1, int x2, int y2) {
    if (std::erase_if(texts_, [&](const VgaText& t) { return overlap(t, x1, y1, x2, y2); }) > 0)
      ++generation_;
  }
  // Bumped on every change, so a back end can tell whether to present again.
  std::uint64_t generation() const { return generation_; }

  static bool inside(int x, int y) { return x >= 0 && y >= 0 && x < kWidth && y < kHeight; }

  // Whether the display can show the graphics mode at all; the back end clears it where it
  // cannot (the title then shows its text banner and the histograms are not offered).
  bool graphicsAvailable() const { return graphicsAvailable_; }
  void setGraphicsAvailable(bool available) { graphicsAvailable_ = available; }

 private:
  static bool overlap(const VgaText& t, int x1, int y1, int x2, int y2) {
    return t.x <= x2 && x1 <= t.x + t.width - 1 && t.y <= y2 && y1 <= t.y + t.height - 1;
  }

  int mode_ = kColourText;
  std::vector<std::uint8_t> frame_;
  std::vector<VgaText> texts_;
  std::array<Rgb, 16> palette_ = kStandardPalette;
  std::uint64_t generation_ = 0;
  bool graphicsAvailable_ = true;
};

}  // namespace blax
