#include "platform/terminal/graphics_view.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/terminal/colours.h"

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
    target.mode = PictureMode::Symbols;
    vga.setMode(Vga::kGraphics640x480x16);
  }
  void TearDown() override {
    endwin();
    delscreen(screen_);
    std::fclose(out_);
    std::fclose(in_);
  }
  struct Cell {
    wchar_t glyph;
    int fg, bg;
    bool bold;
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
            it == pairs_.end() ? -1 : it->second.second, (attrs & A_BOLD) != 0};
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

// The bytes a picture mode writes, through a file (a picture is larger than a pipe holds).
std::string writtenBy(const Vga& vga, GraphicsTarget target, bool* shown) {
  std::string path = ::testing::TempDir() + "blax_view_XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return {};
  target.outputFd = fd;
  *shown = showFrameBuffer(vga, target);
  std::string bytes;
  char buffer[4096];
  lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  close(fd);
  unlink(path.c_str());
  return bytes;
}

TEST_F(GraphicsView, BlockSymbolsUseThePicturesOwnColoursAndKeepThinLines) {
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

TEST_F(GraphicsView, TheKitsTextsAreWrittenAsCharactersOnThePicturesBackground) {
  fill(0, 0, 639, 479, 15);
  fill(0, 440, 639, 479, 0);
  // A menu line in red on white, a prompt in white on black at the bottom, and a text that
  // a fill has covered since.
  vga.addText(VgaText{200, 100, 80, 16, 4, "1    PROFIT"});
  vga.addText(VgaText{32, 453, 576, 16, 15, "Press ENTER"});
  vga.addText(VgaText{300, 300, 40, 8, 1, "gone"});
  vga.removeTexts(290, 290, 350, 310);
  ASSERT_TRUE(showFrameBuffer(vga, target));
  auto rowText = [&](int row) {
    std::wstring text;
    for (int c = 0; c < 80; ++c) text += cellAt(row, c).glyph;
    return text;
  };
  // 66 columns of 640 pixels from column 7, 25 rows of 480.
  const std::wstring menu = rowText(100 * 25 / 480 + 0);
  const auto at = menu.find(L"1    PROFIT");
  ASSERT_NE(at, std::wstring::npos) << std::string(menu.begin(), menu.end());
  // Centred on the box: 240 of 640 pixels is column 7 + 24.75.
  EXPECT_EQ(static_cast<int>(at), 7 + static_cast<int>(240 * 66 / 640.0 - 5.5 + 0.5));
  const Cell letter = cellAt(5, static_cast<int>(at) + 5);
  EXPECT_EQ(letter.glyph, L'P');
  EXPECT_EQ(letter.fg, 4);
  EXPECT_EQ(letter.bg, 15);
  EXPECT_NE(rowText(24).find(L"Press ENTER"), std::wstring::npos);
  EXPECT_EQ(cellAt(24, 38).bg, 0);
  for (int row = 0; row < 25; ++row)
    EXPECT_EQ(rowText(row).find(L"gone"), std::wstring::npos) << row;
}

TEST_F(GraphicsView, EightAndSixteenColourTerminalsGetTheSixteenPcColours) {
  // Light red on yellow: on 16 colours exactly those; on 8 the foreground bold red and the
  // background brown, the dark half of yellow.
  fill(0, 0, 639, 479, 14);
  fill(0, 240, 639, 240, 12);
  for (int colours : {16, 8}) {
    SCOPED_TRACE(colours);
    target.colours = colours;
    target.nearestColour = [colours](Rgb rgb) { return nearestTerminalColour(rgb, colours); };
    ASSERT_TRUE(showFrameBuffer(vga, target));
    const Cell plain = cellAt(3, 20);
    EXPECT_EQ(plain.bg, colours == 16 ? 11 : 3);
    bool lineShown = false;
    for (int row = 11; row <= 13; ++row) {
      const Cell c = cellAt(row, 20);
      if (c.glyph == L' ') continue;
      lineShown = true;
      EXPECT_EQ(c.fg, colours == 16 ? 9 : 1);
      EXPECT_EQ(c.bold, colours == 8);
      EXPECT_EQ(c.bg, colours == 16 ? 11 : 3);
    }
    EXPECT_TRUE(lineShown);
  }
}

TEST(PictureMode, SettingThenMultiplexerThenTheTerminalsAnswersThenTheDatabase) {
  const TerminalAnswers none, sixel{true, false, true}, kitty{true, true, false};
  struct Case {
    const char* setting;
    bool multiplexer;
    TerminalAnswers answers;
    PictureMode database, want;
  };
  const Case cases[] = {
      {"none", false, kitty, PictureMode::Kitty, PictureMode::None},
      {"symbols", false, sixel, PictureMode::Sixel, PictureMode::Symbols},
      {"sixel", true, none, PictureMode::Symbols, PictureMode::Sixel},
      {"kitty", false, sixel, PictureMode::Symbols, PictureMode::Kitty},
      {"", true, sixel, PictureMode::Sixel, PictureMode::Symbols},
      {"auto", false, sixel, PictureMode::Symbols, PictureMode::Sixel},
      {"", false, kitty, PictureMode::Symbols, PictureMode::Kitty},
      {"", false, none, PictureMode::Sixel, PictureMode::Sixel},
      {"", false, TerminalAnswers{true, false, false}, PictureMode::Sixel, PictureMode::Symbols},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choosePictureMode(c.setting, c.multiplexer, c.answers, c.database), c.want)
        << "'" << c.setting << "' " << c.multiplexer;
    EXPECT_EQ(pictureModeNeedsAnswers(c.setting, c.multiplexer),
              (std::string_view(c.setting).empty() || std::string_view(c.setting) == "auto") &&
                  !c.multiplexer);
  }
}

