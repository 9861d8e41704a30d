// The single-field line editor.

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
  Kit kit{h.pc()};
  TextScreen& screen = h.screen();

  EditResult edit(const char* keys, int width = 5) {
    h.addKeys(keys);
    return kit.editLine(0x07, 0, 0, kField, 10, 20, width, "");
  }
  // An entry the script leaves waiting for a key: only the screen tells what it did.
  void editUnfinished(const char* keys, int width, std::string_view prompt = "") {
    h.addKeys(keys);
    try {
      kit.editLine(0x70, 9, 3, kField, 10, 20, width, prompt);
      ADD_FAILURE() << "the entry ended";
    } catch (const ScriptExhausted&) {
    }
  }
};

TEST_F(EditorTest, EveryKeyOfTheTable) {
  struct Case {
    const char* keys;
    int width;
    const char* text;
    EditEnd end;
  };
  const Case cases[] = {
      {"1 2 . 5 Enter", 5, "12.5", EditEnd::kEnter},
      {"Enter", 5, "", EditEnd::kEnter},
      {"a b c d e f g Enter", 5, "abcde", EditEnd::kEnter},  // full: f, g only beep
      {"a b Backspace c Enter", 5, "ac", EditEnd::kEnter},
      {"Backspace Backspace x Enter", 5, "x", EditEnd::kEnter},  // on empty: nothing
      {"a b Del c Enter", 5, "c", EditEnd::kEnter},              // restart, field empty
      {"a b Esc", 5, "", EditEnd::kEsc},
      {"a b End", 5, "", EditEnd::kEnd},
      {"a Up b Down Enter", 5, "ab", EditEnd::kEnter},          // Num Lock alone: ignored
      {"a Shift:60 Up", 5, "", EditEnd::kUp},                   // Caps Lock too: ends empty
      {"a Shift:00 Down", 5, "", EditEnd::kDown},               // Num Lock off: ends empty
      {"a ' ` Left F1 Tab b Enter", 5, "ab", EditEnd::kEnter},  // not typed: ignored
      {"7", 1, "7", EditEnd::kEnter},                           // width 1 ends at once
      {"Enter", 1, "", EditEnd::kEnter},
      {"Space - + Enter", 5, " -+", EditEnd::kEnter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    h.keyboard().setShiftState(shift::kNumLock);
    const EditResult result = edit(c.keys, c.width);
    EXPECT_EQ(result.text, c.text);
    EXPECT_EQ(result.end, c.end);
    EXPECT_EQ(h.scriptRemaining(), 0u);
  }
}

TEST_F(EditorTest, TypingIntoAFullFieldOnlyBeeps) {
  EXPECT_EQ(edit("a b c d Enter", 3).text, "abc");
  EXPECT_EQ(h.speaker().bells, 1);
  EXPECT_TRUE(hasText(screen, 20, 10, "abc", kField));
  EXPECT_TRUE(hasText(screen, 23, 10, " ", 0x07));  // full field: Enter writes no blanks
}

TEST_F(EditorTest, FieldUnderscoresMarkerAndBackspaceOnScreen) {
  editUnfinished("4 2 Backspace", 5, "Margin:");
  EXPECT_TRUE(hasText(screen, 3, 9, "Margin:", 0x70));
  EXPECT_TRUE(hasText(screen, 20, 10, "4", kField));
  EXPECT_TRUE(hasText(screen, 21, 10, "\x19", kMarker));
  EXPECT_TRUE(hasText(screen, 22, 10, "___", kField));
  EXPECT_TRUE(hasText(screen, 25, 10, " ", 0x07));
}

TEST_F(EditorTest, StartOfEntryAndEnterBlanksTheRest) {
  h.pushKey(keyForChar('z'));  // typed before the field appeared: flushed
  editUnfinished("9", 4);
  EXPECT_TRUE(hasText(screen, 20, 10, "9", kField));
  EXPECT_TRUE(hasText(screen, 21, 10, "\x19", kMarker));
  EXPECT_TRUE(hasText(screen, 22, 10, "__", kField));
  EXPECT_EQ(edit("Enter", 4).text, "");  // starts again: an empty field
  // Blanks from the marker up to and including the column just past the field.
  EXPECT_TRUE(hasRun(screen, 20, 10, 5, ' ', kField));
  EXPECT_TRUE(hasText(screen, 26, 10, " ", 0x07));
}

TEST_F(EditorTest, BackspaceOnAFullFieldLeavesNoUnderscoreOutside) {
  editUnfinished("a b c Backspace", 3);
  EXPECT_TRUE(hasText(screen, 20, 10, "ab", kField));
  EXPECT_TRUE(hasText(screen, 22, 10, "\x19", kMarker));
  EXPECT_TRUE(hasText(screen, 23, 10, " ", 0x07));
}

}  // namespace
}  // namespace blax
