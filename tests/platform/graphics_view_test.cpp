#include "platform/terminal/graphics_view.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/terminal/colours.h"

namespace blax {
namespace {

class GraphicsView : public ::testing::Test {
 protected:
  void SetUp() override {
    target.columns = 80;
    target.rows = 25;
    target.colours = 256;
    target.mode = PictureMode::Symbols;
    // Terminal colour n stands for palette entry n.
    target.nearestColour = [this](Rgb rgb) {
      for (int i = 0; i < 16; ++i)
        if (vga.palette()[static_cast<std::size_t>(i)] == rgb) return i;
      return -1;
    };
    vga.setMode(Vga::kGraphics640x480x16);
  }
  void fill(int x1, int y1, int x2, int y2, std::uint8_t colour) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) vga.setPixel(x, y, colour);
  }
  void draw() {
    cells = symbolCells(vga, target);
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(target.columns) * target.rows);
  }
  const TerminalCell& cellAt(int row, int column) const {
    return cells[static_cast<std::size_t>(row) * target.columns + column];
  }
  std::u32string rowText(int row) const {
    std::u32string text;
    for (int c = 0; c < target.columns; ++c) text += cellAt(row, c).glyph;
    return text;
  }

  Vga vga;
  GraphicsTarget target;
  std::vector<TerminalCell> cells;
};

// The bytes a picture mode writes, through a file (a picture is larger than a pipe holds).
std::string writtenBy(const Vga& vga, GraphicsTarget target, bool* shown) {
  std::string path = ::testing::TempDir() + "blax_view_XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) return {};
  target.outputFd = fd;
  *shown = showImage(vga, target);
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
  draw();
  // 80 x 25 cells show the 4:3 picture in 66 columns, centred.
  const TerminalCell& left = cellAt(3, 10);
  EXPECT_EQ(left.glyph, U' ');
  EXPECT_EQ(left.style.background, 4);
  EXPECT_EQ(cellAt(3, 60).style.background, 2);
  // Outside the picture: blank in the terminal's normal look.
  EXPECT_EQ(cellAt(3, 5).glyph, U' ');
  EXPECT_EQ(cellAt(3, 5).style.background, -1);
  // The row holding the line shows it as ink in its upper or lower half.
  bool lineShown = false;
  for (int row = 11; row <= 13; ++row) {
    const TerminalCell& c = cellAt(row, 20);
    if (c.style.foreground == 1 && (c.glyph == U'\u2580' || c.glyph == U'\u2584')) lineShown = true;
  }
  EXPECT_TRUE(lineShown);
  // A larger terminal: the picture grows with it and stays centred.
  target.columns = 120;
  target.rows = 40;
  draw();
  EXPECT_EQ(cellAt(20, 5).style.background, -1);
  EXPECT_EQ(cellAt(20, 20).style.background, 4);
  EXPECT_EQ(cellAt(20, 100).style.background, 2);
}

TEST_F(GraphicsView, TheKitsTextsAreWrittenAsCharactersOnThePicturesBackground) {
  fill(0, 0, 639, 479, 15);
  fill(0, 440, 639, 479, 0);
  // A menu line in red on white (with its pixels), a prompt in white on black at the
  // bottom, and a text that a fill has covered since.
  fill(200, 100, 279, 115, 4);
  vga.addText(VgaText{200, 100, 80, 16, 4, "1    PROFIT"});
  vga.addText(VgaText{32, 453, 576, 16, 15, "Press ENTER"});
  vga.addText(VgaText{300, 300, 40, 8, 1, "gone"});
  vga.removeTexts(290, 290, 350, 310);
  draw();
  // 66 columns of 640 pixels from column 7, 25 rows of 480.
  const std::u32string menu = rowText((2 * 100 + 16) * 25 / 960);
  const auto at = menu.find(U"1    PROFIT");
  ASSERT_NE(at, std::u32string::npos);
  // Centred on the box: 240 of 640 pixels is column 7 + 24.75.
  EXPECT_EQ(static_cast<int>(at), 7 + static_cast<int>(240 * 66 / 640.0 - 5.5 + 0.5));
  const TerminalCell& letter = cellAt(5, static_cast<int>(at) + 5);
  EXPECT_EQ(letter.glyph, U'P');
  EXPECT_EQ(letter.style.foreground, 4);
  EXPECT_EQ(letter.style.background, 15);
  // The text's own pixels are not drawn as blocks beside it: the row above and the cells
  // beside the text show the white around it.
  for (int c = 7; c < 73; ++c) EXPECT_EQ(cellAt(4, c).glyph, U' ') << c;
  EXPECT_EQ(cellAt(5, static_cast<int>(at) - 1).glyph, U' ');
  EXPECT_NE(rowText(24).find(U"Press ENTER"), std::u32string::npos);
  EXPECT_EQ(cellAt(24, 38).style.background, 0);
  for (int row = 0; row < 25; ++row) EXPECT_EQ(rowText(row).find(U"gone"), std::u32string::npos);
}

