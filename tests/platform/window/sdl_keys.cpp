/*
 * Turns a keystroke of the PC's keyboard into the SDL events that a US keyboard would send for it.
 * sdlKeyFor finds the key, sdlEvents builds its press, text and release, and pushKey queues them.
 * The lookup goes from the special to the general and its order matters: named keys, function
 * keys, letters, Ctrl and Alt with a letter, and last the other printable characters, which are
 * matched by character alone.
 */
#include "tests/platform/window/sdl_keys.h"

#include <cstring>
#include <utility>

#include "platform/scan_codes.h"

namespace blax::testing {
namespace {

// One key of the digit, sign and space part of the keyboard, with its character without and with
// Shift. Letters are not listed, since sdlKeyFor computes them.
struct UsKey {
  SDL_Scancode scancode;
  char plain, shifted;
};
constexpr UsKey kUsKeys[] = {
    {SDL_SCANCODE_1, '1', '!'},           {SDL_SCANCODE_2, '2', '@'},
    {SDL_SCANCODE_3, '3', '#'},           {SDL_SCANCODE_4, '4', '$'},
    {SDL_SCANCODE_5, '5', '%'},           {SDL_SCANCODE_6, '6', '^'},
    {SDL_SCANCODE_7, '7', '&'},           {SDL_SCANCODE_8, '8', '*'},
    {SDL_SCANCODE_9, '9', '('},           {SDL_SCANCODE_0, '0', ')'},
    {SDL_SCANCODE_MINUS, '-', '_'},       {SDL_SCANCODE_EQUALS, '=', '+'},
    {SDL_SCANCODE_LEFTBRACKET, '[', '{'}, {SDL_SCANCODE_RIGHTBRACKET, ']', '}'},
    {SDL_SCANCODE_SEMICOLON, ';', ':'},   {SDL_SCANCODE_APOSTROPHE, '\'', '"'},
    {SDL_SCANCODE_GRAVE, '`', '~'},       {SDL_SCANCODE_BACKSLASH, '\\', '|'},
    {SDL_SCANCODE_COMMA, ',', '<'},       {SDL_SCANCODE_PERIOD, '.', '>'},
    {SDL_SCANCODE_SLASH, '/', '?'},       {SDL_SCANCODE_SPACE, ' ', ' '},
};

// A key matched by its whole keystroke. The scan code has to count: Enter, Backspace and Tab carry
// 13, 8 and 9, the same characters as Ctrl+M, Ctrl+H and Ctrl+I, and the arrows all carry 0.
struct Named {
  KeyStroke key;
  SDL_Scancode scancode;
  SDL_Keycode sym;
};
constexpr Named kNamed[] = {
    {{scan::kEsc, 27}, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE},
    {{scan::kEnter, 13}, SDL_SCANCODE_RETURN, SDLK_RETURN},
    {{scan::kBackspace, 8}, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE},
    {{scan::kTab, 9}, SDL_SCANCODE_TAB, SDLK_TAB},
    {{scan::kHome, 0}, SDL_SCANCODE_HOME, SDLK_HOME},
    {{scan::kUp, 0}, SDL_SCANCODE_UP, SDLK_UP},
    {{scan::kPgUp, 0}, SDL_SCANCODE_PAGEUP, SDLK_PAGEUP},
    {{scan::kLeft, 0}, SDL_SCANCODE_LEFT, SDLK_LEFT},
    {{scan::kRight, 0}, SDL_SCANCODE_RIGHT, SDLK_RIGHT},
    {{scan::kEnd, 0}, SDL_SCANCODE_END, SDLK_END},
    {{scan::kDown, 0}, SDL_SCANCODE_DOWN, SDLK_DOWN},
    {{scan::kPgDn, 0}, SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN},
    {{scan::kIns, 0}, SDL_SCANCODE_INSERT, SDLK_INSERT},
    {{scan::kDel, 0}, SDL_SCANCODE_DELETE, SDLK_DELETE},
    {{scan::kF11, 0}, SDL_SCANCODE_F11, SDLK_F11},
    {{scan::kF12, 0}, SDL_SCANCODE_F12, SDLK_F12},
};

}  // namespace

std::optional<SdlKey> sdlKeyFor(KeyStroke k) {
  for (const Named& n : kNamed)
    if (n.key == k) return SdlKey{n.scancode, n.sym, KMOD_NONE, ""};
  // SDL numbers F1 to F10 without gaps in both of its sets, so the distance from F1 carries over:
  // kF1 + 2 gives F3.
  if (k.ch == 0 && k.scan >= scan::kF1 && k.scan <= scan::kF10)
    return SdlKey{static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (k.scan - scan::kF1)),
                  static_cast<SDL_Keycode>(SDLK_F1 + (k.scan - scan::kF1)), KMOD_NONE, ""};
  // Takes a lower-case letter only. SDL's letter scancodes run in alphabetical order and its
  // letter symbols are the lower-case characters, so 'c' gives SDL_SCANCODE_A + 2 and 99.
  const auto letter = [](char c) {
    return std::pair{static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a')),
                     static_cast<SDL_Keycode>(c)};
  };
  if (k.ch >= 'a' && k.ch <= 'z') {
    auto [s, sym] = letter(static_cast<char>(k.ch));
    return SdlKey{s, sym, KMOD_NONE, std::string(1, static_cast<char>(k.ch))};
  }
  // The symbol stays the lower-case letter, as SDL reports it; the capital shows only in the
  // modifier and the text.
  if (k.ch >= 'A' && k.ch <= 'Z') {
    auto [s, sym] = letter(static_cast<char>(k.ch - 'A' + 'a'));
    return SdlKey{s, sym, KMOD_LSHIFT, std::string(1, static_cast<char>(k.ch))};
  }
  // Ctrl with a letter gives 1 to 26, so 3 with the scan code of C is Ctrl+C. The scan code must
  // agree, or the character came from some other key. Such a key types no text.
  if (k.ch >= 1 && k.ch <= 26 &&
      k.scan == keyForChar(static_cast<std::uint8_t>('a' + k.ch - 1)).scan) {
    auto [s, sym] = letter(static_cast<char>('a' + k.ch - 1));
    return SdlKey{s, sym, KMOD_LCTRL, ""};
  }
  // Alt with a letter has no character, so the letter is found by trying the scan codes of all 26.
  // Function and arrow keys also have character 0 but have returned by now.
  if (k.ch == 0) {
    for (char c = 'a'; c <= 'z'; ++c)
      if (keyForChar(static_cast<std::uint8_t>(c)).scan == k.scan) {
        auto [s, sym] = letter(c);
        return SdlKey{s, sym, KMOD_LALT, ""};
      }
  }
  // The plain character is tried first, so a space, which is the same in both columns, comes
  // without Shift.
  for (const UsKey& u : kUsKeys) {
    if (k.ch == static_cast<std::uint8_t>(u.plain))
      return SdlKey{u.scancode, static_cast<SDL_Keycode>(u.plain), KMOD_NONE,
                    std::string(1, u.plain)};
    // '!' gives the key 1 with symbol '1', left Shift and the text "!".
    if (k.ch == static_cast<std::uint8_t>(u.shifted))
      return SdlKey{u.scancode, static_cast<SDL_Keycode>(u.plain), KMOD_LSHIFT,
                    std::string(1, u.shifted)};
  }
  // Characters outside the tables end here, for example the line-drawing character 0xC4.
  return std::nullopt;
}

