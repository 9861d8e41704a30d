#pragma once
// The title screen: the title picture in 640 x 480 graphics where the display can show it,
// otherwise the large-letter text banner with its start prompt. It returns at once after
// drawing; the caller reads Enter or Esc.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace blax {

class Graphics;
class Kit;
struct Pc;

// Shows the title picture or, failing that, the text banner with its prompt; true when the
// picture reached the screen. With the picture shown the display stays in graphics mode;
// the caller switches back to `textMode` after the key. Otherwise the display is in
// `textMode` on return.
bool showTitleScreen(Kit& kit, Pc& pc, const std::string& picturePath, int textMode);

// The banner alone, drawn on the text screen (used when the picture cannot be shown).
void drawTitleBanner(Kit& kit);

// The start prompt along the bottom of the title picture: its text, centre, font size (the
// 8 x 8 font) and palette entry. The picture is drawn with them, and the title screen hands
// the same text to a view that cannot show the picture sharply enough to read it.
inline constexpr std::string_view kTitlePrompt = "Press ENTER to Start, or ESC to Quit";
inline constexpr int kTitlePromptX = 320, kTitlePromptY = 461, kTitlePromptSize = 2;
inline constexpr std::uint8_t kTitlePromptColour = 9;

// The picture's own texts, drawn in the triplex font and made heavier by drawing each
// `weight` x `weight` times at neighbouring offsets from (x, y). The picture is drawn with
// them, and the title screen names them (and the prompt) so that a view which cannot show
// the picture sharply enough writes them as characters.
struct TitlePictureText {
  std::string_view text;
  int size;  // of the triplex font
  int x, y;
  bool centredVertically;  // on y; otherwise y is the top; always centred on x
  std::uint8_t colour;     // palette entry of the picture
  int weight;
};
inline constexpr TitlePictureText kTitleHeading{"BLAX INC.", 9, 320, 20, false, 4, 3};
inline constexpr TitlePictureText kTitleSubheading{
    "Retail Store Management Game", 3, 320, 98, false, 14, 2};
inline constexpr TitlePictureText kTitleStoreSign{"BLAX INC.", 4, 425, 166, true, 4, 2};

// Draws `t` as the picture has it, moved by (dx, dy) in `colour` (its own when negative),
// which draws its shadow.
void drawTitlePictureText(Graphics& g, const TitlePictureText& t, int dx = 0, int dy = 0,
                          int colour = -1);

// Rows of the two banners: seven rows of 74 code page 437 characters each (blanks and the
// half blocks 223 and 220).
inline constexpr int kBannerWidth = 74;
inline constexpr int kBannerRows = 7;
using BannerRows = std::array<std::string, kBannerRows>;
const BannerRows& upperBanner();
const BannerRows& lowerBanner();

}  // namespace blax