TEST_F(GraphicsView, TextsKeepTheirAlignmentAndTheirBoxesShowNoSymbols) {
  fill(0, 0, 639, 479, 15);
  // Left-aligned at x = 210 whatever their lengths (the picture's menu), one right-aligned at
  // x = 400, and a large text whose strokes fill three rows of cells around it.
  const std::pair<int, std::string> left[] = {
      {100, "1    PROFIT"}, {130, "3    NET WORTH"}, {160, "5    MARKET SHARE"}};
  for (const auto& [y, text] : left) {
    const int width = 9 * static_cast<int>(text.size());  // not the cells' width
    fill(212, y, 212 + width, y + 15, 4);
    VgaText t{212, y, width, 16, 4, text};
    t.align = TextAlign::kLeft;
    t.anchorX = 210;
    vga.addText(t);
  }
  VgaText right{340, 200, 60, 16, 4, "END"};
  right.align = TextAlign::kRight;
  right.anchorX = 400;
  vga.addText(right);
  fill(100, 300, 540, 359, 1);
  fill(120, 330, 520, 333, 2);  // a line of another colour through the letters
  vga.addText(VgaText{100, 300, 441, 60, 1, "BLAX INC."});
  draw();
  // 66 columns of 640 pixels from column 7: x = 210 is column 7 + 21.66, the nearest 29.
  for (const auto& [y, text] : left) {
    const std::u32string row = rowText((2 * y + 16) * 25 / 960);
    EXPECT_EQ(row.find_first_not_of(U' '), 29u) << text;
  }
  const std::u32string end = rowText((2 * 200 + 16) * 25 / 960);
  EXPECT_EQ(end.find(U"END"), 7u + 41 - 3);  // 400 px: column 7 + 41.25, the text before it
  // The large text's rows: its characters on the middle one, nothing else of it on any.
  const int middle = (2 * 300 + 60) * 25 / 960;
  for (int row = 300 * 25 / 480 + 1; row < 360 * 25 / 480; ++row) {
    const std::u32string text = rowText(row);
    for (int c = 7 + 100 * 66 / 640 + 1; c < 7 + 540 * 66 / 640; ++c) {
      if (row == middle && text[static_cast<std::size_t>(c)] != U' ') continue;
      EXPECT_EQ(text[static_cast<std::size_t>(c)], U' ') << row << " " << c;
    }
  }
  EXPECT_NE(rowText(middle).find(U"BLAX INC."), std::u32string::npos);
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
    draw();
    EXPECT_EQ(cellAt(3, 20).style.background, colours == 16 ? 11 : 3);
    bool lineShown = false;
    for (int row = 11; row <= 13; ++row) {
      const TerminalCell& c = cellAt(row, 20);
      if (c.glyph == U' ') continue;
      lineShown = true;
      EXPECT_EQ(c.style.foreground, colours == 16 ? 9 : 1);
      EXPECT_EQ(c.style.bold, colours == 8);
      EXPECT_EQ(c.style.background, colours == 16 ? 11 : 3);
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
  target.mode = PictureMode::Symbols;
  EXPECT_TRUE(graphicsViewAvailable(target));
  target.colours = 2;
  EXPECT_FALSE(graphicsViewAvailable(target));
  EXPECT_TRUE(symbolCells(vga, target).empty());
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
  // The picture shown before goes; PNG data (base64 of its signature), no reply asked for,
  // the cursor left in place.
  const auto removal = kitty.find(pictureRemoval(PictureMode::Kitty));
  ASSERT_NE(removal, std::string::npos);
  EXPECT_LT(removal, kitty.find("a=T,f=100,q=2,C=1,"));
  EXPECT_NE(kitty.find(";iVBORw0KGgo"), std::string::npos);
  EXPECT_LE(kitty.size(), sixel.size() * 3 / 2);
  EXPECT_LT(kitty.size(), 640u * 480 / 2);  // far below raw pixels
}

}  // namespace
}  // namespace blax
