/*
 * Works out expected pictures and compares them with what a window holds. A text screen or a frame
 * buffer is turned into an Image of packed 24-bit colours, inWindow scales that into a black
 * picture of the window's size, and samePixels compares two such images. The drawing functions
 * share no state and build a new image on each call, so pictures taken at different moments can be
 * kept side by side.
 */
#include "tests/platform/window/reference.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/text_font.h"
#include "platform/window/text_raster.h"

namespace blax::testing {
namespace {

// Red ends up in the top byte of the three: {12, 34, 56} becomes 0x0C2238, the order in which
// writePpm takes the bytes apart again.
std::uint32_t rgb(const Rgb& c) {
  return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

}  // namespace

Image renderTextScreen(const TextScreen& screen, bool blinkShown) {
  Image image{720, 400, std::vector<std::uint32_t>(720 * 400)};
  // Rows and columns count from 1 as the screen's accessors do, so one is taken off for the pixel
  // position: cell (40, 12) starts at pixel (351, 176).
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const std::uint8_t ch = screen.character(column, row);
      const std::uint8_t attribute = screen.attribute(column, row);
      // The background has only bits 4 to 6, since bit 7 means blinking: attribute 0x8E is colour
      // 14 on colour 0, blinking.
      const std::uint32_t back = rgb(Vga::kStandardPalette[(attribute >> 4) & 7]);
      // A hidden character is still drawn, but in its background colour, so the cell is filled
      // either way.
      const bool hidden = (attribute & 0x80) && !blinkShown;
      const std::uint32_t fore = hidden ? back : rgb(Vga::kStandardPalette[attribute & 15]);
      for (int y = 0; y < 16; ++y) {
        // Each character has 16 bytes in the table, one for each pixel row, so 'A' (65) starts at
        // byte 1040.
        const std::uint8_t bits = fonts::kText8x16[ch * 16u + static_cast<unsigned>(y)];
        for (int x = 0; x < 9; ++x) {
          // Bit 7 is the leftmost pixel. The ninth column has no bit of its own, and testing x < 8
          // first also keeps the shift from going negative.
          bool on = false;
          if (x < 8)
            on = (bits >> (7 - x)) & 1;
          else
            on = ch >= 0xC0 && ch <= 0xDF && (bits & 1);
          image.at((column - 1) * 9 + x, (row - 1) * 16 + y) = on ? fore : back;
        }
      }
    }
  }
  // The cursor goes on after the cells because it overwrites their pixels. Without rows, or with a
  // position outside the screen, nothing is drawn; the position check also keeps the attribute
  // read and the pixel writes in range.
  const auto rows = window::cursorRows(screen.cursorStart(), screen.cursorEnd());
  if (screen.cursorVisible() && rows && TextScreen::insideXY(screen.cursorX(), screen.cursorY())) {
    // The cursor takes the foreground of the cell it stands on, and blinkShown has no effect on
    // it.
    const std::uint32_t ink =
        rgb(Vga::kStandardPalette[screen.attribute(screen.cursorX(), screen.cursorY()) & 15]);
    for (int y = rows->top; y <= rows->bottom; ++y)
      for (int x = 0; x < 9; ++x)
        image.at((screen.cursorX() - 1) * 9 + x, (screen.cursorY() - 1) * 16 + y) = ink;
  }
  return image;
}

Image renderFrameBuffer(const Vga& vga) {
  Image image{Vga::kWidth, Vga::kHeight,
              std::vector<std::uint32_t>(static_cast<std::size_t>(Vga::kWidth) * Vga::kHeight)};
  // Colours are looked up at the time of the call, so a changed palette changes the picture even
  // when no pixel was written.
  for (int y = 0; y < Vga::kHeight; ++y)
    for (int x = 0; x < Vga::kWidth; ++x) image.at(x, y) = rgb(vga.palette()[vga.pixel(x, y)]);
  return image;
}

Image renderScreen(const TextScreen& screen, const Vga& vga) {
  return vga.graphicsMode() ? renderFrameBuffer(vga) : renderTextScreen(screen);
}

// The view must lie wholly inside the window, because at() does not check its arguments. An empty
// view leaves the window black and divides by nothing.
Image inWindow(const Image& picture, int windowWidth, int windowHeight, Rect view) {
  Image image{windowWidth, windowHeight,
              std::vector<std::uint32_t>(static_cast<std::size_t>(windowWidth) *
                                         static_cast<std::size_t>(windowHeight))};
  // Multiplying before dividing rounds down to the source pixel: with 400 rows shown in 540,
  // window rows 0 and 1 take source row 0, row 2 takes 1, and rows 3 and 4 both take 2.
  for (int y = 0; y < view.height; ++y)
    for (int x = 0; x < view.width; ++x)
      image.at(view.x + x, view.y + y) =
          picture.at(static_cast<int>(static_cast<long long>(x) * picture.width / view.width),
                     static_cast<int>(static_cast<long long>(y) * picture.height / view.height));
  return image;
}

Image fromWindow(const WindowPicture& picture) {
  return {picture.width, picture.height, picture.pixels};
}

bool writePpm(const Image& image, const std::string& path) {
  // Binary mode keeps pixel bytes that look like line ends unchanged, and the pointer closes the
  // file on every way out.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  std::fprintf(file.get(), "P6\n%d %d\n255\n", image.width, image.height);
  for (std::uint32_t p : image.pixels) {
    // Shifting gives red, green, blue whatever the byte order of the machine.
    const unsigned char bytes[3] = {static_cast<unsigned char>(p >> 16),
                                    static_cast<unsigned char>(p >> 8),
                                    static_cast<unsigned char>(p)};
    std::fwrite(bytes, 1, 3, file.get());
  }
  return std::ferror(file.get()) == 0;
}

::testing::AssertionResult samePixels(const Image& actual, const Image& expected,
                                      const std::string& name) {
  // Sizes are compared first because the loops below use the width and height of `actual` to index
  // both images.
  if (actual.width != expected.width || actual.height != expected.height)
    return ::testing::AssertionFailure()
           << name << ": window is " << actual.width << " x " << actual.height << ", expected "
           << expected.width << " x " << expected.height;
  long differing = 0;
  int firstX = -1, firstY = -1;
  // The counter is reached only for a differing pixel, so the position kept is the first one met,
  // going row by row from the top.
  for (int y = 0; y < actual.height; ++y)
    for (int x = 0; x < actual.width; ++x)
      if (actual.at(x, y) != expected.at(x, y) && differing++ == 0) {
        firstX = x;
        firstY = y;
      }
  if (differing == 0) return ::testing::AssertionSuccess();
  const std::filesystem::path dir = std::filesystem::path(BLAX_BINARY_DIR) / "window-actual";
  std::filesystem::create_directories(dir);
  writePpm(actual, (dir / (name + "-actual.ppm")).string());
  writePpm(expected, (dir / (name + "-expected.ppm")).string());
  char first[96];
  // At least one pixel differs here, so firstX and firstY hold a real position and no longer -1.
  std::snprintf(first, sizeof first, "first at (%d, %d): %06X, expected %06X", firstX, firstY,
                actual.at(firstX, firstY), expected.at(firstX, firstY));
  return ::testing::AssertionFailure()
         << name << ": " << differing << " pixels differ, " << first << "; both written to " << dir;
}

}  // namespace blax::testing
