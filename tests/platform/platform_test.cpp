// The PC layer's own parts: code page 437, keys, time, the speaker's wave, the headless back
// end.

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "platform/cp437.h"
#include "platform/headless.h"
#include "platform/scan_codes.h"
#include "platform/square_wave.h"

namespace blax {
namespace {

// Checks the PC layer without a terminal. Conversions such as code page, key names and the square
// wave are compared with expected values worked out beforehand, while clock and random source are
// set to a known state and stepped. The headless tests build a HeadlessPc from a key script:
// reading its keyboard uses up the script, moves the virtual clock and fires the timer handler.
// What the program side sends to screen, speaker and printers is then read back from the
// recorders.
TEST(Cp437, ControlRangeAndLineDrawingShowAsThePcShowedThem) {
  const std::pair<int, char32_t> cases[] = {
      {1, U'☺'},   {2, U'☻'},   {3, U'♥'},   {16, U'►'},  {17, U'◄'},  {24, U'↑'},
      {25, U'↓'},  {26, U'→'},  {27, U'←'},  {65, U'A'},  {127, U'⌂'}, {128, U'Ç'},
      {176, U'░'}, {177, U'▒'}, {178, U'▓'}, {179, U'│'}, {196, U'─'}, {201, U'╔'},
      {205, U'═'}, {219, U'█'}, {225, U'ß'}, {251, U'√'},
  };
  // The table holds the character as an int so that a failure prints its number; a uint8_t would
  // be streamed as a raw character.
  for (auto [ch, cp] : cases) EXPECT_EQ(cp437ToUnicode(static_cast<std::uint8_t>(ch)), cp) << ch;
}

TEST(Cp437, EveryCharacterHasItsOwnGlyphAndComesBack) {
  std::set<char32_t> seen;
  for (int ch = 1; ch < 256; ++ch) {
    const char32_t cp = cp437ToUnicode(static_cast<std::uint8_t>(ch));
    EXPECT_GE(cp, U' ') << "character " << ch << " would reach the terminal as a control code";
    // insert() reports false for a code point already in the set. Two characters sharing a glyph
    // could not both survive the way back tested next.
    EXPECT_TRUE(seen.insert(cp).second) << "character " << ch << " shares its glyph";
    EXPECT_EQ(unicodeToCp437(cp), std::optional<std::uint8_t>(ch)) << ch;
  }
  EXPECT_EQ(unicodeToCp437(U'€'), std::nullopt);
  EXPECT_EQ(cp437ToUtf8("\xC9\xCD\xBB"), "╔═╗");
}

TEST(Keys, LettersKeepTheirScanCodeInEitherCaseAndWithModifiers) {
  EXPECT_EQ(keyForChar('i'), (KeyStroke{scan::kI, 'i'}));
  EXPECT_EQ(keyForChar('I'), (KeyStroke{scan::kI, 'I'}));
  // Ctrl keeps the low five bits of the letter: 'i' is 105, and 105 & 31 = 9. Tab gives character
  // 9 too, so only the scan code tells them apart.
  EXPECT_EQ(namedKey("Ctrl+i"), (KeyStroke{scan::kI, 9}));
  EXPECT_EQ(namedKey("Alt+I"), (KeyStroke{scan::kI, 0}));
  EXPECT_EQ(namedKey("Shift+y"), (KeyStroke{scan::kY, 'Y'}));
}

TEST(Keys, NamedKeysAndPunctuation) {
  const std::pair<const char*, KeyStroke> cases[] = {
      {"Esc", {1, 27}},      {"Enter", {28, 13}},   {"Backspace", {14, 8}}, {"Tab", {15, 9}},
      {"Space", {57, ' '}},  {"Del", {83, 0}},      {"End", {79, 0}},       {"Home", {71, 0}},
      {"Up", {72, 0}},       {"Down", {80, 0}},     {"PgUp", {73, 0}},      {"PgDn", {81, 0}},
      {"F1", {59, 0}},       {"F4", {62, 0}},       {"F10", {68, 0}},       {"F12", {134, 0}},
      {"Shift+F1", {84, 0}}, {"Alt+F10", {113, 0}}, {"Alt+1", {120, 0}},    {".", {52, '.'}},
      {"-", {12, '-'}},      {"+", {13, '+'}},      {"0", {11, '0'}},       {"'", {40, '\''}},
      {"enter", {28, 13}},
  };
  for (auto& [name, key] : cases) EXPECT_EQ(namedKey(name), key) << name;
  // Numbers out of range, an unknown modifier, a known name with something after it and two plain
  // characters must each be refused whole, not matched in part.
  for (const char* bad : {"F0", "F13", "Hyper+A", "Enter2", "ab"})
    EXPECT_EQ(namedKey(bad), std::nullopt) << bad;
}

TEST(VirtualClock, CarriesSecondsIntoTheDate) {
  VirtualClock clock({1999, 12, 31, 23, 59, 59, 50});
  // The last field counts hundredths: 50 of them plus 500 ms make one full second, which carries
  // through every field up to the year.
  clock.advance(500);
  EXPECT_EQ(clock.now(), (DateTime{2000, 1, 1, 0, 0, 0, 0}));
  clock.set({2000, 2, 28, 12, 0, 0, 0});
  clock.advance(24LL * 3600 * 1000);
  EXPECT_EQ(clock.now(), (DateTime{2000, 2, 29, 12, 0, 0, 0}));
  clock.set({1900 + 93, 3, 3, 9, 5, 7, 0});
  EXPECT_EQ(clock.now(), (DateTime{1993, 3, 3, 9, 5, 7, 0}));
}

TEST(Timer, RunsAtThePcRate) {
  // The rate is 1193182 / 65536, about 18.2065 ticks a second: 155 s give 2822.007, and the
  // fraction is dropped.
  EXPECT_EQ(Timer::ticksIn(155000), 2822u);
  EXPECT_EQ(Timer::ticksIn(1000), 18u);
  EXPECT_EQ(Timer::ticksIn(3600 * 1000), 65543u);  // 1193182 * 3600 / 65536
}

TEST(Random, ScriptedValuesComeFirstThenTheSeededSequenceWithinRange) {
  ScriptedRandom r(7);
  // Scripted values are brought into the asked range: for next(10), 12 becomes 2 and -1 wraps
  // round to 9.
  r.script({5, 12, -1});
  EXPECT_EQ(r.next(10), 5);
  EXPECT_EQ(r.next(10), 2);
  EXPECT_EQ(r.next(10), 9);
  // A fresh source with the same seed must agree with r from here on, so the three scripted values
  // may not have used up any of the seeded sequence.
  ScriptedRandom again(7);
  for (int i = 0; i < 100; ++i) {
    const int v = r.next(18);
    EXPECT_EQ(v, again.next(18));
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 18);
  }
  EXPECT_EQ(r.next(0), 0);
}

TEST(SquareWave, TheSpeakersToneForItsWholeLengthAtOneVolume) {
  struct Case {
    int hz, ms, rate;
  };
  for (const Case& c :
       {Case{400, 500, kToneSampleRate}, Case{400, 500, 8000}, Case{1000, 10, 44100}}) {
    SCOPED_TRACE(c.hz);
    const std::vector<std::int16_t> wave = squareWave(c.hz, c.ms, c.rate);
    ASSERT_EQ(wave.size(), static_cast<std::size_t>(c.rate * c.ms / 1000));
    // Every period starts high and turns low half-way: count the edges.
    int rises = wave[0] > 0 ? 1 : 0, changes = 0;
    for (std::size_t i = 1; i < wave.size(); ++i) {
      rises += wave[i - 1] < 0 && wave[i] > 0;
      changes += (wave[i] > 0) != (wave[i - 1] > 0);
      EXPECT_EQ(std::abs(wave[i]), std::abs(wave[0]));
    }
    // One rise per period: 400 Hz for 500 ms gives 200, and 1000 Hz for 10 ms gives 10.
    EXPECT_EQ(rises, c.hz * c.ms / 1000);
    EXPECT_EQ(changes, 2 * c.hz * c.ms / 1000 - 1);  // the first rise is at the start
    EXPECT_GT(wave.front(), 0);
    // The index lies just past the middle of the first period: 44100 / 1000 / 2 + 1 = 23, where
    // half a period is 22.05 samples.
    EXPECT_EQ(wave.front(), -wave[static_cast<std::size_t>(c.rate / c.hz / 2 + 1)]);
  }
  EXPECT_TRUE(squareWave(0, 500, kToneSampleRate).empty());
  EXPECT_TRUE(squareWave(400, 0, kToneSampleRate).empty());
  EXPECT_TRUE(squareWave(400, 500, 0).empty());
}

TEST(Headless, KeysAreHandedOverOnlyWhenTheProgramWaits) {
  HeadlessPc h("F1 a \"1.5\" Enter");
  Keyboard& k = h.keyboard();
  k.flush();  // nothing typed yet: the script is not swallowed
  EXPECT_EQ(k.read(), (KeyStroke{scan::kF1, 0}));
  EXPECT_EQ(k.waitForKey(), (KeyStroke{scan::kA, 'a'}));
  EXPECT_EQ(k.read(), (KeyStroke{scan::kA, 'a'}));  // waitForKey left it
  EXPECT_EQ(k.read().ch, '1');
  EXPECT_EQ(k.read().ch, '.');
  EXPECT_EQ(k.read().ch, '5');
  EXPECT_EQ(k.read().scan, scan::kEnter);
  // Reading past the script's end throws instead of waiting, so a test with too few keys fails and
  // does not hang.
  EXPECT_THROW(k.read(), ScriptExhausted);
}

TEST(Headless, WaitsLetVirtualTimePassAndDeliverTicks) {
  HeadlessPc h("Wait:10s x Shift:60 Up", {1993, 3, 3, 23, 59, 55, 0});
  int ticks = 0;
  h.timer().install([&] { ++ticks; });
  EXPECT_EQ(h.keyboard().read().ch, 'x');
  EXPECT_EQ(ticks, 182);  // 10 s
  EXPECT_EQ(h.clock().now(), (DateTime{1993, 3, 4, 0, 0, 5, 0}));
  // Shift:60 stands after x in the script, so it takes effect only when the next key is fetched.
  EXPECT_EQ(h.keyboard().shiftState(), Keyboard::kDefaultShiftState);
  EXPECT_EQ(h.keyboard().read().scan, scan::kUp);
  EXPECT_EQ(h.keyboard().shiftState(), shift::kNumLock | shift::kCapsLock);
  h.delay(1000);
  EXPECT_EQ(ticks, 200);  // 11 s since the start
}

TEST(Headless, TypedAheadKeysAreFlushedAndBadScriptsAreRefused) {
  HeadlessPc h("b");
  h.pushKey(keyForChar('a'));
  EXPECT_TRUE(h.keyboard().available());
  // Only the pushed 'a' is dropped; the script's 'b' has not been typed yet and survives.
  h.keyboard().flush();
  EXPECT_EQ(h.keyboard().read().ch, 'b');
  for (const char* bad : {"F99", "Wait:5h", "Shift:1FF", "\"open", "Wait:-1s"})
    EXPECT_THROW(HeadlessPc{bad}, BadKeyScript) << bad;
}

TEST(Headless, ScreenRecordingSpeakerAndPrinter) {
  HeadlessPc h;
  h.screen().put(1, 25, 0xC9, 0x74);
  h.screen().put(80, 25, 'Z', 0x07);
  h.screen().put(81, 25, 'X', 0x07);  // outside: dropped
  // Cell indexes start at 0, so the 80 * 25 cells end at 1999 and 2000 is the first one outside.
  h.screen().setCell(2000, 0x0741);   // outside: dropped
  EXPECT_EQ(h.charAt(1, 25), 0xC9);
  EXPECT_EQ(h.attrAt(1, 25), 0x74);
  EXPECT_EQ(h.row(25).size(), 80u);
  EXPECT_EQ(h.rowUtf8(25).substr(0, 3), "╔");
  // Five characters are asked for from column 79, but the row ends at 80, so two come back.
  EXPECT_EQ(h.text(79, 25, 5), " Z");
  h.pc().speaker.tone(400, 500);
  h.pc().speaker.bell();
  EXPECT_EQ(h.speaker().tones, (std::vector<Tone>{{400, 500}}));
  EXPECT_EQ(h.speaker().bells, 1);
  const std::uint8_t page[] = {27, '@', 'A', 13, 10};
  EXPECT_TRUE(h.pc().printers.write(page));
  EXPECT_EQ(h.printers().bytes.size(), 5u);
  h.printers().failWrites = true;
  errno = 0;
  EXPECT_FALSE(h.pc().printers.write(page));
  EXPECT_EQ(errno, EIO);
  // The failing writes set above do not change the status: a port can report ready and still
  // refuse a page.
  EXPECT_EQ(h.pc().printers.status(1), printer_status::kReady);
  EXPECT_EQ(h.pc().printers.status(4), printer_status::kTimeOut);
  NoPrinters none;
  EXPECT_EQ(none.status(1) & printer_status::kSelected, 0);
}

}  // namespace
}  // namespace blax
