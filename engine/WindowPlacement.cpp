/*
 * Works out which monitor a window belongs to and where it goes, from rectangles the caller passes
 * in. openingArea() makes the basic choice, which windowPosition() centres on and monitorOf()
 * falls back to. isLibraryWindow() stands apart, matching a new window against its maker's ids.
 */
#include "WindowPlacement.h"

#include <algorithm>

namespace qw {

ScreenArea openingArea(const ScreenArea& screen, const std::vector<ScreenArea>& monitors) {
  const ScreenArea* p_area = nullptr;
  for (const ScreenArea& monitor : monitors) {
    if (monitor.width <= 0 || monitor.height <= 0)
      continue;
    // The first usable monitor holds until a primary one turns up; a second primary does not
    // displace the first.
    if (p_area == nullptr || (monitor.primary && !p_area->primary))
      p_area = &monitor;
  }
  return p_area != nullptr ? *p_area : screen;
}

ScreenArea monitorOf(const ScreenArea& screen, const std::vector<ScreenArea>& monitors,
                     WindowPosition position, int width, int height) {
  const int cx = position.x + width / 2;
  const int cy = position.y + height / 2;
  // Right and bottom edges are excluded: with monitors starting at x 0 and 1920, a centre at 1920
  // is on the second.
  for (const ScreenArea& monitor : monitors)
    if (monitor.width > 0 && monitor.height > 0 && cx >= monitor.x &&
        cx < monitor.x + monitor.width && cy >= monitor.y && cy < monitor.y + monitor.height)
      return monitor;
  return openingArea(screen, monitors);
}

WindowPosition windowPosition(const ScreenArea& screen, const std::vector<ScreenArea>& monitors,
                              int width, int height) {
  const ScreenArea area = openingArea(screen, monitors);
  return WindowPosition{area.x + std::max(0, (area.width - width) / 2),
                        area.y + std::max(0, (area.height - height) / 2)};
}

bool isLibraryWindow(const CreatedWindow& window, const ClientIds& maker, int width, int height) {
  // With base 0x400000 and mask 0x1fffff, id 0x400003 clears to 0x400000 and matches.
  return maker.mask != 0 && (window.id & ~maker.mask) == maker.base && window.width == width &&
         window.height == height && !window.override_redirect;
}

}  // namespace qw
