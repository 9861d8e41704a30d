// The terminal back end's translations, without a terminal: colours and keys.

#include <curses.h>
#include <gtest/gtest.h>
#include <png.h>

#include "platform/scan_codes.h"
#include "platform/terminal/colours.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/kitty_image.h"
#include "platform/terminal/sound_tone.h"
#include "platform/terminal/terminal_query.h"
#include "platform/terminal/terminfo.h"
#include "platform/terminal/text_renderer.h"

namespace blax {
namespace {

TEST(TerminalColours, TheSixteenPcColoursUseFixedEntriesOf256ColourTerminals) {
  // Worked out from the xterm cube (0, 95, 135, 175, 215, 255) and grey ramp (8 + 10 i).
  const std::pair<int, int> cases[] = {
      {0, 16},  {1, 19}, {2, 34},  {3, 37},  {4, 124},  {5, 127},  {6, 130},  {7, 248},
      {8, 240}, {9, 63}, {10, 83}, {11, 87}, {12, 203}, {13, 207}, {14, 227}, {15, 231},
  };
  for (auto [pc, xterm] : cases) {
    EXPECT_EQ(nearestTerminalColour(Vga::kStandardPalette[pc], 256), xterm) << pc;
    const CellStyle s = styleFor(static_cast<std::uint8_t>(pc), 256);
    EXPECT_EQ(s.foreground, xterm);
    EXPECT_FALSE(s.bold);
  }
  EXPECT_EQ(nearestTerminalColour({0x12, 0x34, 0x56}, 1 << 24), 0x123456);
}

TEST(TerminalColours, SixteenAndEightColourTerminals) {
  const CellStyle blueOnGrey = styleFor(0x71, 16);
  EXPECT_EQ(blueOnGrey.foreground, 4);  // ANSI blue
  EXPECT_EQ(blueOnGrey.background, 7);
  const CellStyle yellowOnRed = styleFor(0x4E, 16);
  EXPECT_EQ(yellowOnRed.foreground, 11);
  EXPECT_EQ(yellowOnRed.background, 1);
  const CellStyle yellow8 = styleFor(0x4E, 8);
  EXPECT_EQ(yellow8.foreground, 3);
  EXPECT_TRUE(yellow8.bold);
  const CellStyle blinking = styleFor(0xF4, 8);
  EXPECT_TRUE(blinking.blink);
  EXPECT_EQ(blinking.background, 7);
  EXPECT_TRUE(styleFor(0x00, 256).invisible);
  EXPECT_TRUE(styleFor(0x77, 16).invisible);
  EXPECT_FALSE(styleFor(0x0F, 256).invisible);
}

TEST(TerminalColours, MonochromeTerminalsShowAttributesAsAMonochromeAdapterDid) {
  EXPECT_TRUE(styleFor(0x70, 0).reverse);
  EXPECT_TRUE(styleFor(0x0F, 0).bold);
  EXPECT_TRUE(styleFor(0x01, 0).underline);
  EXPECT_TRUE(styleFor(0x00, 0).invisible);
  const CellStyle plain = styleFor(0x07, 0);
  EXPECT_FALSE(plain.reverse || plain.bold || plain.underline || plain.invisible);
}

TEST(TerminalKeys, DecodedToPcScanAndCharacterCodes) {
  struct Case {
    bool keyCode;
    int code;
    bool alt;
    KeyStroke want;
  };
  const Case cases[] = {
      {true, KEY_F(1), false, {59, 0}},   {true, KEY_F(10), false, {68, 0}},
      {true, KEY_F(13), false, {84, 0}},  {true, KEY_F(1), true, {104, 0}},
      {true, KEY_END, false, {79, 0}},    {true, KEY_HOME, false, {71, 0}},
      {true, KEY_UP, false, {72, 0}},     {true, KEY_DOWN, false, {80, 0}},
      {true, KEY_PPAGE, false, {73, 0}},  {true, KEY_NPAGE, false, {81, 0}},
      {true, KEY_DC, false, {83, 0}},     {true, KEY_BACKSPACE, false, {14, 8}},
      {true, KEY_ENTER, false, {28, 13}}, {false, 27, false, {1, 27}},
      {false, 13, false, {28, 13}},       {false, 10, false, {28, 13}},
      {false, 127, false, {14, 8}},       {false, 8, false, {14, 8}},
      {false, 'i', false, {23, 'i'}},     {false, 'I', false, {23, 'I'}},
      {false, 9, false, {15, 9}},         {false, 1, false, {30, 1}},  // Ctrl+A
      {false, ' ', false, {57, ' '}},     {false, '.', false, {52, '.'}},
      {false, '1', true, {59, 0}},        {false, '4', true, {62, 0}},
      {false, '0', true, {68, 0}},        {false, '5', true, {124, 0}},
      {false, 'x', true, {45, 0}},        {false, U'é', false, {0, 130}},
  };
  for (const Case& c : cases) {
    const auto got = decodeTerminalKey(c.keyCode, c.code, c.alt);
    ASSERT_TRUE(got.has_value()) << c.code;
    EXPECT_EQ(*got, c.want) << (c.keyCode ? "key code " : "char ") << c.code
                            << (c.alt ? " with Alt" : "") << " gave " << keyName(*got);
  }
  EXPECT_EQ(decodeTerminalKey(true, KEY_MOUSE, false), std::nullopt);
  EXPECT_EQ(decodeTerminalKey(false, U'€', false), std::nullopt);
}

TEST(TerminalQuery, AnswersAreToldApartFromKeysTypedMeanwhile) {
  struct Case {
    std::vector<std::string> chunks;  // as reads return them
    bool complete, kitty, sixel;
    std::string typed;
  };
  const Case cases[] = {
      // xterm with sixel on: no kitty answer, 4 among the attributes.
      {{"\x1b[?63;1;2;4;6;9;15;22c"}, true, false, true, ""},
      // kitty: OK to the graphics query, then the attributes.
      {{"\x1b_Gi=31;OK\x1b\\\x1b[?62;c"}, true, true, false, ""},
      // A terminal that has kitty's protocol but not this format says so.
      {{"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;22c"}, true, false, false, ""},
      // 4 as part of another number is not sixel; split over reads anywhere.
      {{"\x1b", "[?6", "2;14;", "42c"}, true, false, false, ""},
      // Enter typed before the answer, an arrow key (dropped) and Esc after.
      {{"\r\x1b[A", "\x1b[?1;2c", "\x1b"}, true, false, false, "\r\x1b"},
      // No answer at all (yet): keys only.
      {{"y\x1b\x1b"}, false, false, false, "y\x1b\x1b"},
  };
  for (const Case& c : cases) {
    TerminalReplyParser parser;
    for (const std::string& chunk : c.chunks) parser.feed(chunk);
    SCOPED_TRACE(c.chunks.front());
    EXPECT_EQ(parser.complete(), c.complete);
    EXPECT_EQ(parser.answers().kitty, c.kitty);
    EXPECT_EQ(parser.answers().sixel, c.sixel);
    EXPECT_EQ(parser.typed(), c.typed);
  }
  // The query ends with the request for the attributes, which ends the wait.
  EXPECT_TRUE(terminalQuery().ends_with("\x1b[c"));
  EXPECT_TRUE(terminalQuery().starts_with("\x1b_Gi=31,"));
}

TEST(KittyPicture, ThePngHoldsThePixelsAndPaletteExactly) {
  Vga vga;
  vga.setMode(Vga::kGraphics640x480x16);
  auto palette = Vga::kStandardPalette;
  palette[0] = {12, 14, 40};  // a picture's own palette
  vga.setPalette(palette);
  for (int y = 0; y < Vga::kHeight; ++y)
    for (int x = 0; x < Vga::kWidth; ++x)
      vga.setPixel(x, y, static_cast<std::uint8_t>((x / 7 + y / 5) % 16));
  const std::vector<std::uint8_t> png = encodePng(vga);
  ASSERT_FALSE(png.empty());
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 480u);
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  for (int y = 0; y < Vga::kHeight; y += 7)
    for (int x = 0; x < Vga::kWidth; x += 3) {
      const Rgb want = palette[vga.pixel(x, y)];
      const std::size_t i = 3 * (static_cast<std::size_t>(y) * Vga::kWidth + x);
      ASSERT_EQ((Rgb{rgb[i], rgb[i + 1], rgb[i + 2]}), want) << x << "," << y;
    }

