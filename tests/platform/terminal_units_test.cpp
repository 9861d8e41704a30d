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
  // Esc and a function key is Alt with it, each of F1..F10 (104..113): never the plain key,
  // which would select a store or commit one.
  for (int n = 1; n <= 10; ++n) {
    EXPECT_EQ(decodeTerminalKey(true, KEY_F(n), true),
              (KeyStroke{static_cast<std::uint8_t>(103 + n), 0}))
        << "Alt+F" << n;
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

// Readable stand-ins for a terminal that can only move the cursor absolutely and forward.
TerminalCodes plainCodes() {
  TerminalCodes c;
  c.moveTo = [](int row, int column) {
    return "<M" + std::to_string(row) + "," + std::to_string(column) + ">";
  };
  c.right = [](int n) { return "<R" + std::to_string(n) + ">"; };
  c.clear = "<C>";
  c.foreground = [](int colour) { return "<F" + std::to_string(colour) + ">"; };
  c.background = [](int colour) { return "<B" + std::to_string(colour) + ">"; };
  c.reset = "<0>";
  c.bold = "<b>";
  c.blink = "<k>";
  c.reverse = "<r>";
  c.underline = "<u>";
  return c;
}

// The strings of xterm-256color, as its terminfo entry gives them.
TerminalCodes xtermCodes() {
  auto csi = [](const char* final) {
    return [final](int n) { return "\x1b[" + std::to_string(n) + final; };
  };
  TerminalCodes c;
  c.moveTo = [](int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  };
  c.column = [](int column) { return "\x1b[" + std::to_string(column + 1) + "G"; };
  c.row = [](int row) { return "\x1b[" + std::to_string(row + 1) + "d"; };
  c.right = csi("C");
  c.left = csi("D");
  c.up = csi("A");
  c.down = csi("B");
  c.right1 = "\x1b[C";
  c.left1 = "\b";
  c.up1 = "\x1b[A";
  c.down1 = "\n";
  c.carriageReturn = "\r";
  c.erase = csi("X");
  c.eraseLine = "\x1b[K";
  c.clear = "\x1b[H\x1b[2J";
  c.eraseInColour = true;
  c.foreground = [](int n) {
    return n < 8 ? "\x1b[3" + std::to_string(n) + "m" : "\x1b[38;5;" + std::to_string(n) + "m";
  };
  c.background = [](int n) {
    return n < 8 ? "\x1b[4" + std::to_string(n) + "m" : "\x1b[48;5;" + std::to_string(n) + "m";
  };
  c.reset = "\x1b(B\x1b[m";
  c.bold = "\x1b[1m";
  c.blink = "\x1b[5m";
  c.reverse = "\x1b[7m";
  c.underline = "\x1b[4m";
  return c;
}

// The renderer with the PC's attributes as a terminal of `colours` shows them.
struct PcRenderer {
  PcRenderer(TerminalCodes codes, int colours) : terminal(std::move(codes)) {
    for (int a = 0; a < 256; ++a) styles[a] = styleFor(static_cast<std::uint8_t>(a), colours);
  }
  TextRenderer terminal;
  std::array<CellStyle, 256> styles;
};

struct RendererTest : ::testing::Test {
  TextScreen screen;
  RendererTest() { screen.setCursorShape(TextScreen::kCursorOff, 0); }
  std::string show(PcRenderer& r, bool full = false) {
    std::optional<std::pair<int, int>> cursor;
    if (screen.cursorVisible()) cursor = std::pair(screen.cursorX() - 1, screen.cursorY() - 1);
    return r.terminal.update(
        pcScreenCells(screen.cells(), r.styles, r.terminal.columns(), r.terminal.rows()), full,
        cursor);
  }
  void text(int x, int y, std::uint8_t attr, std::string_view t) {
    for (std::size_t i = 0; i < t.size(); ++i)
      screen.put(x + static_cast<int>(i), y, static_cast<std::uint8_t>(t[i]), attr);
  }
};

TEST_F(RendererTest, OnlyCellsThatLookDifferentAndOnlyTheStyleChangesAreSent) {
  PcRenderer r(plainCodes(), 16);
  screen.clear(0x1E);
  const std::string first = show(r, true);
  // Cleared in the normal style (the terminal cannot erase in colour), so every cell is
  // written: one style, 2000 blanks, a move at the start of each row.
  EXPECT_EQ(first.substr(0, 25), "<0><C><F11><B4>          ");
  EXPECT_EQ(first.size(), 3u + 3 + 9 + 2000 + 9 * 6 + 15 * 7);
  EXPECT_EQ(show(r), "");  // nothing changed: nothing sent

  text(40, 12, 0x1E, "#");
  EXPECT_EQ(show(r), "<M11,39>#");  // same style: just the move and the character
  text(41, 12, 0x1E, "$\xC9");
  EXPECT_EQ(show(r), "$\u2554");  // the cursor is already there
  text(40, 13, 0x4F, "a");
  EXPECT_EQ(show(r), "<M12,39><F15><B1>a");
  text(42, 13, 0x4F, "b");  // one unchanged cell in between, other style: moved over
  EXPECT_EQ(show(r), "<R1>b");
  text(43, 13, 0x4F, "  ");  // unchanged blanks in the current style: written again
  text(45, 13, 0x1E, "c");
  EXPECT_EQ(show(r), "  <F11><B4>c");
  // Blanks that differ only in an invisible foreground look the same: nothing to send.
  text(60, 20, 0x13, "   ");
  EXPECT_EQ(show(r), "");
}

TEST_F(RendererTest, FlagsAreSwitchedOffByAResetAndTheCursorIsPlaced) {
  PcRenderer eight(plainCodes(), 8);
  show(eight, true);
  text(1, 1, 0x8E, "A");  // blinking yellow: bold brown, blinking
  text(2, 1, 0x07, "B");
  text(80, 1, 0x07, "C");
  text(1, 2, 0x07, "D");
  screen.setCursor(5, 3);
  screen.setCursorShape(6, 7);
  const std::string out = show(eight);
  EXPECT_EQ(out, "<M0,0><b><k><F3>A<0><F7><B0>B<R77>C<M1,0>D<M2,4>");
  EXPECT_EQ(show(eight), "");  // cursor already there
}

TEST_F(RendererTest, AfterSomeoneElseWroteEverythingIsDrawnAgain) {
  PcRenderer r(plainCodes(), 16);
  text(1, 1, 0x1E, "A");
  show(r, true);
  EXPECT_EQ(show(r), "");
  r.terminal.forgetTerminalState();
  text(2, 1, 0x1E, "B");
  // The terminal's cells, cursor and attributes are unknown: cleared, then every cell.
  const std::string out = show(r);
  EXPECT_TRUE(out.starts_with("<0><C><F11><B4>AB<F7><B0>")) << out.substr(0, 40);
  EXPECT_GT(out.size(), 2000u);
}

// The moves and styles a player's keystrokes and the clock need, against what the shortest
// sequence for them is on xterm.
TEST_F(RendererTest, TheShortestMovesAndOneSequenceForAllAttributes) {
  PcRenderer r(xtermCodes(), 256);
  screen.clear(0x70);
  text(71, 24, 0x1A, "12:00:58");
  show(r, true);
  // The clock's second: back one cell and the digit.
  text(78, 24, 0x1A, "9");
  EXPECT_EQ(show(r), "\b9");
  // A minute: back four, the digit, the colon written again, two digits.
  text(71, 24, 0x1A, "12:01:00");
  EXPECT_EQ(show(r), "\x1b[4D1:00");
  // A field: the second digit where the marker was, the marker one further in its own
  // colour (the blanks of the field were written last).
  text(10, 5, 0x1F, "1");
  text(11, 5, 0x1C, "\x19");
  text(12, 5, 0x1F, "__");
  show(r);
  text(11, 5, 0x1F, "2");
  text(12, 5, 0x1C, "\x19");
  EXPECT_EQ(show(r), "\b\b\b2\x1b[38;5;203m\u2193");
  // Both colours at once, one sequence.
  text(40, 13, 0x4E, "x");
  EXPECT_EQ(show(r), "\x1b[13;40H\x1b[38;5;227;48;5;124mx");
  // Relative moves, line feeds and carriage returns where they are the shorter.
  text(70, 13, 0x4E, "y");
  EXPECT_EQ(show(r), "\x1b[29Cy");
  text(71, 15, 0x4E, "z");
  EXPECT_EQ(show(r), "\n\nz");
  text(20, 15, 0x4E, "w");
  EXPECT_EQ(show(r), "\x1b[52Dw");
  text(1, 16, 0x4E, "v");
  EXPECT_EQ(show(r), "\n\rv");
  // Switching a flag off resets in the same sequence.
  text(2, 16, 0xCE, "b");
  text(3, 16, 0x4E, "n");
  EXPECT_EQ(show(r), "\x1b[5mb\x1b[0;38;5;227;48;5;124mn");
}

TEST_F(RendererTest, RunsOfBlanksAreErasedWhereThatIsShorter) {
  PcRenderer r(xtermCodes(), 256);
  screen.clear(0x07);
  text(1, 3, 0x1F, std::string(80, 'x'));
  text(1, 4, 0x1F, std::string(80, 'x'));
  show(r, true);
  // A row blank to its end: erased to the end of the line.
  text(11, 3, 0x10, std::string(70, ' '));
  EXPECT_EQ(show(r), "\x1b[3;11H\x1b[38;5;16m\x1b[K");
  // Thirty blanks in the middle of a row: erased by count, the cursor then moved past.
  text(21, 4, 0x10, std::string(30, ' '));
  text(51, 4, 0x10, "q");
  EXPECT_EQ(show(r), "\n\x1b[10C\x1b[30X\x1b[30Cq");
  // Three blanks are cheaper written.
  text(60, 4, 0x10, "   ");
  EXPECT_EQ(show(r), "\x1b[8C   ");
}

TEST_F(RendererTest, AFullPaintClearsInTheCommonestBlankAndDrawsTheRest) {
  PcRenderer r(xtermCodes(), 256);
  screen.clear(0x70);
  text(1, 1, 0x1E, "AB");
  std::string out = show(r, true);
  EXPECT_EQ(out, "\x1b[0;38;5;16;48;5;248m\x1b[H\x1b[2J\x1b[38;5;227;48;5;19mAB");
  // Larger than 80 x 25: the cells beyond the game's are blank in the terminal's normal
  // colours, erased line by line after the clear.
  r.terminal.setTerminalSize(100, 30);
  out = show(r, true);
  EXPECT_TRUE(out.starts_with("\x1b[0;38;5;16;48;5;248m\x1b[H\x1b[2J\x1b[38;5;227;48;5;19mAB"))
      << out.substr(0, 60);
  EXPECT_NE(out.find("\x1b[0m\x1b[K"), std::string::npos);
  EXPECT_LT(out.size(), 400u);
}

}  // namespace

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
