#include "platform/terminal/graphics_view.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace blax {
namespace {

// An ncurses screen on /dev/null, so that cells can be read back after drawing.
class GraphicsView : public ::testing::Test {
 protected:
  void SetUp() override {
    out_ = std::fopen("/dev/null", "w");
    in_ = std::fopen("/dev/null", "r");
    screen_ = newterm("xterm-256color", out_, in_);
    ASSERT_NE(screen_, nullptr);
    start_color();
    resizeterm(25, 80);
    target.columns = 80;
    target.rows = 25;
    target.colours = 256;
    // Terminal colour n stands for palette entry n; pairs remember their colours.
    target.nearestColour = [this](Rgb rgb) {
      for (int i = 0; i < 16; ++i)
        if (vga.palette()[static_cast<std::size_t>(i)] == rgb) return i;
      return -1;
    };
    target.colourPair = [this](int fg, int bg) {
      const int pair = static_cast<int>(pairs_.size()) + 1;
      init_extended_pair(pair, fg, bg);
      pairs_[pair] = {fg, bg};
      return pair;
    };
    target.flushCurses = [] { refresh(); };
    vga.setMode(Vga::kGraphics640x480x16);
    unsetenv("BLAX_GRAPHICS");
  }
  void TearDown() override {
    endwin();
    delscreen(screen_);
    std::fclose(out_);
    std::fclose(in_);
    unsetenv("BLAX_GRAPHICS");
  }
  struct Cell {
    wchar_t glyph;
    int fg, bg;
  };
  Cell cellAt(int row, int column) {
    cchar_t cc;
    mvin_wch(row, column, &cc);
    wchar_t text[CCHARW_MAX + 1] = {};
    attr_t attrs;
    short shortPair = 0;
    int pair = 0;
    getcchar(&cc, text, &attrs, &shortPair, &pair);
    if (pair == 0) pair = shortPair;
    const auto it = pairs_.find(pair);
    return {text[0], it == pairs_.end() ? -1 : it->second.first,
            it == pairs_.end() ? -1 : it->second.second};
  }
  void fill(int x1, int y1, int x2, int y2, std::uint8_t colour) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) vga.setPixel(x, y, colour);
  }

  Vga vga;
  GraphicsTarget target;

 private:
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
  std::map<int, std::pair<int, int>> pairs_;
};

TEST_F(GraphicsView, BlockSymbolsUseThePicturesOwnColoursAndKeepThinLines) {
  setenv("BLAX_GRAPHICS", "symbols", 1);
  fill(0, 0, 319, 479, 4);
  fill(320, 0, 639, 479, 2);
  fill(0, 240, 639, 240, 1);  // a one-pixel line across the middle
  ASSERT_TRUE(showFrameBuffer(vga, target));
  // 80 x 25 cells show the 4:3 picture in 66 columns, centred.
  const Cell left = cellAt(3, 10), right = cellAt(3, 60);
  EXPECT_EQ(left.glyph, L' ');
  EXPECT_EQ(left.bg, 4);
  EXPECT_EQ(right.bg, 2);
  EXPECT_EQ(cellAt(3, 5).glyph, L' ');  // outside the picture: untouched
  EXPECT_EQ(cellAt(3, 5).fg, -1);
  // The row holding the line shows it as ink in its upper or lower half.
  bool lineShown = false;
  for (int row = 11; row <= 13; ++row) {
    const Cell c = cellAt(row, 20);
    if (c.fg == 1 && (c.glyph == L'\u2580' || c.glyph == L'\u2584')) lineShown = true;
  }
  EXPECT_TRUE(lineShown);
}

TEST_F(GraphicsView, SettingChoosesTheWayOfShowing) {
  setenv("BLAX_GRAPHICS", "none", 1);
  EXPECT_FALSE(graphicsViewAvailable(target));
  EXPECT_FALSE(showFrameBuffer(vga, target));

  setenv("BLAX_GRAPHICS", "symbols", 1);
  EXPECT_TRUE(graphicsViewAvailable(target));
  target.colours = 2;
  EXPECT_FALSE(graphicsViewAvailable(target));
  target.colours = 256;

  for (const char* mode : {"sixel", "kitty"}) {
    setenv("BLAX_GRAPHICS", mode, 1);
    EXPECT_TRUE(graphicsViewAvailable(target)) << mode;
    // A file, not a pipe: the image is larger than a pipe holds.
    std::string path = ::testing::TempDir() + "blax_view_XXXXXX";
    const int fd = mkstemp(path.data());
    ASSERT_GE(fd, 0);
    target.outputFd = fd;
    fill(0, 0, 639, 479, 14);
    const bool shown = showFrameBuffer(vga, target);
    std::string bytes;
    char buffer[4096];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
    close(fd);
    unlink(path.c_str());
    EXPECT_TRUE(shown) << mode;
    const std::string intro = std::string(mode) == "sixel" ? "\x1bP" : "\x1b_G";
    EXPECT_NE(bytes.find(intro), std::string::npos) << mode;
  }
}

}  // namespace
}  // namespace blax
