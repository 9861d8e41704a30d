/*
 * Turns drawing calls into single pixels on the adapter and keeps the adapter's list of readable
 * texts in step with them. Lines, bars and both fonts end in plot(), which applies the viewport's
 * offset and clipping; the two clear methods write to the adapter directly. Colours, styles,
 * justification and viewport stay set from call to call, so a caller sets them before it draws,
 * and initGraph() comes first because it resets them. A fill drops the texts it covers, so a bar
 * has to be painted before the text that is to stand on it.
 */
#include "console/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "console/fonts.h"

namespace blax {

namespace {

// Sixteen pixels on or off, read from the top bit: 0xCCCC is two on and two off, 0xFC78 six on,
// three off, four on, three off, and 0xF8F8 five on, three off.
std::uint16_t patternOf(LineStyle style) {
  switch (style) {
    case LineStyle::Dotted:
      return 0xCCCC;
    case LineStyle::Center:
      return 0xFC78;
    case LineStyle::Dashed:
      return 0xF8F8;
    case LineStyle::Solid:
      break;
  }
  return 0xFFFF;
}

// The stroked font holds codes 32 to 127. Another byte is both measured and drawn as '?', so
// widths and strokes agree.
const fonts::StrokeGlyph& strokeGlyph(unsigned char ch) {
  int index = ch - fonts::kTriplexFirstChar;
  if (index < 0 || index >= fonts::kTriplexCharCount) index = '?' - fonts::kTriplexFirstChar;
  return fonts::kTriplexGlyphs[static_cast<std::size_t>(index)];
}

}  // namespace

int roundHalfAway(double x) { return static_cast<int>(std::lround(x)); }

// A background chosen earlier is lost here, so setBkColor() has to be called again after each
// switch into graphics.
void Graphics::initGraph() {
  vga_.setMode(Vga::kGraphics640x480x16);
  view_ = ViewPort{};
  colour_ = 15;
  bkColour_ = 0;
  lineStyle_ = LineStyle::Solid;
  thickness_ = kNormalWidth;
  fillStyle_ = FillStyle::Solid;
  fillColour_ = 15;
  font_ = GraphicsFont::Default;
  textSize_ = 1;
  hJustify_ = HorizontalJustify::Left;
  vJustify_ = VerticalJustify::Top;
}

void Graphics::closeGraph(int textMode) { vga_.setMode(textMode); }

void Graphics::setBkColor(int colour) {
  bkColour_ = colour & 15;
  auto palette = vga_.palette();
  palette[0] = Vga::kStandardPalette[static_cast<std::size_t>(bkColour_)];
  vga_.setPalette(palette);
}

// A refused call leaves the previous viewport in force. Both corners are inclusive, and
// clearViewPort() does no bounds check of its own.
void Graphics::setViewPort(int x1, int y1, int x2, int y2, bool clip) {
  // A viewport that does not fit the screen is refused, as the kit's callers never mean one.
  if (x1 < 0 || y1 < 0 || x2 > maxX() || y2 > maxY() || x1 > x2 || y1 > y2) return;
  view_ = ViewPort{x1, y1, x2, y2, clip};
}

// Goes past plot(), so neither the viewport's offset nor its clipping narrows it.
void Graphics::clearDevice() {
  for (int y = 0; y <= maxY(); ++y)
    for (int x = 0; x <= maxX(); ++x) vga_.setPixel(x, y, 0);
  vga_.removeTexts(0, 0, maxX(), maxY());
}

void Graphics::clearViewPort() {
  for (int y = view_.y1; y <= view_.y2; ++y)
    for (int x = view_.x1; x <= view_.x2; ++x) vga_.setPixel(x, y, 0);
  vga_.removeTexts(view_.x1, view_.y1, view_.x2, view_.y2);
}

// A line is one or three pixels wide; a request for another width becomes one.
void Graphics::setLineStyle(LineStyle style, int thickness) {
  lineStyle_ = style;
  thickness_ = thickness == kThickWidth ? kThickWidth : kNormalWidth;
}

void Graphics::setFillStyle(FillStyle style, int colour) {
  fillStyle_ = style;
  fillColour_ = colour & 15;
}

// The clip test runs on viewport coordinates, before the offset is added: in a viewport from 25 to
// 614, x may be 0 to 589. With clipping off a point can leave the screen, and such a point must
// not widen the text's box.
void Graphics::plot(int x, int y, int colour) {
  if (view_.clip && (x < 0 || y < 0 || x > view_.x2 - view_.x1 || y > view_.y2 - view_.y1)) return;
  x += view_.x1;
  y += view_.y1;
  vga_.setPixel(x, y, static_cast<std::uint8_t>(colour));
  if (textPixels_ && Vga::inside(x, y)) {
    textPixels_->x1 = std::min(textPixels_->x1, x);
    textPixels_->y1 = std::min(textPixels_->y1, y);
    textPixels_->x2 = std::max(textPixels_->x2, x);
    textPixels_->y2 = std::max(textPixels_->y2, y);
  }
}

void Graphics::putPixel(int x, int y, int colour) { plot(x, y, colour & 15); }

int Graphics::getPixel(int x, int y) const { return vga_.pixel(view_.x1 + x, view_.y1 + y); }

// The extra pixels lie across the line: side by side on a steep one, above and below on a flat
// one. Widening along the line would leave it thin.
void Graphics::plotThick(int x, int y, bool steep) {
  if (thickness_ == kThickWidth) {
    for (int d = -1; d <= 1; ++d) {
      if (steep)
        plot(x + d, y, colour_);
      else
        plot(x, y + d, colour_);
    }
  } else {
    plot(x, y, colour_);
  }
}

void Graphics::line(int x1, int y1, int x2, int y2) {
  const std::uint16_t pattern = patternOf(lineStyle_);
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  const bool steep = dy > dx;
  // Bresenham's error term, for all directions. From (0, 0) to (3, 1) it starts at 3 - 1 = 2 and
  // lights (0, 0), (1, 0), (2, 1) and (3, 1).
  int err = dx - dy;
  int x = x1, y = y1;
  for (int step = 0;; ++step) {
    // The pattern starts afresh with each line and moves on one bit per pixel, so each side of a
    // rectangle begins with its first bit.
    if (pattern & (0x8000u >> (step & 15))) plotThick(x, y, steep);
    // Tested after plotting, so the end point is drawn and a line of no length still lights its
    // one point.
    if (x == x2 && y == y2) break;
    const int e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x += sx;
    }
    if (e2 < dx) {
      err += dx;
      y += sy;
    }
  }
}

