/*
 * Maps one ncurses input value, a KEY_* code or a character, to the scan code and character pair
 * of a PC keystroke. Key codes and characters go through separate tables; for input that came with
 * Alt, some values are chosen before the character table is asked and the rest are adjusted after
 * it. Nothing is remembered between calls, so the caller has to recognise the Esc prefix itself
 * and pass it on as the Alt flag.
 */
#include "platform/terminal/key_decoder.h"

#include <curses.h>

#include "platform/cp437.h"
#include "platform/scan_codes.h"

namespace blax {
namespace {

KeyStroke functionKey(int n) {
  // F1..F10 are 59..68, Shift 84..93, Ctrl 94..103, Alt 104..113; F11/F12 and their
  // shifted forms sit at 133..140.
  const int group = (n - 1) / 12;  // terminfo: 0 plain, 1 Shift, 2 Ctrl, 3 Ctrl+Shift, 4 Alt
  // Key 27, for example, is group 2, key 3: Ctrl+F3, with scan 94 + 3 - 1 = 96.
  const int f = (n - 1) % 12 + 1;
  static constexpr int kBase[5] = {59, 84, 94, 94, 104};
  static constexpr int kHigh[5] = {133, 135, 137, 137, 139};
  if (group > 4) return {};
  if (f <= 10) return {static_cast<std::uint8_t>(kBase[group] + f - 1), 0};
  return {static_cast<std::uint8_t>(kHigh[group] + f - 11), 0};
}

std::optional<KeyStroke> keyCode(int code) {
  if (code >= KEY_F(1) && code <= KEY_F(60)) {
    KeyStroke k = functionKey(code - KEY_F0);
    if (k.scan == 0) return std::nullopt;
    return k;
  }
  switch (code) {
    case KEY_UP:
    // ncurses reports Shift+Up and Shift+Down as its scroll keys, KEY_SR and KEY_SF.
    case KEY_SR:
      return KeyStroke{scan::kUp, 0};
    case KEY_DOWN:
    case KEY_SF:
      return KeyStroke{scan::kDown, 0};
    case KEY_LEFT:
    case KEY_SLEFT:
      return KeyStroke{scan::kLeft, 0};
    case KEY_RIGHT:
    case KEY_SRIGHT:
      return KeyStroke{scan::kRight, 0};
    case KEY_HOME:
    case KEY_SHOME:
    case KEY_A1:
      return KeyStroke{scan::kHome, 0};
    case KEY_END:
    case KEY_SEND:
    case KEY_C1:
    case KEY_LL:
      return KeyStroke{scan::kEnd, 0};
    case KEY_PPAGE:
    case KEY_A3:
      return KeyStroke{scan::kPgUp, 0};
    case KEY_NPAGE:
    case KEY_C3:
      return KeyStroke{scan::kPgDn, 0};
    case KEY_B2:
      return KeyStroke{76, 0};
    case KEY_IC:
      return KeyStroke{scan::kIns, 0};
    case KEY_DC:
    case KEY_SDC:
      return KeyStroke{scan::kDel, 0};
    case KEY_BACKSPACE:
      return KeyStroke{scan::kBackspace, 8};
    case KEY_ENTER:
      return KeyStroke{scan::kEnter, 13};
    case KEY_BTAB:
      return KeyStroke{scan::kTab, 0};
    default:
      return std::nullopt;
  }
}

std::optional<KeyStroke> character(int code) {
  // Codes 8, 9, 10 and 13 are also Ctrl+H, I, J and M, so this switch must come before the
  // Ctrl+letter range, which would otherwise claim Backspace, Tab and Enter.
  switch (code) {
    case 27:
      return KeyStroke{scan::kEsc, 27};
    case 10:
    case 13:
      return KeyStroke{scan::kEnter, 13};
    case 8:
    case 127:
      return KeyStroke{scan::kBackspace, 8};
    case 9:
      return KeyStroke{scan::kTab, 9};
    case 28:
      return KeyStroke{43, 28};  // Ctrl+backslash
    case 29:
      return KeyStroke{27, 29};  // Ctrl+]
    case 30:
      return KeyStroke{7, 30};  // Ctrl+^
    case 31:
      return KeyStroke{12, 31};  // Ctrl+_
    default:
      break;
  }
  if (code >= 1 && code <= 26)  // Ctrl+letter
    return KeyStroke{keyForChar(static_cast<std::uint8_t>('a' + code - 1)).scan,
                     static_cast<std::uint8_t>(code)};
  if (code >= 32 && code <= 126) return keyForChar(static_cast<std::uint8_t>(code));
  if (code >= 128) {
    // Such a character carries scan 0 and is known by its code page value alone; one that maps
    // below 128 is dropped.
    if (auto ch = unicodeToCp437(static_cast<char32_t>(code)); ch && *ch >= 128)
      return KeyStroke{0, *ch};
  }
  return std::nullopt;
}

}  // namespace

std::optional<KeyStroke> decodeTerminalKey(bool isKeyCode, int code, bool alt) {
  if (isKeyCode) {
    auto k = keyCode(code);
    // Function keys with Shift or Ctrl already have scans above this range, so Alt leaves them as
    // they are.
    if (k && alt && k->scan >= scan::kF1 && k->scan <= scan::kF10)
      k->scan = static_cast<std::uint8_t>(k->scan + 45);  // Alt+F1.. is 104..
    return k;
  }
  if (!alt) return character(code);
  if (code >= '1' && code <= '4')
    return KeyStroke{static_cast<std::uint8_t>(scan::kF1 + code - '1'), 0};
  if (code == '0') return KeyStroke{scan::kF10, 0};
  if (code >= '5' && code <= '9')  // the digit row under Alt: 120..
    return KeyStroke{
        // The 5 key has scan 6, so Alt+5 gives 124.
        static_cast<std::uint8_t>(118 + keyForChar(static_cast<std::uint8_t>(code)).scan), 0};
  auto k = character(code);
  if (!k) return std::nullopt;
  if (k->scan == scan::kEsc) return k;       // Esc Esc: the second is an Esc of its own
  // Control codes are outside this range and keep their character: Alt+Enter still carries 13.
  if (code >= 32 && code <= 126) k->ch = 0;  // Alt+key gives its scan code alone
  return k;
}

}  // namespace blax
