#pragma once
// The window back end: the PC in a window of its own (SDL2), drawn as a VGA monitor showed
// it. Text mode is 80 x 25 cells of 9 x 16 pixels from the VGA's own character table,
// blinking at the VGA's rate; graphics mode is the 640 x 480 frame buffer as it is. Both are
// shown at 4 : 3 with sharp pixels in a window that can be resized, and Alt+Enter switches
// to full screen and back. Keys become PC scan codes and characters, with the lock keys as
// the keyboard has them; the speaker's tones play through the sound device; closing the
// window asks the program's own quit question.
//
// The window waits for events: it wakes for keys, for the timer's ticks while a handler is
// installed (the clock), and for blinking while something blinks.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/printer.h"

namespace blax {

// No window can be opened: no display, or the window front end is not part of this build.
// The message says which, in a sentence of its own.
class WindowUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The window's pixels, 0xRRGGBB, row by row.
struct WindowPicture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

class WindowPc;

struct WindowOptions {
  std::string title = "BLAX";
  // Serves the printer ports (none attached when null).
  std::unique_ptr<PrinterPorts> printers;
  // The window's size in the display's units; 0 x 0 picks the largest multiple of
  // 720 x 540 that fits the display comfortably.
  int width = 0, height = 0;

  // For tests. The clock and random generator the program sees (the system clock and a
  // generator seeded from it when null).
  Clock* clock = nullptr;
  Random* random = nullptr;
  // No timer ticks and no blinking: what is shown depends on the program alone.
  bool stillTime = false;
  // Called each time the program waits with nothing to read and nothing else to do, after
  // the window has been drawn: a test hands over its next events here (SDL_PushEvent).
  std::function<void(WindowPc&)> onIdle;
};

class WindowPc {
 public:
  virtual ~WindowPc() = default;
  virtual Pc& pc() = 0;
  // Closes the window (idempotent). Called by the destructor.
  virtual void restore() = 0;
  // What the window shows now, read back from its surface.
  virtual WindowPicture picture() = 0;
  // Where the picture sits in the window.
  virtual int viewX() const = 0;
  virtual int viewY() const = 0;
  virtual int viewWidth() const = 0;
  virtual int viewHeight() const = 0;
  // SDL's id of the window, for events addressed to it.
  virtual std::uint32_t windowId() const = 0;
};

// The window, for a program: through the window module, loaded now from the program's own
// installation (platform/window/module_loader.h). Throws WindowUnavailable when there is no
// display (neither X11 nor Wayland) or no window can be opened on it, when the module is
// missing, cannot be loaded or comes from another build, and when the window front end is
// not built in.
std::unique_ptr<WindowPc> openWindow(WindowOptions options);

// The window back end in this process, which must link SDL2: what the module hands out, and
// what the window's own tests open. Throws WindowUnavailable as openWindow does.
std::unique_ptr<WindowPc> openSdlWindow(WindowOptions options);

}  // namespace blax
