// The single-field line editor and the four number readers.

#include <gtest/gtest.h>

#include "console/kit.h"
#include "platform/headless.h"
#include "platform/scan_codes.h"
#include "tests/support/golden_screen.h"

namespace blax {
namespace {

constexpr std::uint8_t kField = 0x1F;   // white on blue
constexpr std::uint8_t kMarker = 0x1C;  // light red on the field's blue

struct EditorTest : ::testing::Test {
  HeadlessPc h;
  SessionState session;
  Kit kit{h.pc(), session};
  TextScreen& screen = h.screen();

  void edit(const char* keys, int width = 5) {
    h.addKeys(keys);
    kit.editText = "old";
    kit.editLine(0x07, 0, 0, kField, 10, 20, width, "", kit.editText);
  }
};

TEST_F(EditorTest, EveryKeyOfTheTable) {
  struct Case {
    const char* keys;
    int width;
    const char* text;
    std::uint8_t endKey;
    bool quit;
  };
  const Case cases[] = {
      {"1 2 . 5 Enter", 5, "12.5", scan::kEnter, false},
      {"Enter", 5, "", scan::kEnter, false},
      {"a b c d e f g Enter", 5, "abcde", scan::kEnter, false},  // full: f, g only beep
      {"a b Backspace c Enter", 5, "ac", scan::kEnter, false},
      {"Backspace Backspace x Enter", 5, "x", scan::kEnter, false},  // on empty: nothing
      {"a b Del c Enter", 5, "c", scan::kEnter, false},              // restart, field empty
      {"a b Esc", 5, "", scan::kEsc, true},
      {"a b End", 5, "", scan::kEnd, false},
      {"a Up b Down Enter", 5, "ab", scan::kEnter, false},          // Num Lock alone: ignored
      {"a Shift:60 Up", 5, "", scan::kUp, false},                   // Caps Lock too: ends empty
      {"a Shift:00 Down", 5, "", scan::kDown, false},               // Num Lock off: ends empty
      {"a ' ` Left F1 Tab b Enter", 5, "ab", scan::kEnter, false},  // not typed: ignored
      {"7", 1, "7", scan::kEnter, false},                           // width 1 ends at once
      {"Enter", 1, "", scan::kEnter, false},
      {"Space - + Enter", 5, " -+", scan::kEnter, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    session.quitRequested = false;
    h.keyboard().setShiftState(shift::kNumLock);
    edit(c.keys, c.width);
    EXPECT_EQ(kit.editText, c.text);
    EXPECT_EQ(kit.lastKeyScan, c.endKey);
    EXPECT_EQ(session.quitRequested, c.quit);
    EXPECT_EQ(h.scriptRemaining(), 0u);
  }
}

TEST_F(EditorTest, TypingIntoAFullFieldOnlyBeeps) {
  edit("a b c d Enter", 3);
  EXPECT_EQ(kit.editText, "abc");
  EXPECT_EQ(h.speaker().bells, 1);
  EXPECT_TRUE(hasText(screen, 20, 10, "abc", kField));
  EXPECT_TRUE(hasText(screen, 23, 10, " ", 0x07));  // full field: Enter writes no blanks
}

TEST_F(EditorTest, FieldUnderscoresMarkerAndBackspaceOnScreen) {
  h.addKeys("4 2 Backspace");
  try {
    kit.editLine(0x70, 9, 3, kField, 10, 20, 5, "Margin:", kit.editText);
  } catch (const ScriptExhausted&) {
  }
  EXPECT_TRUE(hasText(screen, 3, 9, "Margin:", 0x70));
  EXPECT_TRUE(hasText(screen, 20, 10, "4", kField));
  EXPECT_TRUE(hasText(screen, 21, 10, "\x19", kMarker));
  EXPECT_TRUE(hasText(screen, 22, 10, "___", kField));
  EXPECT_TRUE(hasText(screen, 25, 10, " ", 0x07));
}

TEST_F(EditorTest, StartOfEntryAndEnterBlanksTheRest) {
  h.pushKey(keyForChar('z'));  // typed before the field appeared: flushed
  h.addKeys("9");
  try {
    kit.editLine(0x07, 0, 0, kField, 10, 20, 4, "", kit.editText);
  } catch (const ScriptExhausted&) {
  }
  EXPECT_TRUE(hasText(screen, 20, 10, "9", kField));
  EXPECT_TRUE(hasText(screen, 21, 10, "\x19", kMarker));
  EXPECT_TRUE(hasText(screen, 22, 10, "__", kField));
  h.addKeys("Enter");
  kit.editLine(0x07, 0, 0, kField, 10, 20, 4, "", kit.editText);  // restarts: empty field
  EXPECT_EQ(kit.editText, "");
  // Blanks from the marker up to and including the column just past the field.
  EXPECT_TRUE(hasRun(screen, 20, 10, 5, ' ', kField));
  EXPECT_TRUE(hasText(screen, 26, 10, " ", 0x07));
}

TEST_F(EditorTest, BackspaceOnAFullFieldLeavesNoUnderscoreOutside) {
  h.addKeys("a b c Backspace");
  try {
    kit.editLine(0x07, 0, 0, kField, 10, 20, 3, "", kit.editText);
  } catch (const ScriptExhausted&) {
  }
  EXPECT_TRUE(hasText(screen, 20, 10, "ab", kField));
  EXPECT_TRUE(hasText(screen, 22, 10, "\x19", kMarker));
  EXPECT_TRUE(hasText(screen, 23, 10, " ", 0x07));
}

TEST_F(EditorTest, AQuitAlreadyRequestedEndsTheEntryAtOnce) {
  session.quitRequested = true;
  kit.editText = "keep";
  kit.editLine(0x07, 0, 0, kField, 10, 20, 5, "", kit.editText);
  EXPECT_EQ(kit.editText, "");
  EXPECT_TRUE(hasText(screen, 20, 10, "     ", 0x07));  // nothing drawn
}

struct ReaderCase {
  const char* text;
  bool accepted;
  double value;
};

class NumberReaders : public ::testing::Test {
 protected:
  HeadlessPc h;
  SessionState session;
  Kit kit{h.pc(), session};

  void checkReal(void (Kit::*reader)(), const ReaderCase& c) {
    SCOPED_TRACE(c.text);
    kit.fieldAccepted = false;
    kit.parsedReal = Real6(-7);
    kit.editText = c.text;
    (kit.*reader)();
    EXPECT_EQ(kit.fieldAccepted, c.accepted);
    EXPECT_EQ(kit.parsedReal.toDouble(), c.accepted ? Real6::fromDouble(c.value).toDouble() : -7.0);
  }
  void checkInteger(void (Kit::*reader)(), const ReaderCase& c) {
    SCOPED_TRACE(c.text);
    kit.fieldAccepted = false;
    kit.parsedInteger = -7;
    kit.editText = c.text;
    (kit.*reader)();
    EXPECT_EQ(kit.fieldAccepted, c.accepted);
    EXPECT_EQ(kit.parsedInteger, c.accepted ? static_cast<int>(c.value) : -7);
  }
};

TEST_F(NumberReaders, Percent) {
  const ReaderCase cases[] = {
      {"5.5", true, 5.5}, {"12.5", true, 12.5}, {"99.9", true, 99.9}, {"0.0", true, 0},
      {"5", true, 5},     {"0", true, 0},       {"99", true, 99},     {"100", false, 0},
      {"1.25", false, 0}, {"12.25", false, 0},  {".5", false, 0},     {"5.", false, 0},
      {"-1", false, 0},   {"-1.5", false, 0},   {"", false, 0},       {"abc", false, 0},
      {"1e1", false, 0},  {"5 ", false, 0},     {" 5", false, 0},     {"99.95", false, 0},
      {"9.9e", false, 0}, {"+5", true, 5},      {"007", true, 7},
  };
  for (const auto& c : cases) checkReal(&Kit::readPercent, c);
}

TEST_F(NumberReaders, NonNegativeReal) {
  const ReaderCase cases[] = {
      {"0", true, 0},        {"12.25", true, 12.25}, {"1500000", true, 1500000},
      {"2.5e3", true, 2500}, {"1E-2", true, 0.01},   {"-0", true, 0},
      {"-0.5", false, 0},    {".5", false, 0},       {"5.", false, 0},
      {"1e", false, 0},      {"1.2.3", false, 0},    {"", false, 0},
      {"1,5", false, 0},     {"inf", false, 0},      {"nan", false, 0},
      {"1e40", false, 0},    {"1e999", false, 0},    {"1e-999", true, 0},
      {"0x10", false, 0},    {"12a", false, 0},
  };
  for (const auto& c : cases) checkReal(&Kit::readNonNegativeReal, c);
  // Just below 2^127, but the first rounds up to it in the number format.
  const ReaderCase nearTheTop[] = {
      {"1.70141183460469e38", false, 0},
      {"1.7014118346e38", true, 1.7014118346e38},
  };
  for (const auto& c : nearTheTop) checkReal(&Kit::readNonNegativeReal, c);
}

TEST_F(NumberReaders, Integers) {
  const ReaderCase nonNegative[] = {
      {"0", true, 0},   {"250", true, 250}, {"32767", true, 32767}, {"32768", false, 0},
      {"-1", false, 0}, {"1.0", false, 0},  {"", false, 0},         {"+3", true, 3},
      {"-", false, 0},  {"1 2", false, 0},
  };
  for (const auto& c : nonNegative) checkInteger(&Kit::readNonNegativeInteger, c);
  const ReaderCase any[] = {
      {"-1", true, -1},  {"-32768", true, -32768}, {"-32769", false, 0},      {"12", true, 12},
      {"--1", false, 0}, {"1e2", false, 0},        {"99999999999", false, 0},
  };
  for (const auto& c : any) checkInteger(&Kit::readInteger, c);
}

}  // namespace
}  // namespace blax
