#pragma once
// How a desktop knows the window: its class ("blax", the desktop entry's StartupWMClass),
// which ties it to the menu entry in a dock, and its icon (_NET_WM_ICON on X11).

#include <SDL2/SDL.h>

namespace blax::window {

// The class name every window of the game takes, from BLAX31 and blaxinit alike.
inline constexpr const char* kWindowClass = "blax";

// Before SDL_Init: names the window class on X11 and the application on Wayland, unless
// the environment already names one.
void nameWindowClass();

// Gives the window the game's icon; a build without the icon's pixels leaves SDL's.
void setWindowIcon(SDL_Window* window);

}  // namespace blax::window