void Graphics::rectangle(int x1, int y1, int x2, int y2) {
  line(x1, y1, x2, y1);
  line(x2, y1, x2, y2);
  line(x2, y2, x1, y2);
  line(x1, y2, x1, y1);
}

void Graphics::bar(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // An empty fill paints colour 0 instead of leaving the area alone, which makes it an eraser.
  const int colour = fillStyle_ == FillStyle::Solid ? fillColour_ : 0;
  // Clip to the screen first so that a far-off bar costs nothing.
  x1 = std::max(x1, -view_.x1);
  y1 = std::max(y1, -view_.y1);
  x2 = std::min(x2, maxX() - view_.x1);
  y2 = std::min(y2, maxY() - view_.y1);
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) plot(x, y, colour);
  // plot() has already clipped the pixels; the box is narrowed the same way so that texts outside
  // the painted part are kept.
  if (view_.clip) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, view_.x2 - view_.x1);
    y2 = std::min(y2, view_.y2 - view_.y1);
  }
  if (x1 <= x2 && y1 <= y2)
    vga_.removeTexts(view_.x1 + x1, view_.y1 + y1, view_.x1 + x2, view_.y1 + y2);
}

void Graphics::setTextStyle(GraphicsFont font, int size) {
  font_ = font;
  textSize_ = std::clamp(size, 1, 10);
}

void Graphics::setTextJustify(HorizontalJustify h, VerticalJustify v) {
  hJustify_ = h;
  vJustify_ = v;
}

// Pixels per font unit. Size 2 gives 0.6, so the 21 units from cap line to baseline make 12.6,
// rounded to 13 pixels.
double Graphics::strokeScale() const { return 0.3 * textSize_; }

// Units are summed first and rounded once. drawStrokedText() places its glyphs from the same
// running sum, so rounding errors do not build up along the text.
int Graphics::textWidth(std::string_view text) const {
  if (font_ == GraphicsFont::Default) return 8 * textSize_ * static_cast<int>(text.size());
  int units = 0;
  for (unsigned char ch : text) {
    const auto& g = strokeGlyph(ch);
    units += g.right - g.left;
  }
  return roundHalfAway(units * strokeScale());
}

int Graphics::textHeight(std::string_view) const {
  if (font_ == GraphicsFont::Default) return 8 * textSize_;
  return roundHalfAway((fonts::kTriplexBaseline - fonts::kTriplexCapLine) * strokeScale());
}

