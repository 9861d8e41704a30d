#pragma once
// What the window should show, worked out plainly from the PC's buffers and the VGA's
// character table: the text screen cell by cell and the frame buffer pixel by pixel, placed
// in the window with each window pixel taking its nearest source pixel.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/text_screen.h"
#include "platform/vga.h"
#include "platform/window/window.h"

namespace blax::testing {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB
  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
  std::uint32_t& at(int x, int y) {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// 720 x 400: each cell 9 x 16, the ninth column repeating the eighth for C0h..DFh, blinking
// characters in their shown (or hidden) phase, the cursor (when on) in its shown phase.
Image renderTextScreen(const TextScreen& screen, bool blinkShown = true);
// 640 x 480 in the frame buffer's palette.
Image renderFrameBuffer(const Vga& vga);
// The PC's screen as it stands: text or graphics by the current mode.
Image renderScreen(const TextScreen& screen, const Vga& vga);
// `picture` in a window of the given size at `view`, black around it.
Image inWindow(const Image& picture, int windowWidth, int windowHeight, Rect view);

Image fromWindow(const WindowPicture& picture);
// Every pixel equal; on a difference both are written as PPM files under the build folder.
::testing::AssertionResult samePixels(const Image& actual, const Image& expected,
                                      const std::string& name);
bool writePpm(const Image& image, const std::string& path);

}  // namespace blax::testing
