#include "console/title.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "console/graphics.h"
#include "console/kit.h"
#include "console/pcx.h"
#include "platform/pc.h"

namespace blax {

namespace {

constexpr char kUpperHalf = static_cast<char>(223);
constexpr char kLowerHalf = static_cast<char>(220);

// Letters of six rows, drawn three cells per dot in upper half blocks, so that each row of
// the banner shows as one stripe; the seventh row is an underline of lower half blocks.
struct Letter {
  char ch;
  // An X is a lit dot and any other character a blank. The rows of one letter must be equally
  // long, because makeBanner takes the width from the first row alone.
  std::array<std::string_view, 6> rows;
};
constexpr Letter kLetters[] = {
    {'B', {"XXXX.", "X...X", "XXXX.", "X...X", "X...X", "XXXX."}},
    {'L', {"X....", "X....", "X....", "X....", "X....", "XXXXX"}},
    {'A', {".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X"}},
    {'X', {"X...X", ".X.X.", "..X..", "..X..", ".X.X.", "X...X"}},
    {'I', {"XXXXX", "..X..", "..X..", "..X..", "..X..", "XXXXX"}},
    {'N', {"X...X", "XX..X", "X.X.X", "X..XX", "X...X", "X...X"}},
    {'C', {".XXXX", "X....", "X....", "X....", "X....", ".XXXX"}},
    {'.', {"..", "..", "..", "..", "..", "XX"}},
};
constexpr int kDotWidth = 3;
constexpr int kLetterGap = 3;

// A character without an entry is drawn as the first letter in the table.
const Letter& letterFor(char ch) {
  for (const auto& l : kLetters)
    if (l.ch == ch) return l;
  return kLetters[0];
}

BannerRows makeBanner(std::string_view word) {
  std::array<std::string, 6> art;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const Letter& l = letterFor(word[i]);
    for (std::size_t r = 0; r < 6; ++r) {
      if (i > 0) art[r].append(kLetterGap, ' ');
      for (char dot : l.rows[r]) art[r].append(kDotWidth, dot == 'X' ? kUpperHalf : ' ');
    }
  }
  const std::size_t width = art[0].size();
  // Centres the word: BLAX takes 4 * 15 cells plus 3 gaps of 3, so 69. The subtraction is
  // unsigned, so a word must not be wider than kBannerWidth. An odd spare cell goes to the right,
  // filled by the resize.
  const std::size_t left = (kBannerWidth - width) / 2;
  BannerRows rows;
  for (std::size_t r = 0; r < 6; ++r) {
    rows[r] = std::string(left, ' ') + art[r];
    rows[r].resize(kBannerWidth, ' ');
  }
  rows[6] = std::string(left, ' ') + std::string(width, kLowerHalf);
  rows[6].resize(kBannerWidth, ' ');
  return rows;
}

constexpr std::uint8_t kBannerAttribute = 0x0C;

void putText(Kit& kit, int x, int y, std::uint8_t attribute, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Made unsigned first: where char is signed, 223 would extend to a negative number and
    // overwrite the attribute when the two are combined. With attribute 0Ch the cell is 0CDFh.
    const auto ch = static_cast<std::uint8_t>(text[i]);
    kit.putCells(static_cast<std::uint16_t>(attribute << 8 | ch), x + static_cast<int>(i), y, 1);
  }
}

// The box `t` lights, as the picture draws it (found by drawing it on a frame of its own:
// the picture shown may be another one).
VgaText namedPictureText(const TitlePictureText& t) {
  Vga scratch;
  Graphics g(scratch);
  g.initGraph();
  drawTitlePictureText(g, t);
  int x1 = Vga::kWidth, y1 = Vga::kHeight, x2 = -1, y2 = -1;
  for (int y = 0; y < Vga::kHeight; ++y)
    for (int x = 0; x < Vga::kWidth; ++x)
      if (scratch.pixel(x, y) == t.colour) {
        x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
      }
  return VgaText{x1, y1, x2 - x1 + 1, y2 - y1 + 1, t.colour, std::string(t.text)};
}

// The picture on the display, or false with the display left in text mode.
bool showPicture(Pc& pc, const std::string& picturePath) {
  if (!pc.vga.graphicsAvailable()) return false;
  const auto image = readPcxFile(picturePath);
  if (!image) return false;
  showPcx(pc.vga, *image);
  // The picture's prompt is pixels only: it is named, so that it can be read where the
  // picture cannot be shown sharply.
  Graphics g(pc.vga);
  for (const TitlePictureText& t : {kTitleHeading, kTitleSubheading, kTitleStoreSign})
    pc.vga.addText(namedPictureText(t));
  g.setTextStyle(GraphicsFont::Default, kTitlePromptSize);
  const int width = g.textWidth(kTitlePrompt), height = g.textHeight(kTitlePrompt);
  pc.vga.addText(VgaText{kTitlePromptX - width / 2, kTitlePromptY - height / 2, width, height,
                         kTitlePromptColour, std::string(kTitlePrompt)});
  return true;
}

}  // namespace

void drawTitlePictureText(Graphics& g, const TitlePictureText& t, int dx, int dy, int colour) {
  g.setTextStyle(GraphicsFont::Triplex, t.size);
  g.setTextJustify(HorizontalJustify::Centre,
                   t.centredVertically ? VerticalJustify::Centre : VerticalJustify::Top);
  g.setColor(colour < 0 ? t.colour : colour);
  for (int ox = 0; ox < t.weight; ++ox)
    for (int oy = 0; oy < t.weight; ++oy) g.outTextXY(t.x + dx + ox, t.y + dy + oy, t.text);
}

const BannerRows& upperBanner() {
  static const BannerRows rows = makeBanner("BLAX");
  return rows;
}

const BannerRows& lowerBanner() {
  static const BannerRows rows = makeBanner("INC.");
  return rows;
}

void drawTitleBanner(Kit& kit) {
  for (int r = 0; r < kBannerRows; ++r) {
    putText(kit, 3, 3 + r, kBannerAttribute, upperBanner()[static_cast<std::size_t>(r)]);
    putText(kit, 3, 12 + r, kBannerAttribute, lowerBanner()[static_cast<std::size_t>(r)]);
  }
  // The code page 437 characters for a left arrowhead, two line pieces and a corner, which
  // together form the Enter key's symbol.
  const std::string enterKey{static_cast<char>(17), static_cast<char>(196), static_cast<char>(196),
                             static_cast<char>(217)};
  // Each column follows from the length before it: 7 characters from 40 lead to 47, 4 more to 51,
  // then 14 to 65. A changed text means moving all the pieces after it.
  kit.write(40, 25, 0x07, "Strike ");
  kit.write(47, 25, 0x8C, enterKey);
  kit.write(51, 25, 0x07, " to Start, or ");
  kit.write(65, 25, 0x0C, "ESC");
  kit.write(68, 25, 0x07, " to Quit");
  kit.write(76, 25, 0x0C, " ...");
  // The last write left 0Ch as the current attribute; later output should not inherit it.
  kit.setTextAttribute(0x07);
}

bool showTitleScreen(Kit& kit, Pc& pc, const std::string& picturePath, int textMode) {
  if (showPicture(pc, picturePath)) return true;
  // The banner needs text cells, so a display still in graphics mode is switched first.
  if (pc.vga.graphicsMode()) pc.vga.setMode(textMode);
  drawTitleBanner(kit);
  return false;
}

}  // namespace blax
