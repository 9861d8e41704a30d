// The window back end's parts that need no display: keys, the text-mode raster, where the
// picture goes and the close request.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/scan_codes.h"
#include "platform/text_font.h"
#include "platform/window/close_request.h"
#include "platform/window/key_map.h"
#include "platform/window/text_raster.h"
#include "platform/window/view.h"
#include "tests/platform/window/sdl_keys.h"

namespace blax {
namespace {

using testing::SdlKey;

// The keystrokes a press and release of `key` gives.
std::vector<KeyStroke> strokesOf(KeyTranslator& t, const SdlKey& key) {
  // Strokes from all three handlers gather in one list in event order, because a text key's stroke
  // may come from its text event rather than its key down. Event types the translator has no
  // handler for are skipped.
  std::vector<KeyStroke> out;
  for (const SDL_Event& e : testing::sdlEvents(key, 1)) {
    if (e.type == SDL_KEYDOWN) t.keyDown(e.key.keysym, out);
    if (e.type == SDL_TEXTINPUT) t.textInput(e.text.text, out);
    if (e.type == SDL_KEYUP) t.keyUp(e.key.keysym, out);
  }
  return out;
}

// A round trip: each keystroke is turned into the SDL key that would type it, played as events,
// and must come back unchanged. Every name in the list has to be one namedKey knows, since its
// result is dereferenced at once.
TEST(WindowKeys, EveryKeyTheProgramsReadComesBackAsItsKeystroke) {
  std::vector<KeyStroke> keys;
  for (const char* name :
       {"Esc",  "Enter", "Backspace", "Tab",  "Space",  "Del",    "Ins",   "Home", "End", "PgUp",
        "PgDn", "Up",    "Down",      "Left", "Right",  "F1",     "F2",    "F3",   "F4",  "F5",
        "F9",   "F10",   "F11",       "F12",  "Ctrl+A", "Ctrl+Z", "Alt+X", "Alt+Q"})
    keys.push_back(*namedKey(name));
  for (int ch = 32; ch <= 126; ++ch) keys.push_back(keyForChar(static_cast<std::uint8_t>(ch)));
  for (KeyStroke k : keys) {
    const auto sdl = testing::sdlKeyFor(k);
    // This has to stop the test, not just record a failure, because sdl is dereferenced below.
    ASSERT_TRUE(sdl) << keyName(k);
    // A fresh translator for each key, so that neither the Insert toggle nor a text key still
    // waiting for its text carries over into the next one.
    KeyTranslator t;
    EXPECT_EQ(strokesOf(t, *sdl), std::vector<KeyStroke>{k}) << keyName(k);
  }
}

// key holds the SDL scan code, key code, modifiers and the text SDL would send, empty where no
// text event comes. want is the PC scan code and the code page 437 character, 0 for keys without
// one; a default KeyStroke stands for no keystroke at all.
struct KeyCase {
  const char* what;
  SdlKey key;
  KeyStroke want;
};

TEST(WindowKeys, ModifiersKeypadAndLayouts) {
  const KeyCase cases[] = {
      {"Alt+1 is F1, as on the terminal", {SDL_SCANCODE_1, '1', KMOD_LALT, "1"}, {59, 0}},
      {"Alt+4 is F4", {SDL_SCANCODE_4, '4', KMOD_LALT, "4"}, {62, 0}},
      {"Alt+0 is F10", {SDL_SCANCODE_0, '0', KMOD_LALT, "0"}, {68, 0}},
      {"Alt+5 is the digit row's own code", {SDL_SCANCODE_5, '5', KMOD_LALT, "5"}, {124, 0}},
      {"Shift+F1", {SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT, ""}, {84, 0}},
      {"Ctrl+F10", {SDL_SCANCODE_F10, SDLK_F10, KMOD_LCTRL, ""}, {103, 0}},
      {"Alt+F2", {SDL_SCANCODE_F2, SDLK_F2, KMOD_LALT, ""}, {105, 0}},
      {"Shift+F12", {SDL_SCANCODE_F12, SDLK_F12, KMOD_RSHIFT, ""}, {136, 0}},
      {"Shift+Tab", {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, ""}, {15, 0}},
      {"Ctrl+Enter", {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RCTRL, ""}, {28, 10}},
      {"Ctrl+C types no text", {SDL_SCANCODE_C, 'c', KMOD_LCTRL, "c"}, {46, 3}},
      {"Alt+A: its text is not typed", {SDL_SCANCODE_A, 'a', KMOD_LALT, "a"}, {30, 0}},
      {"keypad 8 with Num Lock types 8", {SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, "8"}, {72, '8'}},
      {"keypad 8 without Num Lock is Up", {SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, ""}, {72, 0}},
      {"keypad point without Num Lock is Del",
       {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE, ""},
       {83, 0}},
      {"keypad Enter", {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, ""}, {28, 13}},
      {"keypad slash", {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, KMOD_NONE, "/"}, {53, '/'}},
      {"grey Up with Num Lock stays Up", {SDL_SCANCODE_UP, SDLK_UP, KMOD_NUM, ""}, {72, 0}},
      {"Caps Lock without text event", {SDL_SCANCODE_Q, 'q', KMOD_CAPS, ""}, {16, 'Q'}},
      // A French keyboard: the letter is the key's label, the digit row keeps its place.
      {"AZERTY A", {SDL_SCANCODE_Q, 'a', KMOD_NONE, "a"}, {30, 'a'}},
      {"AZERTY 1 key", {SDL_SCANCODE_1, '&', KMOD_NONE, "&"}, {2, '&'}},
      {"AZERTY Shift+1", {SDL_SCANCODE_1, '&', KMOD_LSHIFT, "1"}, {2, '1'}},
      // A German keyboard: Y and Z swapped, umlauts and AltGr.
      {"QWERTZ Y", {SDL_SCANCODE_Z, 'y', KMOD_NONE, "y"}, {21, 'y'}},
      {"QWERTZ o-umlaut", {SDL_SCANCODE_SEMICOLON, 0xF6, KMOD_NONE, "\xC3\xB6"}, {39, 0x94}},
      {"QWERTZ AltGr+Q", {SDL_SCANCODE_Q, 'q', KMOD_RALT, "@"}, {16, '@'}},
      {"a key for which the PC had none", {SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, 0, ""}, {}},
  };
  for (const KeyCase& c : cases) {
    KeyTranslator t;
    const auto got = strokesOf(t, c.key);
    // The whole list is compared, so a key that gives its stroke twice, once from the key and once
    // from its text, fails as well.
    const auto want = c.want == KeyStroke{} ? std::vector<KeyStroke>{} : std::vector{c.want};
    EXPECT_EQ(got, want) << c.what;
  }
}

TEST(WindowKeys, TextWithoutAKeyAndAKeyWithoutText) {
  KeyTranslator t;
  std::vector<KeyStroke> out;
  t.textInput("\xC3\xA9", out);      // é from an input method
  t.textInput("\xE2\x82\xAC", out);  // the euro sign: code page 437 has none
  // Two texts, one stroke: é is 0x82 in code page 437 and carries scan code 0 because no key was
  // pressed, while the euro sign is dropped without leaving a placeholder.
  EXPECT_EQ(out, (std::vector<KeyStroke>{{0, 0x82}}));
  out.clear();
  // A text key whose text never comes is handed over by the next key event.
  SDL_Keysym x{SDL_SCANCODE_X, 'x', KMOD_NONE, 0};
  SDL_Keysym f1{SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, 0};
  t.keyDown(x, out);
  EXPECT_TRUE(out.empty());
  t.keyDown(f1, out);
  // The held x comes out ahead of F1, so the order of typing is kept. It has the scan code of its
  // own key, 45, and its character is taken from the key code.
  EXPECT_EQ(out, (std::vector<KeyStroke>{{45, 'x'}, {59, 0}}));
}

TEST(WindowKeys, ShiftStateFromSdlsModifiersAndTheInsertToggle) {
  KeyTranslator t;
  EXPECT_EQ(t.shiftState(KMOD_NONE), 0x00);
  EXPECT_EQ(t.shiftState(KMOD_NUM), 0x20);
  EXPECT_EQ(t.shiftState(KMOD_NUM | KMOD_CAPS), 0x60);
  EXPECT_EQ(t.shiftState(KMOD_SCROLL), 0x10);
  EXPECT_EQ(t.shiftState(KMOD_RSHIFT), 0x01);
  // The bits add up: left Shift 0x02, Ctrl 0x04 and Alt 0x08 make 0x0E. Either Ctrl key sets the
  // same bit, whereas the two Shift keys have one each.
  EXPECT_EQ(t.shiftState(KMOD_LSHIFT | KMOD_RCTRL | KMOD_LALT), 0x0E);
  // Insert is the one bit not taken from the modifiers passed in: the translator remembers it. A
  // press flips it and the release leaves it alone, so two full keystrokes bring it back to 0.
  strokesOf(t, {SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, ""});
  EXPECT_EQ(t.shiftState(KMOD_NONE), 0x80);
  strokesOf(t, {SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, ""});
  EXPECT_EQ(t.shiftState(KMOD_NONE), 0x00);
}

// --- text raster ---

struct Raster {
  // 80 by 25 cells of 9 by 16 pixels make 720 by 400. The fill 0xEE lies outside the colour
  // indices 0 to 15, so a pixel that still holds it was never drawn.
  std::vector<std::uint8_t> frame = std::vector<std::uint8_t>(720 * 400, 0xEE);
  std::uint8_t at(int x, int y) const { return frame[static_cast<std::size_t>(y) * 720 + x]; }
  // Cell (column, row), 1-based, drawn at index; the pixel (px, py) inside it.
  std::uint8_t cell(int column, int row, int px, int py) const {
    return at((column - 1) * 9 + px, (row - 1) * 16 + py);
  }
};

TEST(WindowTextRaster, GlyphColoursAndTheNinthColumn) {
  Raster r;
  auto draw = [&](int column, std::uint8_t ch, std::uint8_t attribute) {
    // drawCell counts cells from 0 along the rows, so adding 80 * 2 puts these in row 3. The cell
    // word has the attribute in its high byte and the character in its low byte; 0x1E is
    // foreground 14 on background 1.
    window::drawCell(r.frame, column - 1 + 80 * 2, static_cast<std::uint16_t>(attribute << 8 | ch),
                     true, std::nullopt);
  };
  draw(1, 'A', 0x1E);
  draw(2, 0xC4, 0x1E);  // ─ : the line runs on through the ninth column
  draw(3, 0xB3, 0x1E);  // │ lies outside C0h..DFh: its ninth column is background
  draw(4, 0xDF, 0x1E);  // ▀ : the ninth column follows the eighth, row by row
  for (int y = 0; y < 16; ++y) {
    // A glyph is 16 bytes, one for each row from the top, with the highest bit as the leftmost
    // pixel.
    const std::uint8_t bits = fonts::kText8x16['A' * 16 + y];
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(r.cell(1, 3, x, y), (bits & (0x80 >> x)) ? 0x0E : 0x01) << x << "," << y;
    EXPECT_EQ(r.cell(1, 3, 8, y), 0x01);
    EXPECT_EQ(r.cell(2, 3, 8, y), r.cell(2, 3, 7, y));
    EXPECT_EQ(r.cell(3, 3, 8, y), 0x01);
    EXPECT_EQ(r.cell(4, 3, 8, y), r.cell(4, 3, 7, y));
  }
  // Fixed colours are needed too: comparing the ninth column with the eighth would also pass if
  // both were blank.
  EXPECT_EQ(r.cell(2, 3, 8, 7), 0x0E);  // the ─ stroke
  EXPECT_EQ(r.cell(4, 3, 8, 0), 0x0E);
  EXPECT_EQ(r.cell(4, 3, 8, 15), 0x01);
  EXPECT_EQ(r.at(0, 0), 0xEE);  // nothing outside the cells drawn
  EXPECT_EQ(r.cell(5, 3, 0, 0), 0xEE);
}

TEST(WindowTextRaster, BlinkHidesTheForegroundAndUsesThreeBackgroundBits) {
  Raster r;
  // Attribute 0x9C splits into blink bit 0x80, background 1 and foreground 12. The solid block
  // sets all the pixels checked, so the hidden phase must turn every one of them to background.
  window::drawCell(r.frame, 0, 0x9C00 | 219, true, std::nullopt);  // █ light red on blue, blinking
  window::drawCell(r.frame, 1, 0x9C00 | 219, false, std::nullopt);  // the same, hidden phase
  window::drawCell(r.frame, 2, 0xF000 | 'x', false, std::nullopt);  // background 7, not 15
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(r.cell(1, 1, x, y), 12);
      EXPECT_EQ(r.cell(2, 1, x, y), 1);
      EXPECT_EQ(r.cell(3, 1, x, y), 7);
    }
}

TEST(WindowTextRaster, CursorShapesAndDrawing) {
  using window::CursorRows;
  // The result gives the first and last glyph rows of the cursor, both included, within the 16
  // rows of a cell. An empty result means no cursor, which is also what a start after the end
  // gives.
  EXPECT_EQ(window::cursorRows(6, 7), (CursorRows{13, 14}));    // the colour cursor
  EXPECT_EQ(window::cursorRows(11, 12), (CursorRows{12, 13}));  // the monochrome one
  EXPECT_EQ(window::cursorRows(0, 7), (CursorRows{1, 14}));
  EXPECT_EQ(window::cursorRows(0, 15), (CursorRows{0, 15}));
  EXPECT_FALSE(window::cursorRows(0x20, 0));  // switched off
  EXPECT_FALSE(window::cursorRows(7, 6));
  Raster r;
  // A space has no pixels of its own, so any foreground 7 here comes from the cursor. It must fill
  // rows 13 and 14 across all nine columns and leave the rows on either side as background 1.
  window::drawCell(r.frame, 0, 0x1700 | ' ', true, CursorRows{13, 14});
  for (int x = 0; x < 9; ++x) {
    EXPECT_EQ(r.cell(1, 1, x, 12), 1);
    EXPECT_EQ(r.cell(1, 1, x, 13), 7);
    EXPECT_EQ(r.cell(1, 1, x, 14), 7);
    EXPECT_EQ(r.cell(1, 1, x, 15), 1);
  }
}

// --- where the picture goes ---

TEST(WindowView, FourToThreeWholeMultiplesWhereTheyFit) {
  struct Case {
    int w, h, source;
    window::ViewRect want;
  };
  // In a 1000 by 700 window a 640 source fits once, as 640 by 480, centred at (360 / 2, 220 / 2) =
  // (180, 110). At 500 by 500 not even one fits, so the largest 4:3 picture is used, 500 by 375,
  // and the odd margin of 125 rounds down to 62. An empty window gives an empty rectangle.
  const Case cases[] = {
      {720, 540, 720, {0, 0, 720, 540}},       {720, 540, 640, {40, 30, 640, 480}},
      {1440, 1080, 720, {0, 0, 1440, 1080}},   {1440, 1080, 640, {80, 60, 1280, 960}},
      {1000, 700, 720, {140, 80, 720, 540}},   {1000, 700, 640, {180, 110, 640, 480}},
      {1920, 1080, 720, {240, 0, 1440, 1080}}, {2000, 1500, 640, {40, 30, 1920, 1440}},
      {600, 450, 720, {0, 0, 600, 450}},       {500, 500, 640, {0, 62, 500, 375}},
      {320, 240, 720, {0, 0, 320, 240}},       {0, 0, 720, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(window::viewRect(c.w, c.h, c.source), c.want) << c.w << "x" << c.h << " " << c.source;
}

TEST(WindowView, NearestPixelMapsCoverEverySourcePixelInOrder) {
  for (auto [shown, source] :
       {std::pair{540, 400}, {1080, 400}, {450, 400}, {600, 720}, {1280, 640}, {375, 480}}) {
    const std::vector<int> map = window::nearestMap(shown, source);
    ASSERT_EQ(map.size(), static_cast<std::size_t>(shown));
    EXPECT_EQ(map.front(), 0);
    // Enlarged, every source pixel is shown; made smaller, none is skipped more than needs be.
    if (shown >= source) {
      EXPECT_EQ(map.back(), source - 1);
    }
    for (std::size_t i = 1; i < map.size(); ++i) {
      EXPECT_GE(map[i], map[i - 1]);
      // The bound is source / shown rounded up. Enlarging 400 to 1080 gives 1, so no source pixel
      // is skipped; shrinking 720 to 600 gives 2, so at most one is skipped at a time.
      EXPECT_LE(map[i] - map[i - 1], (source + shown - 1) / shown);
    }
    // s runs one past the last source pixel, so that firstShowing can also mark the end of a
    // range. No entry of the map reaches source, so for that s the result must not lie inside the
    // map.
    for (int s = 0; s <= source; ++s) {
      const int first = window::firstShowing(s, shown, source);
      if (first < shown) {
        EXPECT_GE(map[static_cast<std::size_t>(first)], s);
      }
      if (first > 0) {
        EXPECT_LT(map[static_cast<std::size_t>(first - 1)], s);
      }
    }
  }
}

TEST(WindowView, DefaultSizeIsAWholeMultipleOf720By540ThatFitsTheDisplay) {
  EXPECT_EQ(window::defaultWindowSize(1024, 768).width, 720);
  // Twice the size would fit the width, but needs 1080 lines where there are 1040, so the height
  // decides.
  EXPECT_EQ(window::defaultWindowSize(1920, 1040).height, 540);
  EXPECT_EQ(window::defaultWindowSize(2560, 1400).width, 1440);
  // Three times gives 2160 by 1620; four times would need 2160 lines, more than the 2120
  // available.
  EXPECT_EQ(window::defaultWindowSize(3840, 2120).width, 2160);  // a HiDPI screen
  EXPECT_EQ(window::defaultWindowSize(3840, 2120).height, 1620);
  EXPECT_EQ(window::defaultWindowSize(640, 480).width, 720);  // never below one
}

// --- closing the window ---

TEST(WindowClose, EscWhereTheProgramReadsItAndOutOfTheHistogramsFirst) {
  const KeyStroke esc{scan::kEsc, 27}, enter{scan::kEnter, 13}, end{scan::kEnd, 0};
  window::CloseRequest text;
  // keyFor's argument is true while a graphics picture is up and false in text mode. Without a
  // request it has no key to give.
  EXPECT_FALSE(text.keyFor(false));
  text.request();
  EXPECT_EQ(text.keyFor(false), esc);
  EXPECT_FALSE(text.keyFor(false));  // one Esc per close

  window::CloseRequest title;  // the title picture takes Esc and goes to its exit screen
  title.request();
  EXPECT_EQ(title.keyFor(true), esc);
  // Back in text mode after a single Esc, the request counts as answered: no second Esc follows
  // that would act on the exit screen.
  EXPECT_FALSE(title.keyFor(false));
  EXPECT_FALSE(title.underWay());

  window::CloseRequest histograms;  // ignores Esc: Enter and End until text mode, then Esc
  histograms.request();
  EXPECT_EQ(histograms.keyFor(true), esc);
  histograms.request();  // a second close changes nothing
  EXPECT_EQ(histograms.keyFor(true), enter);
  EXPECT_EQ(histograms.keyFor(true), end);
  EXPECT_EQ(histograms.keyFor(true), enter);
  // Once Enter and End have been needed, the first Esc is taken to have been ignored, so text mode
  // gets one of its own, and only that ends the request.
  EXPECT_EQ(histograms.keyFor(false), esc);
  EXPECT_FALSE(histograms.underWay());
}

}  // namespace
}  // namespace blax
