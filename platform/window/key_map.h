#pragma once
// SDL's keyboard events as the PC's keystrokes: the scan code the BIOS reported for the key
// and the character it typed.
//
// Letter keys take their scan code from the letter the layout puts on them, so that Y, N and
// the command letters are the keys labelled so; every other key takes it from its place on
// the keyboard, as the PC did (the digit row stays 2..11 on any layout). The character of a
// key that types text comes from SDL's text event that follows its key event, so Shift,
// Caps Lock and AltGr act as the layout has them; keys that type nothing, and keys held with
// Ctrl or Alt, give the BIOS's own codes.

#include <SDL2/SDL.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace blax {

class KeyTranslator {
 public:
  // Each appends the keystrokes that are complete now. A key that types text waits for its
  // text event (or for the next key event, should none come).
  void keyDown(const SDL_Keysym& key, std::vector<KeyStroke>& out);
  void keyUp(const SDL_Keysym& key, std::vector<KeyStroke>& out);
  void textInput(std::string_view utf8, std::vector<KeyStroke>& out);
  // A keystroke still waiting for its text, handed over as it stands.
  void flush(std::vector<KeyStroke>& out);

  // The BIOS shift-state byte for SDL's modifier state, with the insert mode that Ins toggles.
  std::uint8_t shiftState(std::uint16_t mod) const;

 private:
  std::optional<KeyStroke> pending_;  // scan code known, character from the text event
  bool swallowText_ = false;          // the key was given with Ctrl or Alt: its text is not typed
  bool insert_ = false;
};

}  // namespace blax
