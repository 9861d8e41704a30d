#include "platform/window/key_map.h"

#include "platform/cp437.h"
#include "platform/scan_codes.h"

namespace blax {
namespace {

struct Place {
  SDL_Scancode key;
  std::uint8_t scan;
};
// The keys whose scan code follows from their place on the keyboard, letters and digits
// aside. The keypad shares the codes of the cursor keys, as on the PC.
// clang-format off
constexpr Place kPlaces[] = {
    {SDL_SCANCODE_ESCAPE, scan::kEsc},        {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},                {SDL_SCANCODE_BACKSPACE, scan::kBackspace},
    {SDL_SCANCODE_TAB, scan::kTab},           {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_RIGHTBRACKET, 27},          {SDL_SCANCODE_RETURN, scan::kEnter},
    {SDL_SCANCODE_KP_ENTER, scan::kEnter},    {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},            {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_BACKSLASH, 43},             {SDL_SCANCODE_NONUSHASH, 43},
    {SDL_SCANCODE_COMMA, 51},                 {SDL_SCANCODE_PERIOD, 52},
    {SDL_SCANCODE_SLASH, 53},                 {SDL_SCANCODE_KP_DIVIDE, 53},
    {SDL_SCANCODE_KP_MULTIPLY, 55},           {SDL_SCANCODE_SPACE, scan::kSpace},
    {SDL_SCANCODE_NONUSBACKSLASH, 86},        {SDL_SCANCODE_F11, scan::kF11},
    {SDL_SCANCODE_F12, scan::kF12},
    {SDL_SCANCODE_HOME, scan::kHome},         {SDL_SCANCODE_KP_7, scan::kHome},
    {SDL_SCANCODE_UP, scan::kUp},             {SDL_SCANCODE_KP_8, scan::kUp},
    {SDL_SCANCODE_PAGEUP, scan::kPgUp},       {SDL_SCANCODE_KP_9, scan::kPgUp},
    {SDL_SCANCODE_KP_MINUS, 74},
    {SDL_SCANCODE_LEFT, scan::kLeft},         {SDL_SCANCODE_KP_4, scan::kLeft},
    {SDL_SCANCODE_KP_5, 76},
    {SDL_SCANCODE_RIGHT, scan::kRight},       {SDL_SCANCODE_KP_6, scan::kRight},
    {SDL_SCANCODE_KP_PLUS, 78},
    {SDL_SCANCODE_END, scan::kEnd},           {SDL_SCANCODE_KP_1, scan::kEnd},
    {SDL_SCANCODE_DOWN, scan::kDown},         {SDL_SCANCODE_KP_2, scan::kDown},
    {SDL_SCANCODE_PAGEDOWN, scan::kPgDn},     {SDL_SCANCODE_KP_3, scan::kPgDn},
    {SDL_SCANCODE_INSERT, scan::kIns},        {SDL_SCANCODE_KP_0, scan::kIns},
    {SDL_SCANCODE_DELETE, scan::kDel},        {SDL_SCANCODE_KP_PERIOD, scan::kDel},
};
// clang-format on

// The PC scan code of a key by its place on the keyboard (0 for keys the PC had not).
std::uint8_t placeScanCode(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
    return keyForChar(static_cast<std::uint8_t>('a' + (s - SDL_SCANCODE_A))).scan;
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0)
    return static_cast<std::uint8_t>(2 + (s - SDL_SCANCODE_1));
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10)
    return static_cast<std::uint8_t>(scan::kF1 + (s - SDL_SCANCODE_F1));
  for (const Place& p : kPlaces)
    if (p.key == s) return p.scan;
  return 0;
}

bool isKeypadFigure(SDL_Scancode s) {
  return (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_0) || s == SDL_SCANCODE_KP_PERIOD;
}

// Keys that type text without Ctrl or Alt (the keypad's figures only with Num Lock on).
bool typesText(const SDL_Keysym& key) {
  const SDL_Scancode s = key.scancode;
  if (isKeypadFigure(s)) return (key.mod & KMOD_NUM) != 0;
  if (s == SDL_SCANCODE_KP_DIVIDE || s == SDL_SCANCODE_KP_MULTIPLY || s == SDL_SCANCODE_KP_MINUS ||
      s == SDL_SCANCODE_KP_PLUS)
    return true;
  return key.sym >= 32 && key.sym != SDLK_DELETE && key.sym < 0x110000 &&
         (key.sym & SDLK_SCANCODE_MASK) == 0;
}

// The character a text key types when no text event says otherwise.
std::uint8_t plainCharacter(const SDL_Keysym& key) {
  switch (key.scancode) {
    case SDL_SCANCODE_KP_DIVIDE:
      return '/';
    case SDL_SCANCODE_KP_MULTIPLY:
      return '*';
    case SDL_SCANCODE_KP_MINUS:
      return '-';
    case SDL_SCANCODE_KP_PLUS:
      return '+';
    default:
      break;
  }
  if (isKeypadFigure(key.scancode)) {
    if (key.scancode == SDL_SCANCODE_KP_PERIOD) return '.';
    return key.scancode == SDL_SCANCODE_KP_0
               ? '0'
               : static_cast<std::uint8_t>('1' + (key.scancode - SDL_SCANCODE_KP_1));
  }
  if (key.sym < 32 || key.sym > 126) return 0;
  auto ch = static_cast<std::uint8_t>(key.sym);
  const bool upper = ((key.mod & KMOD_SHIFT) != 0) != ((key.mod & KMOD_CAPS) != 0);
  if (upper && ch >= 'a' && ch <= 'z') ch = static_cast<std::uint8_t>(ch - 'a' + 'A');
  return ch;
}

