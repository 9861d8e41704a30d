#pragma once
// The graphics kit: a painter over the VGA frame buffer with viewports, colours, line and
// fill styles, lines, rectangles, bars and text in two fonts (the 8 x 8 bitmap font and the
// triplex stroked font). Coordinates are relative to the current viewport; with clipping
// on, nothing is drawn outside it, with clipping off only the screen's edge limits drawing.
//
// The background is colour 0: setting the background colour changes palette entry 0, so
// everything drawn or cleared in the background takes the new colour at once.
//
// Every text drawn is also handed to the adapter with its box and colour (Vga::addText),
// and every fill takes the texts under it away again, so that a view which cannot show the
// pixels sharply enough to read can write the texts as characters.

#include <cstdint>
#include <string_view>

#include "platform/vga.h"

namespace blax {

enum class LineStyle { Solid, Dotted, Center, Dashed };
inline constexpr int kNormalWidth = 1;
inline constexpr int kThickWidth = 3;

enum class FillStyle { Empty, Solid };

enum class GraphicsFont { Default, Triplex };
enum class HorizontalJustify { Left, Centre, Right };
enum class VerticalJustify { Bottom, Centre, Top };

struct ViewPort {
  int x1 = 0, y1 = 0, x2 = Vga::kWidth - 1, y2 = Vga::kHeight - 1;
  bool clip = true;
  friend bool operator==(const ViewPort&, const ViewPort&) = default;
};

class Graphics {
 public:
  explicit Graphics(Vga& vga) : vga_(vga) {}

  // Switches the adapter to 640 x 480 with 16 colours (cleared, standard palette) and
  // resets every setting to its default.
  void initGraph();
  // Leaves graphics for the given text mode.
  void closeGraph(int textMode);

  int maxX() const { return Vga::kWidth - 1; }
  int maxY() const { return Vga::kHeight - 1; }

  void setColor(int colour) { colour_ = colour & 15; }
  int color() const { return colour_; }
  void setBkColor(int colour);
  int bkColor() const { return bkColour_; }

  void setViewPort(int x1, int y1, int x2, int y2, bool clip);
  const ViewPort& viewSettings() const { return view_; }
  // Fills the whole screen with the background; the viewport stays.
  void clearDevice();
  void clearViewPort();

  void setLineStyle(LineStyle style, int thickness);
  void setFillStyle(FillStyle style, int colour);

  void putPixel(int x, int y, int colour);
  int getPixel(int x, int y) const;
  void line(int x1, int y1, int x2, int y2);
  void rectangle(int x1, int y1, int x2, int y2);
  // Fills the rectangle (corners in either order) with the fill style; no outline.
  void bar(int x1, int y1, int x2, int y2);

  // Text is code page 437. Size 1 of the bitmap font is 8 x 8 pixels per character.
  void setTextStyle(GraphicsFont font, int size);
  void setTextJustify(HorizontalJustify h, VerticalJustify v);
  int textWidth(std::string_view text) const;
  int textHeight(std::string_view text) const;
  void outTextXY(int x, int y, std::string_view text);
  // Names the box (x1, y1)-(x2, y2) of the viewport as `text` from its left end: for a text
  // on a bar of its own, which a view that writes the texts as characters then shows as the
  // text alone, without the bar's outline.
  void nameTextBox(int x1, int y1, int x2, int y2, std::string_view text);

 private:
  void plot(int x, int y, int colour);
  void plotThick(int x, int y, bool steep);
  void strokeLine(int x1, int y1, int x2, int y2);
  void drawBitmapText(int x, int y, std::string_view text);
  void drawStrokedText(int x, int y, std::string_view text);
  double strokeScale() const;

  struct PixelBox {
    int x1 = Vga::kWidth, y1 = Vga::kHeight, x2 = -1, y2 = -1;
  };

  Vga& vga_;
  PixelBox* textPixels_ = nullptr;  // while a text is drawn: the box of the pixels it lit
  ViewPort view_{};
  int colour_ = 15;
  int bkColour_ = 0;
  LineStyle lineStyle_ = LineStyle::Solid;
  int thickness_ = kNormalWidth;
  FillStyle fillStyle_ = FillStyle::Solid;
  int fillColour_ = 15;
  GraphicsFont font_ = GraphicsFont::Default;
  int textSize_ = 1;
  HorizontalJustify hJustify_ = HorizontalJustify::Left;
  VerticalJustify vJustify_ = VerticalJustify::Top;
};

// x rounded to the nearest integer, halves away from zero.
int roundHalfAway(double x);

}  // namespace blax