  // Chunks of at most 4096 base64 characters; the first names the format and the cells.
  const std::string sequence = kittyImageSequence(png, 66, 24);
  EXPECT_TRUE(sequence.starts_with("\x1b_Ga=T,f=100,q=2,C=1,c=66,r=24,m="));
  std::size_t chunks = 0, at = 0;
  for (; (at = sequence.find("\x1b_G", at)) != std::string::npos; ++chunks) {
    const std::size_t data = sequence.find(';', at) + 1, end = sequence.find("\x1b\\", at);
    EXPECT_LE(end - data, 4096u);
    at = end;
  }
  EXPECT_EQ(chunks, ((png.size() + 2) / 3 * 4 + 4095) / 4096);
  EXPECT_TRUE(sequence.ends_with("\x1b\\"));
  EXPECT_NE(sequence.rfind("m=0;"), std::string::npos);
}

TEST(TerminalType, CloseDescriptionsStandInForOnesThisMachineLacks) {
  using Types = std::vector<std::string>;
  const std::pair<const char*, Types> cases[] = {
      {"xterm-kitty", {"xterm-kitty", "xterm-256color", "xterm", "vt100"}},
      {"xterm-ghostty", {"xterm-ghostty", "xterm-256color", "xterm", "vt100"}},
      {"foot-extra", {"foot-extra", "xterm-256color", "xterm", "vt100"}},
      {"wezterm", {"wezterm", "xterm-256color", "xterm", "vt100"}},
      {"st-256color", {"st-256color", "xterm-256color", "xterm", "vt100"}},
      {"konsole-direct", {"konsole-direct", "xterm-256color", "xterm", "vt100"}},
      {"xterm-256color", {"xterm-256color", "xterm", "vt100"}},
      {"xterm", {"xterm", "vt100"}},
      {"vt220", {"vt220", "xterm", "vt100"}},
      {"vt100", {"vt100", "xterm"}},
      {"", {}},
      {"dumb", {}},
  };
  for (const auto& [term, want] : cases) EXPECT_EQ(terminalTypesFor(term), want) << term;
  EXPECT_TRUE(terminalTypeKnown("xterm"));
  EXPECT_FALSE(terminalTypeKnown("blax-no-such-terminal"));
  EXPECT_FALSE(terminalTypeKnown("dumb"));  // described, but without cursor movement
}

// Readable stand-ins for the terminal's control strings.
TerminalCodes fakeCodes() {
  TerminalCodes c;
  c.moveTo = [](int row, int column) {
    return "<M" + std::to_string(row) + "," + std::to_string(column) + ">";
  };
  c.right = [](int n) { return "<R" + std::to_string(n) + ">"; };
  c.foreground = [](int colour) { return "<F" + std::to_string(colour) + ">"; };
  c.background = [](int colour) { return "<B" + std::to_string(colour) + ">"; };
  c.reset = "<0>";
  c.bold = "<b>";
  c.blink = "<k>";
  c.reverse = "<r>";
  c.underline = "<u>";
  return c;
}

struct RendererTest : ::testing::Test {
  TextScreen screen;
  TextRenderer renderer{fakeCodes(), 16};
  RendererTest() { screen.setCursorShape(TextScreen::kCursorOff, 0); }
  std::string show(bool full = false) {
    return renderer.update(screen.cells(), full, screen.cursorVisible(), screen.cursorX(),
                           screen.cursorY());
  }
};

TEST_F(RendererTest, OnlyChangedCellsAndOnlyTheStyleChangesAreSent) {
  screen.clear(0x1E);
  const std::string first = show(true);
  EXPECT_EQ(first.substr(0, 15), "<M0,0><F11><B4>");
  // One style, 2000 blanks, and a move at the start of each row (past the last column the
  // terminal's cursor position is taken as unknown).
  EXPECT_EQ(first.size(), 15u + 2000u + 9 * 6 + 15 * 7);
  EXPECT_EQ(show(), "");  // nothing changed: nothing sent

  screen.put(40, 12, '#', 0x1E);
  EXPECT_EQ(show(), "<M11,39>#");  // same style: just the move and the character
  screen.put(41, 12, '$', 0x1E);
  screen.put(42, 12, 0xC9, 0x1E);
  EXPECT_EQ(show(), "$\u2554");  // the cursor is already there
  screen.put(40, 13, 'a', 0x4F);
  EXPECT_EQ(show(), "<M12,39><F15><B1>a");
  screen.put(42, 13, 'b', 0x4F);  // one unchanged cell in between, other style: moved over
  EXPECT_EQ(show(), "<R1>b");
  screen.put(45, 13, 'c', 0x1E);  // unchanged blanks in the same style: rewritten
  screen.put(44, 13, ' ', 0x4F);
  screen.put(43, 13, ' ', 0x4F);
  EXPECT_EQ(show(), "  <F11><B4>c");
}

TEST_F(RendererTest, FlagsAreSwitchedOffByAResetAndTheCursorIsPlaced) {
  TextRenderer eight(fakeCodes(), 8);
  eight.update(screen.cells(), true, false, 1, 1);
  screen.put(1, 1, 'A', 0x8E);  // blinking yellow: bold brown, blinking
  screen.put(2, 1, 'B', 0x07);
  screen.put(80, 1, 'C', 0x07);
  screen.put(1, 2, 'D', 0x07);
  screen.setCursor(5, 3);
  const std::string out = eight.update(screen.cells(), false, true, 5, 3);
  EXPECT_EQ(out, "<M0,0><b><k><F3>A<0><F7><B0>B<R77>C<M1,0>D<M2,4>");
  EXPECT_EQ(eight.update(screen.cells(), false, true, 5, 3), "");  // cursor already there
}

TEST_F(RendererTest, AfterSomeoneElseWroteEverythingIsPositionedAndStyledAgain) {
  screen.put(1, 1, 'A', 0x1E);
  show();
  renderer.forgetTerminalState();
  screen.put(2, 1, 'B', 0x1E);
  EXPECT_EQ(show(), "<M0,1><F11><B4>B");
}

}  // namespace
TEST(SoundTone, SquareWaveOfTheToneForItsWholeLength) {
  struct Case {
    int hz, ms, rate;
  };
  for (const Case& c : {Case{400, 500, 22050}, Case{400, 500, 8000}, Case{1000, 10, 44100}}) {
    SCOPED_TRACE(c.hz);
    const std::vector<std::int16_t> wave = squareWave(c.hz, c.ms, c.rate);
    ASSERT_EQ(wave.size(), static_cast<std::size_t>(c.rate * c.ms / 1000));
    // Every period starts high and turns low half-way: count the rising edges.
    int rises = wave[0] > 0 ? 1 : 0;
    for (std::size_t i = 1; i < wave.size(); ++i) rises += wave[i - 1] < 0 && wave[i] > 0;
    EXPECT_EQ(rises, c.hz * c.ms / 1000);
    EXPECT_GT(wave.front(), 0);
    EXPECT_EQ(wave.front(), -wave[static_cast<std::size_t>(c.rate / c.hz / 2 + 1)]);
  }
  EXPECT_TRUE(squareWave(0, 500, 22050).empty());
  EXPECT_TRUE(squareWave(400, 0, 22050).empty());
}

TEST(SoundTone, PlaysWholeOnADeviceThatTakesIt) {
  // ALSA's null device takes every sample and plays nothing: the whole path but the sound.
  EXPECT_TRUE(playSoundTone(400, 50, "null"));
}

TEST(SoundTone, NoSuchDeviceFailsQuietlySoTheBellCanStandIn) {
  testing::internal::CaptureStderr();
  EXPECT_FALSE(playSoundTone(400, 500, "blax_no_such_sound_device"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace blax