std::vector<SDL_Event> sdlEvents(const SdlKey& key, Uint32 windowId) {
  std::vector<SDL_Event> events;
  // Clearing the whole event also sets its repeat count to 0, so it reads as a fresh press.
  SDL_Event down{};
  down.type = SDL_KEYDOWN;
  down.key.windowID = windowId;
  down.key.state = SDL_PRESSED;
  down.key.keysym.scancode = key.scancode;
  down.key.keysym.sym = key.sym;
  // The modifier travels in the key event alone: no press of Shift, Ctrl or Alt is made, and
  // pushing the event does not change what SDL_GetModState returns.
  down.key.keysym.mod = key.mod;
  events.push_back(down);
  if (!key.text.empty()) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = windowId;
    // One byte less than the field is copied, and the event was cleared, so the text always ends
    // in a zero.
    std::strncpy(text.text.text, key.text.c_str(), sizeof text.text.text - 1);
    events.push_back(text);
  }
  // Copying the press keeps window, key and modifier the same in the release.
  SDL_Event up = down;
  up.type = SDL_KEYUP;
  up.key.state = SDL_RELEASED;
  events.push_back(up);
  return events;
}

// SDL copies each event into its queue, so the loop's own copy may go at once. The events wait
// there until the window reads them.
void pushKey(const SdlKey& key, Uint32 windowId) {
  for (SDL_Event e : sdlEvents(key, windowId)) SDL_PushEvent(&e);
}

}  // namespace blax::testing
