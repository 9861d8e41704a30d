#include "platform/window/window_icon.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#if defined(BLAX_WINDOW_ICON)
#include "platform/window/window_icon_pixels.h"
#endif

namespace blax::window {

void nameWindowClass() {
  // SDL 2 reads the class from these two settings when it makes the window.
  ::setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
  ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0);
}

void setWindowIcon(SDL_Window* window) {
#if defined(BLAX_WINDOW_ICON)
  // SDL reads the pixels while it sets the icon; the surface only borrows them.
  std::vector<std::uint32_t> pixels(std::begin(kWindowIconPixels), std::end(kWindowIconPixels));
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      pixels.data(), kWindowIconSize, kWindowIconSize, 32,
      kWindowIconSize * static_cast<int>(sizeof(std::uint32_t)), SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
#else
  (void)window;
#endif
}

}  // namespace blax::window
