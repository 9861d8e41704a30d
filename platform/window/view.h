#pragma once
// Where the picture goes in the window, and which source pixel each window pixel shows.
//
// The picture is shown at 4 : 3, as a monitor showed both the 720 x 400 text mode and the
// 640 x 480 graphics mode, centred on black. Where the window is wide enough, its width is
// a whole multiple of the source's, so every source column is equally wide (graphics then
// scales by whole numbers both ways); otherwise it takes the largest 4 : 3 rectangle that
// fits. Either way each window pixel shows its nearest source pixel, no blending.

#include <vector>

namespace blax::window {

struct ViewRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

// The picture's rectangle in a window of windowWidth x windowHeight pixels for a source
// sourceWidth pixels wide; empty when the window has no area.
ViewRect viewRect(int windowWidth, int windowHeight, int sourceWidth);

// For each of the `shown` window pixels along one axis, the source pixel (0..source-1) it
// shows: floor(i * source / shown).
std::vector<int> nearestMap(int shown, int source);
// The first of the `shown` pixels that shows source pixel `s` or a later one.
int firstShowing(int s, int shown, int source);

// The window size for the display's usable area (in the display's units): the largest
// whole multiple of 720 x 540 that takes at most nine tenths of it, at least 1.
struct WindowSize {
  int width = 0, height = 0;
};
WindowSize defaultWindowSize(int usableWidth, int usableHeight);

}  // namespace blax::window
