/*
 * Whole-number arithmetic that fits the cell grid into a window: cellScale() feeds gridLayout(),
 * whose result pointerCells() uses to turn pixels back into cells.
 */
#include "WindowLayout.h"

#include <algorithm>
#include <cmath>

namespace qw {

int cellScale(int width, int height) {
  return std::max(SCALE_MIN, std::min(width / GRID_COLUMNS, height / (2 * GRID_ROWS)));
}

GridLayout gridLayout(int width, int height) {
  const int w = cellScale(width, height);
  // Plain division rounds toward zero, so negative margins take their own branch: -3 gives -(4 /
  // 2) = -2, not -1.
  const auto half_down = [](int n) { return n >= 0 ? n / 2 : -((1 - n) / 2); };
  return GridLayout{w, half_down(width - GRID_COLUMNS * w), half_down(height - 2 * GRID_ROWS * w)};
}

int openingScale(const ScreenArea& monitor) {
  // k x 1024 <= 0.9 x width, in whole numbers: 10 k x 1024 <= 9 x width.
  const int k = std::min(9 * monitor.width / (10 * LOGICAL_WIDTH),
                         9 * monitor.height / (10 * LOGICAL_HEIGHT));
  // On 3840 x 2160 the width allows 3 and the height 2, so k is 2; a small monitor's 0 becomes 1.
  return std::max(1, k);
}

Vector pointerCells(const GridLayout& layout, float x, float y) {
  const float w = static_cast<float>(layout.scale);
  return Vector((x - static_cast<float>(layout.x)) / w,
                (y - static_cast<float>(layout.y)) / (2 * w));
}

bool togglesFullScreen(Keyboard::Key key, bool alt) {
  return key == Keyboard::F11 || (alt && key == Keyboard::ENTER);
}

}  // namespace qw
