#pragma once

#include <vector>

namespace qw {

// A rectangle of the X screen in pixels: the whole screen or one monitor.
struct ScreenArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool primary = false;
};

// A window's top-left corner on the screen, in pixels.
struct WindowPosition {
  int x = 0;
  int y = 0;
  bool operator==(const WindowPosition& other) const { return x == other.x && y == other.y; }
};

// Where a window of `width` x `height` pixels opens: centred on the primary
// monitor (the first one when none is primary), or on the screen when no
// monitor of a size is listed. On an area smaller than the window, in that
// direction its top-left corner is the area's.
WindowPosition windowPosition(const ScreenArea& screen, const std::vector<ScreenArea>& monitors,
                              int width, int height);

}  // namespace qw