TEST_F(GraphicsView, EachModeSaysWhetherItCanShowPictures) {
  target.mode = PictureMode::None;
  EXPECT_FALSE(graphicsViewAvailable(target));
  EXPECT_FALSE(showFrameBuffer(vga, target));
  target.mode = PictureMode::Symbols;
  EXPECT_TRUE(graphicsViewAvailable(target));
  target.colours = 2;
  EXPECT_FALSE(graphicsViewAvailable(target));
  target.colours = 256;
  for (PictureMode mode : {PictureMode::Sixel, PictureMode::Kitty}) {
    target.mode = mode;
    EXPECT_TRUE(graphicsViewAvailable(target));
  }
}

TEST_F(GraphicsView, KittyPicturesAreCompressedPngsNoLargerThanTheSixelOnes) {
  // A chart-like picture: white, a frame, bars, text.
  fill(0, 0, 639, 479, 15);
  fill(150, 100, 200, 449, 3);
  fill(250, 300, 300, 449, 12);
  fill(0, 0, 639, 0, 1);
  fill(0, 479, 639, 479, 1);
  bool shown = false;
  target.mode = PictureMode::Sixel;
  const std::string sixel = writtenBy(vga, target, &shown);
  EXPECT_TRUE(shown);
  EXPECT_NE(sixel.find("\x1bP"), std::string::npos);
  target.mode = PictureMode::Kitty;
  const std::string kitty = writtenBy(vga, target, &shown);
  EXPECT_TRUE(shown);
  // PNG data (base64 of its signature), no reply asked for, the cursor left in place.
  EXPECT_NE(kitty.find("a=T,f=100,q=2,C=1,"), std::string::npos);
  EXPECT_NE(kitty.find(";iVBORw0KGgo"), std::string::npos);
  EXPECT_LE(kitty.size(), sixel.size() * 3 / 2);
  EXPECT_LT(kitty.size(), 640u * 480 / 2);  // far below raw pixels
}

}  // namespace
}  // namespace blax
