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

// The area a window opens on: the primary monitor (the first one when none
// is primary), or the screen when no monitor of a size is listed.
ScreenArea openingArea(const ScreenArea& screen, const std::vector<ScreenArea>& monitors);

// The monitor a window at `position` of `width` x `height` pixels is on: the
// one holding its centre; else openingArea().
ScreenArea monitorOf(const ScreenArea& screen, const std::vector<ScreenArea>& monitors,
                     WindowPosition position, int width, int height);

// Where a window of `width` x `height` pixels opens: centred on
// openingArea(). On an area smaller than the window, in that direction its
// top-left corner is the area's.
WindowPosition windowPosition(const ScreenArea& screen, const std::vector<ScreenArea>& monitors,
                              int width, int height);

// The resource ids the X server gives one client's connection: every window
// that client makes has an id with `base` outside the bits of `mask`. A mask
// of 0 stands for a client not known.
struct ClientIds {
  unsigned long base = 0;
  unsigned long mask = 0;
};

// A window made on the root of the screen, as the X server announces it.
struct CreatedWindow {
  unsigned long id = 0;
  int width = 0;
  int height = 0;
  bool override_redirect = false;
};

// Whether `window` is the one the window library makes at `width` x `height`
// on its connection `maker`: windows of every other client, of another size
// or placed by their maker alone (override-redirect) are left where they are,
// and so is every window while the maker is not known.
bool isLibraryWindow(const CreatedWindow& window, const ClientIds& maker, int width, int height);

}  // namespace qw
