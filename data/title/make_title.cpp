// Draws the title picture with the graphics kit and writes it as a PCX file:
//   make_title <output.pcx>
// A department store of BLAX INC. at dusk under the company's name, a rising sales chart
// beside it, and the start prompt along the bottom.

#include <iostream>
#include <string>

#include "console/graphics.h"
#include "console/pcx.h"
#include "console/title.h"
#include "platform/vga.h"

namespace {

using blax::FillStyle;
using blax::Graphics;
using blax::GraphicsFont;
using blax::HorizontalJustify;
using blax::LineStyle;
using blax::Rgb;
using blax::VerticalJustify;
using blax::Vga;

// The picture's own palette.
enum Colour {
  // The order is fixed: an enumerator's value is the pixel value drawn and its row in kPalette.
  // The static_asserts below tie kGold, kWhite and kCream to the entries named in console/title.h.
  kNight = 0,
  kDusk,
  kEvening,
  kHorizon,
  kGold,
  kOrange,
  kRed,
  kSilver,
  kSlate,
  kWhite,
  kGreen,
  kTeal,
  kLamp,
  kBrick,
  kCream,
  kBlack,
};
constexpr std::array<Rgb, 16> kPalette{{
    {12, 14, 40},
    {24, 32, 88},
    {46, 62, 140},
    {96, 120, 190},
    {240, 190, 50},
    {226, 120, 36},
    {190, 36, 44},
    {196, 198, 206},
    {84, 88, 104},
    {255, 255, 255},
    {48, 168, 88},
    {36, 150, 160},
    {252, 232, 150},
    {138, 62, 52},
    {236, 230, 212},
    {0, 0, 0},
}};

void box(Graphics& g, int x1, int y1, int x2, int y2, int colour) {
  g.setFillStyle(FillStyle::Solid, colour);
  g.bar(x1, y1, x2, y2);
}

// Later drawing covers parts of this, so main calls it first.
void sky(Graphics& g) {
  // Bands from night at the top to a light horizon, the seams dithered.
  const int bands[] = {kNight, kDusk, kEvening, kHorizon};
  for (int y = 0; y < 330; ++y) {
    // The product is taken before the division, so 330 rows share four bands without rounding
    // gaps: y = 82 gives 328 / 330 = band 0, y = 83 gives 332 / 330 = band 1 with 2 left over.
    const int band = y * 4 / 330;
    const int within = (y * 4) % 330;
    for (int x = 0; x < Vga::kWidth; ++x) {
      int colour = bands[band];
      // In the first band this mixes rows 73 to 82 with the next colour in a checkerboard. The
      // last band has no successor, and `band < 3` keeps the index inside the array.
      if (band < 3 && within > 290 && (x + y) % 2 == 0) colour = bands[band + 1];
      g.putPixel(x, y, colour);
    }
  }
  // The multipliers scatter the stars without a random source, so every run draws the same sky; i
  // = 1 lands on (239, 89).
  for (int i = 0; i < 90; ++i) {
    const int x = (i * 7919) % Vga::kWidth, y = (i * 104729) % 120;
    g.putPixel(x, y, i % 3 == 0 ? kCream : kSilver);
  }
}

void store(Graphics& g) {
  const int left = 250, right = 600, top = 200, base = 420;
  box(g, left, top, right, base, kBrick);
  box(g, left - 8, top - 14, right + 8, top, kSlate);
  // Windows on three floors, most of them lit.
  for (int floor = 0; floor < 3; ++floor)
    for (int i = 0; i < 8; ++i) {
      const int x = left + 16 + i * 42, y = top + 18 + floor * 46;
      // This leaves five of the 24 windows dark: 0 and 5 on the top floor, 3 on the middle one, 1
      // and 6 on the lowest.
      box(g, x, y, x + 26, y + 28, (i * 3 + floor) % 5 == 0 ? kDusk : kLamp);
      g.setColor(kBlack);
      g.rectangle(x, y, x + 26, y + 28);
      g.line(x + 13, y, x + 13, y + 28);
    }
  // Striped awning over the shop windows and the doors.
  for (int i = 0; i < 14; ++i)
    box(g, left + i * 25, 350, left + i * 25 + 24, 362, i % 2 ? kWhite : kRed);
  box(g, left + 10, 366, left + 130, base - 6, kTeal);
  box(g, right - 130, 366, right - 10, base - 6, kTeal);
  box(g, left + 150, 370, right - 150, base, kSlate);
  g.setColor(kSilver);
  g.line((left + right) / 2, 370, (left + right) / 2, base);
  // The sign on the roof.
  box(g, left + 70, top - 52, right - 70, top - 16, kBlack);
  g.setColor(kGold);
  g.rectangle(left + 70, top - 52, right - 70, top - 16);
  // The title screen finds the sign's text from the same constants, so moving the store without
  // them stops the build. The centre is y = 200 - 34 = 166, midway between 148 and 184.
  static_assert(blax::kTitleStoreSign.x == (left + right) / 2 &&
                blax::kTitleStoreSign.y == top - 34 && blax::kTitleStoreSign.colour == kGold);
  blax::drawTitlePictureText(g, blax::kTitleStoreSign);
}

void salesChart(Graphics& g) {
  const int base = 420;
  const int heights[] = {40, 62, 55, 90, 118, 150};
  for (int i = 0; i < 6; ++i) {
    const int x = 40 + i * 30;
    box(g, x, base - heights[i], x + 20, base, i % 2 ? kGreen : kGold);
    g.setColor(kBlack);
    g.rectangle(x, base - heights[i], x + 20, base);
  }
  g.setColor(kWhite);
  g.setLineStyle(LineStyle::Solid, blax::kThickWidth);
  g.line(40, base - 30, 205, base - 176);
  g.line(205, base - 176, 188, base - 172);
  g.line(205, base - 176, 200, base - 160);
  // The line style stays set in g, and store() draws its window frames after this.
  g.setLineStyle(LineStyle::Solid, blax::kNormalWidth);
}

void titleAndPrompt(Graphics& g) {
  static_assert(blax::kTitleHeading.colour == kGold && blax::kTitleSubheading.colour == kCream);
  // The shadow goes first so that the gold heading covers all but its offset edge.
  blax::drawTitlePictureText(g, blax::kTitleHeading, 3, 3, kBlack);
  blax::drawTitlePictureText(g, blax::kTitleHeading);
  blax::drawTitlePictureText(g, blax::kTitleSubheading);
  // Ground, and the prompt strip.
  box(g, 0, 421, 639, 440, kSlate);
  box(g, 0, 441, 639, 479, kBlack);
  g.setColor(kOrange);
  g.line(0, 441, 639, 441);
  // The heading calls left the triplex font and top alignment set in g; the prompt needs both
  // replaced.
  g.setTextStyle(GraphicsFont::Default, blax::kTitlePromptSize);
  g.setTextJustify(HorizontalJustify::Centre, VerticalJustify::Centre);
  static_assert(blax::kTitlePromptColour == kWhite);
  g.setColor(kWhite);
  g.outTextXY(blax::kTitlePromptX, blax::kTitlePromptY, std::string(blax::kTitlePrompt));
}

}  // namespace

int main(int argc, char** argv) {
  // Exit status 2 means wrong usage, 1 a picture that could not be written.
  if (argc != 2) {
    std::cerr << "usage: make_title <output.pcx>\n";
    return 2;
  }
  Vga vga;
  Graphics g(vga);
  g.initGraph();
  vga.setPalette(kPalette);
  sky(g);
  salesChart(g);
  store(g);
  titleAndPrompt(g);
  if (!blax::writePcxFile(argv[1], vga)) {
    std::cerr << "make_title: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
