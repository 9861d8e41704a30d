#pragma once
// Keys as SDL delivers them from a US keyboard: the key event with its place and symbol, the
// text event that follows for keys that type, and the release. Tests push these into SDL's
// queue to type into the window as a person would.

#include <SDL2/SDL.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace blax::testing {

struct SdlKey {
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  SDL_Keycode sym = SDLK_UNKNOWN;
  Uint16 mod = KMOD_NONE;
  std::string text;  // what the key types, empty for none
};

// The US key that gives `k` (named keys, printable characters and Shift, Ctrl+letter,
// Alt+letter); nullopt for keystrokes no such key gives.
std::optional<SdlKey> sdlKeyFor(KeyStroke k);
// The events of one press and release, addressed to window `windowId`.
std::vector<SDL_Event> sdlEvents(const SdlKey& key, Uint32 windowId);
// Pushes them into SDL's queue.
void pushKey(const SdlKey& key, Uint32 windowId);

}  // namespace blax::testing
