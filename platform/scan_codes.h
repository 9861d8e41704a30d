#pragma once
// PC keyboard scan codes (as the BIOS keyboard service reports them) and the US layout's
// keys, shared by the back ends that turn their input into keystrokes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace blax {

namespace scan {
inline constexpr std::uint8_t kEsc = 1;
inline constexpr std::uint8_t kBackspace = 14;
inline constexpr std::uint8_t kTab = 15;
inline constexpr std::uint8_t kQ = 16, kW = 17, kE = 18, kR = 19, kT = 20, kY = 21, kU = 22,
                              kI = 23, kO = 24, kP = 25;
inline constexpr std::uint8_t kEnter = 28;
inline constexpr std::uint8_t kA = 30, kS = 31, kD = 32, kF = 33, kG = 34, kH = 35, kJ = 36,
                              kK = 37, kL = 38;
inline constexpr std::uint8_t kZ = 44, kX = 45, kC = 46, kV = 47, kB = 48, kN = 49, kM = 50;
inline constexpr std::uint8_t kSpace = 57;
inline constexpr std::uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65,
                              kF8 = 66, kF9 = 67, kF10 = 68;
inline constexpr std::uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                              kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
inline constexpr std::uint8_t kF11 = 133, kF12 = 134;
}  // namespace scan

// The keystroke a US keyboard gives for a printable character (letters, digits,
// punctuation, Space), with the character code as typed. Characters that no key types
// (bytes 128..255, control codes) give scan code 0, as Alt+keypad entry does.
KeyStroke keyForChar(std::uint8_t ch);
// The keystrokes that type a text.
std::vector<KeyStroke> keysForText(std::string_view text);
// A named key: "Esc", "Enter", "Backspace", "Tab", "Space", "Del", "Ins", "Home", "End",
// "PgUp", "PgDn", "Up", "Down", "Left", "Right", "F1".."F12"; with a modifier "Ctrl+A",
// "Alt+X", "Shift+Tab", "Alt+F1". A single character names its own key ("a", "I", ".").
// Names are case-sensitive only for single characters. nullopt if unknown.
std::optional<KeyStroke> namedKey(std::string_view name);
// Human-readable name of a keystroke, for test messages ("F1", "'a'", "scan 72").
std::string keyName(KeyStroke k);

}  // namespace blax
