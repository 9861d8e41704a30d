/*
 * Turns a text screen into plain text and compares it with a stored file, or checks a few cells
 * directly. matchesGoldenScreen builds the text, reads the golden file and, on a difference,
 * either rewrites that file or saves the actual screen and reports rows that differ. hasRun hands
 * its work to hasText, which stops at the first wrong cell. Folders come from build-time macros,
 * or from the working directory when those are not defined.
 */
#include "tests/support/golden_screen.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/cp437.h"

namespace blax {
namespace {

std::string hex2(unsigned v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(v >> 4) & 15], kDigits[v & 15]};
}

// A final newline adds no empty entry, so a golden text splits into 51 lines: 25 of glyphs, the
// separator and 25 of attributes.
std::vector<std::string> lines(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::filesystem::path sourceDir() {
#ifdef BLAX_SOURCE_DIR
  return BLAX_SOURCE_DIR;
#else
  return std::filesystem::current_path();
#endif
}

std::filesystem::path binaryDir() {
#ifdef BLAX_BINARY_DIR
  return BLAX_BINARY_DIR;
#else
  return std::filesystem::current_path();
#endif
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
  // Opening an ofstream does not create folders, so they must exist first.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string describe(const TextScreen& s, int x, int y) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%d,%d) char %u attr %02X", x, y, s.character(x, y),
                s.attribute(x, y));
  return buf;
}

}  // namespace

std::string screenGlyphs(const TextScreen& screen) {
  std::string out;
  for (int y = 1; y <= TextScreen::kRows; ++y) {
    for (int x = 1; x <= TextScreen::kColumns; ++x)
      appendUtf8(out, cp437ToUnicode(screen.character(x, y)));
    out += '\n';
  }
  return out;
}

std::string goldenScreenText(const TextScreen& screen) {
  std::string out = screenGlyphs(screen);
  out += "--\n";
  for (int y = 1; y <= TextScreen::kRows; ++y) {
    for (int x = 1; x <= TextScreen::kColumns; ++x) out += hex2(screen.attribute(x, y));
    out += '\n';
  }
  return out;
}

::testing::AssertionResult matchesGoldenScreen(const TextScreen& screen, const std::string& path) {
  const std::string actual = goldenScreenText(screen);
  const std::filesystem::path golden = sourceDir() / path;
  std::string expected;
  // A file that cannot be opened leaves expected empty, so the failure message below cannot tell
  // it from an empty file.
  if (std::ifstream in{golden, std::ios::binary}) {
    std::ostringstream s;
    s << in.rdbuf();
    expected = s.str();
  }
  // Comparing first means that update mode leaves a matching file untouched.
  if (expected == actual) return ::testing::AssertionSuccess();
  const char* update = std::getenv("BLAX_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    writeFile(golden, actual);
    return ::testing::AssertionSuccess() << "golden screen rewritten: " << golden;
  }
  // relative_path drops a leading root, so even an absolute path ends up below golden-actual;
  // joined as it stands, it would replace the folder before it.
  const std::filesystem::path actualPath =
      binaryDir() / "golden-actual" / std::filesystem::path(path).relative_path();
  writeFile(actualPath, actual);
  auto result = ::testing::AssertionFailure();
  if (expected.empty()) {
    result << "golden screen " << golden << " is missing or empty";
  } else {
    const auto want = lines(expected), got = lines(actual);
    int shown = 0;
    result << "screen differs from " << golden << ":";
    for (std::size_t i = 0; i < std::max(want.size(), got.size()) && shown < 6; ++i) {
      const std::string w = i < want.size() ? want[i] : "", g = i < got.size() ? got[i] : "";
      if (w == g) continue;
      // Index 25 is the separator. Index 4 is thus text row 5, and index 26 is attribute row 26 -
      // 25 = 1.
      const bool attributes = i > static_cast<std::size_t>(TextScreen::kRows);
      const std::size_t row = attributes ? i - TextScreen::kRows : i + 1;
      result << "\n  " << (attributes ? "attributes" : "text") << " row " << row
             << "\n    want: " << w << "\n    got:  " << g;
      ++shown;
    }
  }
  result << "\nactual screen written to " << actualPath;
  return result;
}

::testing::AssertionResult hasText(const TextScreen& screen, int x, int y, std::string_view text,
                                   std::optional<std::uint8_t> attribute) {
  const int start = TextScreen::indexOf(x, y);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int index = start + static_cast<int>(i);
    // Cells are numbered along the rows, so text that passes column 80 goes on in column 1 of the
    // next row: index 80 is cell (1,2).
    const int cx = index % TextScreen::kColumns + 1, cy = index / TextScreen::kColumns + 1;
    // As an unsigned byte, a code from 80h up compares as 128 to 255 and not as a negative char.
    const auto want = static_cast<std::uint8_t>(text[i]);
    if (index < 0 || index >= TextScreen::kCells || screen.character(cx, cy) != want ||
        (attribute && screen.attribute(cx, cy) != *attribute)) {
      std::string row;
      for (int c = 1; c <= TextScreen::kColumns; ++c)
        appendUtf8(row, cp437ToUnicode(screen.character(c, cy)));
      return ::testing::AssertionFailure()
             << "at " << describe(screen, cx, cy) << ": want char " << unsigned{want}
             << (attribute ? " attr " + hex2(*attribute) : std::string()) << "\n  row " << cy
             << ": [" << row << "]";
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult hasRun(const TextScreen& screen, int x, int y, int count,
                                  std::uint8_t ch, std::optional<std::uint8_t> attribute) {
  // count must not be negative, since the cast would turn it into a huge length; a count of 0
  // succeeds without reading a cell.
  return hasText(screen, x, y, std::string(static_cast<std::size_t>(count), static_cast<char>(ch)),
                 attribute);
}

}  // namespace blax
