/*
 * Turns characters, texts and key names into pairs of scan code and character code, and such pairs
 * back into readable names. One table built at compile time covers the printable characters, a
 * second one the named keys. namedKey splits off a modifier, resolves the rest through plainKey,
 * then rewrites the scan code or character code as that modifier requires. The functions share
 * only these constant tables, so they can be called in any order.
 */
#include "platform/scan_codes.h"

#include <array>
#include <cctype>
#include <charconv>

namespace blax {
namespace {

// Scan codes of the US layout for the printable characters 32..126.
constexpr std::array<std::uint8_t, 95> kPrintable = [] {
  std::array<std::uint8_t, 95> t{};
  // Both characters of a pair share one scan code; only the character code tells them apart. The
  // pairs fill all 95 entries: 'A' (index 65 - 32 = 33) and 'a' (index 97 - 32 = 65) both hold 30.
  auto set = [&t](std::string_view chars, std::uint8_t scan) {
    for (char c : chars) t[static_cast<unsigned char>(c) - 32] = scan;
  };
  set(" ", 57);
  set("1!", 2), set("2@", 3), set("3#", 4), set("4$", 5), set("5%", 6), set("6^", 7);
  set("7&", 8), set("8*", 9), set("9(", 10), set("0)", 11), set("-_", 12), set("=+", 13);
  set("qQ", 16), set("wW", 17), set("eE", 18), set("rR", 19), set("tT", 20), set("yY", 21);
  set("uU", 22), set("iI", 23), set("oO", 24), set("pP", 25), set("[{", 26), set("]}", 27);
  set("aA", 30), set("sS", 31), set("dD", 32), set("fF", 33), set("gG", 34), set("hH", 35);
  set("jJ", 36), set("kK", 37), set("lL", 38), set(";:", 39), set("'\"", 40), set("`~", 41);
  set("\\|", 43), set("zZ", 44), set("xX", 45), set("cC", 46), set("vV", 47), set("bB", 48);
  set("nN", 49), set("mM", 50), set(",<", 51), set(".>", 52), set("/?", 53);
  return t;
}();

struct Named {
  std::string_view name;
  KeyStroke key;
};
constexpr Named kNamed[] = {
    {"Esc", {scan::kEsc, 27}},
    {"Enter", {scan::kEnter, 13}},
    {"Backspace", {scan::kBackspace, 8}},
    {"Tab", {scan::kTab, 9}},
    {"Space", {scan::kSpace, ' '}},
    {"Del", {scan::kDel, 0}},
    {"Ins", {scan::kIns, 0}},
    {"Home", {scan::kHome, 0}},
    {"End", {scan::kEnd, 0}},
    {"PgUp", {scan::kPgUp, 0}},
    {"PgDn", {scan::kPgDn, 0}},
    {"Up", {scan::kUp, 0}},
    {"Down", {scan::kDown, 0}},
    {"Left", {scan::kLeft, 0}},
    {"Right", {scan::kRight, 0}},
    {"F11", {scan::kF11, 0}},
    {"F12", {scan::kF12, 0}},
};

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// F1..F10 → 1..10, else 0.
int functionKeyNumber(std::string_view name) {
  if (name.size() < 2 || (name[0] != 'F' && name[0] != 'f')) return 0;
  int n = 0;
  auto [p, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
  // F11 and F12 give 0 here and are found in kNamed instead; trailing characters, as in "F1x",
  // also give 0.
  if (ec != std::errc() || p != name.data() + name.size() || n < 1 || n > 10) return 0;
  return n;
}

std::optional<KeyStroke> plainKey(std::string_view name) {
  if (name.size() == 1) {
    KeyStroke k = keyForChar(static_cast<std::uint8_t>(name[0]));
    // Scan code 0 marks a character outside 32..126, which has no key to name.
    if (k.scan == 0) return std::nullopt;
    return k;
  }
  if (int f = functionKeyNumber(name)) return KeyStroke{static_cast<std::uint8_t>(58 + f), 0};
  for (const Named& n : kNamed)
    if (equalsNoCase(n.name, name)) return n.key;
  return std::nullopt;
}

}  // namespace

KeyStroke keyForChar(std::uint8_t ch) {
  if (ch >= 32 && ch <= 126) return {kPrintable[ch - 32], ch};
  return {0, ch};
}

std::vector<KeyStroke> keysForText(std::string_view text) {
  std::vector<KeyStroke> keys;
  keys.reserve(text.size());
  // One keystroke per byte: a byte no key types stays in the list with scan code 0.
  for (char c : text) keys.push_back(keyForChar(static_cast<std::uint8_t>(c)));
  return keys;
}

std::optional<KeyStroke> namedKey(std::string_view name) {
  const auto plus = name.find('+');
  // A plus sign at either end does not split the name, so "+" names its own key. In "Ctrl++" the
  // first one splits and the second is the key.
  if (plus == std::string_view::npos || plus == 0 || plus + 1 == name.size()) return plainKey(name);
  const std::string_view modifier = name.substr(0, plus);
  const std::string_view rest = name.substr(plus + 1);
  const auto base = plainKey(rest);
  if (!base) return std::nullopt;
  const int f = functionKeyNumber(rest);
  const bool letter = rest.size() == 1 && std::isalpha(static_cast<unsigned char>(rest[0]));
  if (equalsNoCase(modifier, "Shift")) {
    if (f) return KeyStroke{static_cast<std::uint8_t>(83 + f), 0};
    // Character code 0 sets this apart from plain Tab, which carries 9.
    if (base->scan == scan::kTab) return KeyStroke{scan::kTab, 0};
    if (letter) return KeyStroke{base->scan, static_cast<std::uint8_t>(std::toupper(rest[0]))};
    return base;
  }
  if (equalsNoCase(modifier, "Ctrl")) {
    if (f) return KeyStroke{static_cast<std::uint8_t>(93 + f), 0};
    // Letters of either case become control codes 1..26: Ctrl+c gives 67 - 65 + 1 = 3.
    if (letter)
      return KeyStroke{base->scan, static_cast<std::uint8_t>(std::toupper(rest[0]) - 'A' + 1)};
    return KeyStroke{base->scan, 0};
  }
  if (equalsNoCase(modifier, "Alt")) {
    if (f) return KeyStroke{static_cast<std::uint8_t>(103 + f), 0};
    // The digit row under Alt reports its own scan codes (120..131).
    if (base->scan >= 2 && base->scan <= 13)
      return KeyStroke{static_cast<std::uint8_t>(base->scan + 118), 0};
    return KeyStroke{base->scan, 0};
  }
  // An unknown modifier makes the whole name unknown, even when the key after it is valid.
  return std::nullopt;
}

// Names are appended piece by piece: g++ 12 at -O3 reports a false -Wrestrict overlap for
// "literal" + std::string (GCC bug 105329).
std::string keyName(KeyStroke k) {
  // Only the unmodified function keys fall in this range: Shift+F1 has scan code 84 and ends up as
  // "scan 84 char 0".
  if (k.scan >= scan::kF1 && k.scan <= scan::kF10) {
    std::string name = "F";
    name += std::to_string(k.scan - 58);
    return name;
  }
  for (const Named& n : kNamed)
    if (n.key == k) return std::string(n.name);
  // The scan code is left out here, so 'a' typed by its key and 'a' with scan code 0 read the
  // same.
  if (k.ch >= 33 && k.ch <= 126) return std::string("'") + static_cast<char>(k.ch) + "'";
  std::string name = "scan ";
  name += std::to_string(k.scan);
  name += " char ";
  name += std::to_string(k.ch);
  return name;
}

}  // namespace blax