// F1..F10 are 59..68, with Shift 84.., Ctrl 94.., Alt 104..; F11 and F12 133/134, with Shift
// 135/136, Ctrl 137/138, Alt 139/140.
std::uint8_t functionKeyScan(std::uint8_t scan, bool shift, bool ctrl, bool alt) {
  const int group = alt ? 3 : ctrl ? 2 : shift ? 1 : 0;
  if (scan >= scan::kF1 && scan <= scan::kF10) {
    static constexpr int kBase[4] = {59, 84, 94, 104};
    return static_cast<std::uint8_t>(kBase[group] + scan - scan::kF1);
  }
  return static_cast<std::uint8_t>(scan + 2 * group);  // F11, F12
}

}  // namespace

void KeyTranslator::flush(std::vector<KeyStroke>& out) {
  if (pending_) out.push_back(*pending_);
  pending_.reset();
}

void KeyTranslator::keyDown(const SDL_Keysym& key, std::vector<KeyStroke>& out) {
  flush(out);
  swallowText_ = false;
  const bool shift = (key.mod & KMOD_SHIFT) != 0;
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  // Right Alt is AltGr on most layouts: what it types comes as text.
  const bool alt = (key.mod & KMOD_LALT) != 0;
  const bool altGr = (key.mod & (KMOD_RALT | KMOD_MODE)) != 0;

  const bool letter = key.sym >= SDLK_a && key.sym <= SDLK_z;
  const std::uint8_t scan =
      letter ? keyForChar(static_cast<std::uint8_t>(key.sym)).scan : placeScanCode(key.scancode);
  if (scan == 0) return;  // a modifier, a lock key, or a key the PC had not

  if (key.scancode == SDL_SCANCODE_INSERT ||
      (key.scancode == SDL_SCANCODE_KP_0 && (key.mod & KMOD_NUM) == 0))
    insert_ = !insert_;

  if ((scan >= scan::kF1 && scan <= scan::kF10) || scan == scan::kF11 || scan == scan::kF12) {
    out.push_back({functionKeyScan(scan, shift, ctrl, alt || altGr), 0});
    return;
  }
  switch (key.scancode) {
    case SDL_SCANCODE_ESCAPE:
      out.push_back({scan, static_cast<std::uint8_t>(alt ? 0 : 27)});
      return;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      out.push_back({scan, static_cast<std::uint8_t>(alt ? 0 : ctrl ? 10 : 13)});
      return;
    case SDL_SCANCODE_BACKSPACE:
      out.push_back({scan, static_cast<std::uint8_t>(alt ? 0 : ctrl ? 127 : 8)});
      return;
    case SDL_SCANCODE_TAB:
      out.push_back({scan, static_cast<std::uint8_t>(shift || ctrl || alt ? 0 : 9)});
      return;
    default:
      break;
  }
  if (alt) {
    swallowText_ = true;
    int code = scan;
    if (scan >= 2 && scan <= 5)  // as on the terminal: Alt+1..Alt+4 stand for F1..F4
      code = scan::kF1 + scan - 2;
    else if (scan == 11)  // and Alt+0 for F10
      code = scan::kF10;
    else if (scan >= 6 && scan <= 13)  // the rest of the digit row under Alt: 124..131
      code = scan + 118;
    out.push_back({static_cast<std::uint8_t>(code), 0});
    return;
  }
  if (ctrl && !altGr) {
    swallowText_ = true;
    out.push_back({scan, static_cast<std::uint8_t>(letter ? key.sym - SDLK_a + 1 : 0)});
    return;
  }
  if (typesText(key)) {
    pending_ = KeyStroke{scan, plainCharacter(key)};
    return;
  }
  out.push_back({scan, 0});  // cursor and editing keys
}

void KeyTranslator::keyUp(const SDL_Keysym&, std::vector<KeyStroke>& out) {
  flush(out);
  swallowText_ = false;
}

void KeyTranslator::textInput(std::string_view utf8, std::vector<KeyStroke>& out) {
  if (swallowText_) {
    swallowText_ = false;
    return;
  }
  // Each code point is a character; the first takes the waiting key's scan code.
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t cp = length == 1   ? lead
                  : length == 2 ? lead & 0x1F
                  : length == 3 ? lead & 0x0F
                                : lead & 0x07;
    for (int k = 1; k < length && i + k < utf8.size(); ++k)
      cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += static_cast<std::size_t>(length);
    const auto ch = unicodeToCp437(cp);
    if (!ch || *ch < 32) continue;  // nothing the PC could type
    if (pending_) {
      pending_->ch = *ch;
      flush(out);
    } else {
      out.push_back(*ch < 128 ? keyForChar(*ch) : KeyStroke{0, *ch});
    }
  }
}

std::uint8_t KeyTranslator::shiftState(std::uint16_t mod) const {
  std::uint8_t state = 0;
  if (mod & KMOD_RSHIFT) state |= shift::kRightShift;
  if (mod & KMOD_LSHIFT) state |= shift::kLeftShift;
  if (mod & KMOD_CTRL) state |= shift::kCtrl;
  if (mod & KMOD_ALT) state |= shift::kAlt;
  if (mod & KMOD_SCROLL) state |= shift::kScrollLock;
  if (mod & KMOD_NUM) state |= shift::kNumLock;
  if (mod & KMOD_CAPS) state |= shift::kCapsLock;
  if (insert_) state |= shift::kInsert;
  return state;
}

}  // namespace blax
