#include "WindowPlacement.h"

#include <algorithm>

namespace qw {

ScreenArea openingArea(const ScreenArea& screen, const std::vector<ScreenArea>& monitors) {
  const ScreenArea* p_area = nullptr;
  for (const ScreenArea& monitor : monitors) {
    if (monitor.width <= 0 || monitor.height <= 0)
      continue;
    if (p_area == nullptr || (monitor.primary && !p_area->primary))
      p_area = &monitor;
  }
  return p_area != nullptr ? *p_area : screen;
}

WindowPosition windowPosition(const ScreenArea& screen, const std::vector<ScreenArea>& monitors,
                              int width, int height) {
  const ScreenArea area = openingArea(screen, monitors);
  return WindowPosition{area.x + std::max(0, (area.width - width) / 2),
                        area.y + std::max(0, (area.height - height) / 2)};
}

bool isLibraryWindow(const CreatedWindow& window, const ClientIds& maker, int width, int height) {
  return maker.mask != 0 && (window.id & ~maker.mask) == maker.base && window.width == width &&
         window.height == height && !window.override_redirect;
}

}  // namespace qw
