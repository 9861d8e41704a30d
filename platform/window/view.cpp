/*
 * Does the integer arithmetic for placing and scaling the picture. The roundings of nearestMap and
 * firstShowing must match, or partial redraws would miss pixels.
 */
#include "platform/window/view.h"

#include <algorithm>

namespace blax::window {

ViewRect viewRect(int windowWidth, int windowHeight, int sourceWidth) {
  if (windowWidth <= 0 || windowHeight <= 0 || sourceWidth <= 0) return {};
  const int fitWidth = std::min(windowWidth, windowHeight * 4 / 3);
  // A 1000 x 700 window fits 933 columns, so a 720-wide source is shown at 720 x 540, placed at
  // (140, 80).
  const int whole = fitWidth / sourceWidth;
  const int width = whole >= 1 ? whole * sourceWidth : fitWidth;
  const int height = width * 3 / 4;
  if (width <= 0 || height <= 0) return {};
  return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

std::vector<int> nearestMap(int shown, int source) {
  std::vector<int> map(static_cast<std::size_t>(std::max(shown, 0)));
  for (int i = 0; i < shown; ++i)
    map[static_cast<std::size_t>(i)] = static_cast<int>(static_cast<long long>(i) * source / shown);
  return map;
}

int firstShowing(int s, int shown, int source) {
  if (source <= 0) return 0;
  // Rounds up: with 1440 pixels for 720, source pixel 1 starts at 2.
  return static_cast<int>((static_cast<long long>(s) * shown + source - 1) / source);
}

WindowSize defaultWindowSize(int usableWidth, int usableHeight) {
  const int multiple =
      std::max(1, std::min(usableWidth * 9 / 10 / 720, usableHeight * 9 / 10 / 540));
  return {720 * multiple, 540 * multiple};
}

}  // namespace blax::window