void Graphics::outTextXY(int x, int y, std::string_view text) {
  const int width = textWidth(text), height = textHeight(text);
  if (hJustify_ == HorizontalJustify::Centre) x -= width / 2;
  if (hJustify_ == HorizontalJustify::Right) x -= width;
  // (x, y) is now the left end of the text's top line.
  if (vJustify_ == VerticalJustify::Centre) y -= height / 2;
  if (vJustify_ == VerticalJustify::Bottom) y -= height;
  // The text is named with the box of the pixels it lit, which is where a reader finds it.
  PixelBox lit;
  textPixels_ = &lit;
  if (font_ == GraphicsFont::Default)
    drawBitmapText(x, y, text);
  else
    drawStrokedText(x, y, text);
  // Must be cleared before lit goes out of scope, or later drawing would write through a dangling
  // pointer.
  textPixels_ = nullptr;
  // Blanks at either end light nothing: the box holds what is left, and the alignment is
  // that of what is left.
  const std::size_t first = text.find_first_not_of(' ');
  // The box starts inside out, with x2 at -1. A text that is blank or wholly clipped leaves it so
  // and is not named.
  if (lit.x1 <= lit.x2 && first != std::string_view::npos) {
    const std::size_t last = text.find_last_not_of(' ');
    VgaText named{lit.x1,
                  lit.y1,
                  lit.x2 - lit.x1 + 1,
                  lit.y2 - lit.y1 + 1,
                  static_cast<std::uint8_t>(colour_),
                  std::string(text.substr(first, last + 1 - first))};
    if (hJustify_ == HorizontalJustify::Left) {
      named.align = TextAlign::kLeft;
      // The anchor skips leading blanks: two blanks before a text at x = 10 in the 8-pixel font
      // put it at 26, plus the viewport's offset.
      named.anchorX = view_.x1 + x + textWidth(text.substr(0, first));
    } else if (hJustify_ == HorizontalJustify::Right) {
      named.align = TextAlign::kRight;
      named.anchorX = view_.x1 + x + width - textWidth(text.substr(last + 1));
    }
    vga_.addText(std::move(named));
  }
}

// Draws nothing. The box is shifted but not clipped, so it may reach past the viewport, as
// writeStatusBar() needs for its outline.
void Graphics::nameTextBox(int x1, int y1, int x2, int y2, std::string_view text) {
  if (x2 < x1 || y2 < y1) return;
  VgaText named{
      view_.x1 + x1,    view_.y1 + y1, x2 - x1 + 1, y2 - y1 + 1, static_cast<std::uint8_t>(colour_),
      std::string(text)};
  named.align = TextAlign::kLeft;
  named.anchorX = view_.x1 + x1;
  vga_.addText(std::move(named));
}

void Graphics::drawBitmapText(int x, int y, std::string_view text) {
  const int n = textSize_;
  // Taken as unsigned, so that codes from 128 up do not become negative table indexes.
  for (unsigned char ch : text) {
    for (int row = 0; row < 8; ++row) {
      const std::uint8_t bits = fonts::kBitmap8x8[ch * 8u + static_cast<unsigned>(row)];
      for (int col = 0; col < 8; ++col) {
        if (!(bits & (0x80u >> col))) continue;
        for (int dy = 0; dy < n; ++dy)
          for (int dx = 0; dx < n; ++dx) plot(x + col * n + dx, y + row * n + dy, colour_);
      }
    }
    x += 8 * n;
  }
}

void Graphics::strokeLine(int x1, int y1, int x2, int y2) {
  // Glyph strokes are always solid and thin, whatever the line style.
  const auto style = lineStyle_;
  const int thickness = thickness_;
  // line() reads its style from the members, so they are changed for the call and then put back.
  lineStyle_ = LineStyle::Solid;
  thickness_ = kNormalWidth;
  line(x1, y1, x2, y2);
  lineStyle_ = style;
  thickness_ = thickness;
}

void Graphics::drawStrokedText(int x, int y, std::string_view text) {
  const double scale = strokeScale();
  int units = 0;
  for (unsigned char ch : text) {
    const auto& g = strokeGlyph(ch);
    // Puts the glyph's left edge at the pen position and its cap line on y. At size 2 the origin
    // is y + 7.2, which brings the baseline to y + 12.6.
    const double originX = x + units * scale - g.left * scale;
    const double originY = y - fonts::kTriplexCapLine * scale;
    bool penDown = false;
    int lastX = 0, lastY = 0;
    for (std::size_t i = g.first; i < g.first + g.count && i < fonts::kTriplexPointCount; ++i) {
      const auto& p = fonts::kTriplexPoints[i];
      // The point after a pen-up only sets the start of the next stroke.
      if (p.x == fonts::kPenUp) {
        penDown = false;
        continue;
      }
      const int px = roundHalfAway(originX + p.x * scale);
      const int py = roundHalfAway(originY + p.y * scale);
      if (penDown) strokeLine(lastX, lastY, px, py);
      lastX = px;
      lastY = py;
      penDown = true;
    }
    units += g.right - g.left;
  }
}

}  // namespace blax
