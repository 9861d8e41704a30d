/*
 * Drives the drawing kit against an in-memory screen and checks the result pixel by pixel. Calls
 * on the kit go in, and the tests then read back single pixels, the palette, or a count or
 * bounding box of one colour. The kit keeps viewport, colours, fill, line and text settings
 * between calls, so the order of calls inside a test matters. GoogleTest builds a new fixture per
 * test, so no setting carries over to the next one.
 */
#include <gtest/gtest.h>

#include "console/fonts.h"
#include "console/graphics.h"

namespace blax {
namespace {

// The screen is declared before the kit because members are built in that order and the kit is
// constructed on it. Graphics mode is entered in the constructor body, when both exist.
class GraphicsKit : public ::testing::Test {
 protected:
  GraphicsKit() { g.initGraph(); }
  int countColour(int colour) const {
    int n = 0;
    // Each comparison adds 0 or 1, over the whole frame and regardless of the viewport.
    for (auto p : vga.frame()) n += p == colour;
    return n;
  }
  Vga vga;
  Graphics g{vga};
};

TEST_F(GraphicsKit, InitGraphSelectsTheGraphicsModeClearedWithStandardColours) {
  // A lit pixel beforehand makes the clearing by the second call visible.
  vga.setPixel(3, 3, 9);
  g.initGraph();
  EXPECT_TRUE(vga.graphicsMode());
  EXPECT_EQ(vga.pixel(3, 3), 0);
  EXPECT_EQ(vga.palette(), Vga::kStandardPalette);
  EXPECT_EQ(g.maxX(), 639);
  EXPECT_EQ(g.maxY(), 479);
  g.closeGraph(Vga::kColourText);
  EXPECT_EQ(vga.mode(), Vga::kColourText);
}

TEST_F(GraphicsKit, BackgroundColourIsPaletteEntryZero) {
  g.setBkColor(15);
  EXPECT_EQ(vga.palette()[0], Vga::kStandardPalette[15]);
  g.setColor(4);
  g.putPixel(0, 0, 4);
  g.clearDevice();
  EXPECT_EQ(vga.pixel(0, 0), 0);
}

TEST_F(GraphicsKit, ViewportOffsetsAndClipsWhenAsked) {
  g.setViewPort(100, 50, 199, 149, true);
  g.setColor(2);
  // Coordinates are relative to the viewport: x runs from 90 to 250 on the screen, and clipping
  // keeps 100 to 199.
  g.line(-10, 0, 150, 0);
  EXPECT_EQ(vga.pixel(99, 50), 0);   // left of the viewport: clipped
  EXPECT_EQ(vga.pixel(100, 50), 2);  // its origin
  EXPECT_EQ(vga.pixel(199, 50), 2);  // its right edge
  EXPECT_EQ(vga.pixel(200, 50), 0);  // past it: clipped
  g.setViewPort(100, 50, 199, 149, false);
  g.line(-10, 1, 150, 1);
  EXPECT_EQ(vga.pixel(90, 51), 2);
  EXPECT_EQ(vga.pixel(250, 51), 2);
  // Outside the screen nothing is written, and nothing breaks.
  g.line(-5000, -5000, 5000, 5000);
  g.setFillStyle(FillStyle::Solid, 3);
  // The viewport's origin still applies, so the bottom edge is at screen row 50 - 10 = 40 and the
  // bar covers the top left corner.
  g.bar(-100000, -100000, 100000, -10);
  EXPECT_EQ(vga.pixel(0, 0), 3);
}

TEST_F(GraphicsKit, ClearViewPortFillsOnlyTheViewport) {
  g.setFillStyle(FillStyle::Solid, 5);
  // Painting everything first leaves no pixel of colour 0, so the later count is the cleared area
  // alone.
  g.bar(0, 0, 639, 479);
  g.setViewPort(10, 20, 29, 39, true);
  g.clearViewPort();
  EXPECT_EQ(countColour(0), 20 * 20);
  EXPECT_EQ(vga.pixel(10, 20), 0);
  EXPECT_EQ(vga.pixel(29, 39), 0);
  EXPECT_EQ(vga.pixel(30, 39), 5);
}

TEST_F(GraphicsKit, BarFillsInclusiveCornersInEitherOrderAndEmptyFillUsesBackground) {
  g.setFillStyle(FillStyle::Solid, 12);
  g.bar(20, 30, 10, 25);  // corners swapped
  // Both corners count: x 10 to 20 is 11 columns, y 25 to 30 is 6 rows, 66 pixels.
  EXPECT_EQ(countColour(12), 11 * 6);
  EXPECT_EQ(vga.pixel(10, 25), 12);
  EXPECT_EQ(vga.pixel(20, 30), 12);
  g.setFillStyle(FillStyle::Empty, 12);
  g.bar(12, 26, 13, 27);
  EXPECT_EQ(countColour(12), 11 * 6 - 4);
  EXPECT_EQ(vga.pixel(12, 26), 0);
}

TEST_F(GraphicsKit, RectangleDrawsOnlyItsOutline) {
  g.setColor(1);
  g.rectangle(5, 5, 15, 10);
  // Two edges of 11 pixels, and two sides of 4 because the corners are already counted: 30.
  EXPECT_EQ(countColour(1), 2 * 11 + 2 * 4);
  EXPECT_EQ(vga.pixel(5, 5), 1);
  EXPECT_EQ(vga.pixel(15, 10), 1);
  EXPECT_EQ(vga.pixel(10, 7), 0);
}

TEST_F(GraphicsKit, LineStylesFollowTheirPatternsAndThickLinesAreThreeWide) {
  struct Case {
    LineStyle style;
    int litOf16;
  };
  for (const Case c : {Case{LineStyle::Solid, 16}, Case{LineStyle::Dotted, 8},
                       Case{LineStyle::Dashed, 10}, Case{LineStyle::Center, 10}}) {
    // Without clearing, pixels of the previous style would add to this count.
    g.clearDevice();
    g.setColor(7);
    g.setLineStyle(c.style, kNormalWidth);
    g.line(0, 0, 15, 0);
    EXPECT_EQ(countColour(7), c.litOf16) << static_cast<int>(c.style);
  }
  g.clearDevice();
  g.setLineStyle(LineStyle::Solid, kThickWidth);
  g.line(10, 10, 20, 10);
  // 11 columns on rows 9, 10 and 11; the thick line gains no length at its ends.
  EXPECT_EQ(countColour(7), 33);
  EXPECT_EQ(vga.pixel(15, 9), 7);
  EXPECT_EQ(vga.pixel(15, 11), 7);
}

TEST_F(GraphicsKit, BitmapFontMetricsAndGlyphPixels) {
  g.setTextStyle(GraphicsFont::Default, 1);
  EXPECT_EQ(g.textHeight("M"), 8);
  EXPECT_EQ(g.textWidth("Period"), 48);
  g.setColor(1);
  g.outTextXY(100, 200, std::string(1, '\x1b'));  // character 27: the left arrow
  for (int row = 0; row < 8; ++row)
    for (int col = 0; col < 8; ++col) {
      // A glyph takes 8 bytes, one per row, with the leftmost pixel in the top bit: row 3 of
      // character 27 is byte 219.
      const bool lit = fonts::kBitmap8x8[27 * 8 + row] & (0x80 >> col);
      EXPECT_EQ(vga.pixel(100 + col, 200 + row), lit ? 1 : 0) << row << "," << col;
    }
  // The arrow points left: its middle row is lit further left than its top row.
  EXPECT_EQ(fonts::kBitmap8x8[27 * 8 + 3] & 0x80, 0x80);
  EXPECT_EQ(fonts::kBitmap8x8[27 * 8 + 1] & 0x80, 0);
  g.setTextStyle(GraphicsFont::Default, 2);
  EXPECT_EQ(g.textHeight("M"), 16);
  EXPECT_EQ(g.textWidth("ab"), 32);
}

// Bounding box of the pixels of one colour.
struct Box {
  // Starts inside out, so the first matching pixel sets all four sides; with no match x2 stays
  // below x1.
  int x1 = 10000, y1 = 10000, x2 = -1, y2 = -1;
};
Box boundsOf(const Vga& vga, int colour) {
  Box b;
  for (int y = 0; y < Vga::kHeight; ++y)
    for (int x = 0; x < Vga::kWidth; ++x)
      if (vga.pixel(x, y) == colour) {
        b.x1 = std::min(b.x1, x);
        b.y1 = std::min(b.y1, y);
        b.x2 = std::max(b.x2, x);
        b.y2 = std::max(b.y2, y);
      }
  return b;
}

TEST_F(GraphicsKit, JustificationPlacesTheTextAroundThePoint) {
  g.setTextStyle(GraphicsFont::Default, 1);
  g.setColor(4);
  g.setTextJustify(HorizontalJustify::Centre, VerticalJustify::Centre);
  g.outTextXY(320, 240, "\xdb\xdb");  // two full blocks: 16 x 8 lit pixels
  const Box b = boundsOf(vga, 4);
  // Half of 16 columns is 8: 320 - 8 = 312 to 327. Half of 8 rows is 4: 236 to 243.
  EXPECT_EQ(b.x1, 312);
  EXPECT_EQ(b.x2, 327);
  EXPECT_EQ(b.y1, 236);
  EXPECT_EQ(b.y2, 243);
}

TEST_F(GraphicsKit, TriplexSizeTwoHasCapitalsOfItsTextHeightStandingOnTop) {
  g.setTextStyle(GraphicsFont::Triplex, 2);
  const int height = g.textHeight("A");
  EXPECT_GE(height, 11);
  EXPECT_LE(height, 16);
  const int width = g.textWidth("A");
  EXPECT_GE(width, 9);
  EXPECT_LE(width, 16);
  EXPECT_GT(g.textWidth("GROSS MARGIN"), g.textWidth("PROFIT"));
  g.setColor(5);
  g.setTextJustify(HorizontalJustify::Left, VerticalJustify::Top);
  g.outTextXY(50, 60, "H");
  const Box b = boundsOf(vga, 5);
  // The cap line is at y, the baseline one text height lower.
  EXPECT_NEAR(b.y1, 60, 1);
  // Measured from the reported height, with one pixel of tolerance for either edge.
  EXPECT_NEAR(b.y2, 60 + height, 1);
  EXPECT_GE(b.x1, 50);
  EXPECT_LE(b.x2, 50 + g.textWidth("H"));
}

}  // namespace
}  // namespace blax
