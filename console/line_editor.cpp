// The single-field line editor.

#include <algorithm>

#include "console/kit.h"
#include "platform/scan_codes.h"

namespace blax {
namespace {

// A field holds up to 78 characters.
constexpr int kMaxWidth = 78;
constexpr std::uint8_t kUnderscore = '_';

// Printable ASCII except the apostrophe (27h) and the backquote (60h). Enter, Esc and Backspace
// carry codes below 20h, so editLine goes on to handle them by scan code.
bool typedCharacter(std::uint8_t ch) {
  return ch >= 0x20 && ch <= 0x7E && ch != 0x27 && ch != 0x60;
}

}  // namespace

EditResult Kit::editLine(std::uint8_t promptAttribute, int promptRow, int promptColumn,
                         std::uint8_t fieldAttribute, int fieldRow, int fieldColumn, int width,
                         std::string_view prompt, const EditOptions& options) {
  // A negative width would become a huge size_t in the strings built below. At width 0 the field
  // takes nothing and a typed character only sounds the bell.
  width = std::clamp(width, 0, kMaxWidth);
  if (!prompt.empty()) poke(promptColumn, promptRow, promptAttribute, prompt);
  // The marker: a light red down arrow on the field's background.
  const auto markerAttribute = static_cast<std::uint8_t>((fieldAttribute & 0xF0) | 0x0C);
  const char marker = static_cast<char>(cp437::kArrowDown);
  auto at = [&](int position, std::uint8_t attribute, char ch) {
    poke(fieldColumn + position, fieldRow, attribute, std::string_view(&ch, 1));
  };

  // Only the first pass resumes a text; Del starts again from an empty field.
  std::string_view resume = options.resumeText;
  for (;;) {  // one pass per (re)start of the entry
    EditResult result;
    // Keys typed ahead are dropped on every pass, so after Del as well as on entry.
    flushKeyboard();
    poke(fieldColumn, fieldRow, fieldAttribute,
         std::string(static_cast<std::size_t>(width), kUnderscore));
    int length = 0;
    for (const char ch : resume.substr(0, static_cast<std::size_t>(width))) {
      result.text += ch;
      at(length++, fieldAttribute, ch);
    }
    resume = {};
    // The marker stands in the cell the next character will take; a full field has no such cell
    // and shows none.
    if (length < width) at(length, markerAttribute, marker);
    bool restart = false;
    while (!restart) {
      const KeyStroke key = readKey();
      if (options.help && isHelpKey(key)) {
        options.help();
        continue;
      }
      // Tested before endKeys, so a key that gives a typed character is entered as text even if
      // its scan code is listed there.
      if (typedCharacter(key.ch)) {
        if (length >= width) {
          bell();
          continue;
        }
        result.text += static_cast<char>(key.ch);
        at(length, fieldAttribute, static_cast<char>(key.ch));
        ++length;
        if (length < width) at(length, markerAttribute, marker);
        // result.end still has its default, kEnter.
        if (width == 1) return result;
        continue;
      }
      if (std::find(options.endKeys.begin(), options.endKeys.end(), key.scan) !=
          options.endKeys.end()) {
        result.end = EditEnd::kKey;
        result.key = key.scan;
        return result;
      }
      switch (key.scan) {
        case scan::kEsc:
          return {"", EditEnd::kEsc};
        case scan::kBackspace:
          if (length > 0) {
            result.text.pop_back();
            --length;
            at(length, markerAttribute, marker);
            // Clears the marker's former cell. With width 5 and length going from 3 to 2, the
            // marker moves to offset 2 and offset 3 gets its underscore back. A field that was
            // full had no marker, so nothing is written past its end.
            if (length + 1 < width) at(length + 1, fieldAttribute, kUnderscore);
          }
          break;
        case scan::kEnter:
          if (length < width)
            poke(fieldColumn + length, fieldRow, fieldAttribute,
                 std::string(static_cast<std::size_t>(width - length + 1), ' '));
          return result;
        case scan::kUp:
        case scan::kDown:
          // The arrows are ignored only when the shift state equals kNumLock exactly; with another
          // flag set as well they end the entry.
          if (readShiftState() == shift::kNumLock) break;
          return {"", key.scan == scan::kUp ? EditEnd::kUp : EditEnd::kDown};
        case scan::kEnd:
          return {"", EditEnd::kEnd};
        case scan::kDel:
          // Leaves the key loop; the next pass makes an empty result and repaints the field.
          restart = true;
          break;
        default:
          break;
      }
    }
  }
}

}  // namespace blax
