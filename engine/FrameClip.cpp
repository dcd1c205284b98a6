/*
 * Works out which columns and rows of a frame can show in the window, by bisection over cell
 * positions. setWindow() derives the bounds to keep, and clip() uses them to find the first cell
 * inside and the first one past the far side along each axis.
 */
#include "FrameClip.h"

#include <algorithm>

namespace qw {

namespace {

// The first index in [0, count) whose cell lies at `low` or beyond; count when none.
int firstFrom(float centre, int offset, int count, float low) {
  int lo = 0, hi = count;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (FrameClip::cellPosition(centre, mid, offset) >= low)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

// The first index in [0, count) whose cell does not lie at `high` or before
// (beyond it, or NaN); count when none.
int firstPast(float centre, int offset, int count, float high) {
  int lo = 0, hi = count;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    // Negated rather than written with > so that NaN counts as past the end.
    if (!(FrameClip::cellPosition(centre, mid, offset) <= high))
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

}  // namespace

void FrameClip::setWindow(int columns, int rows, int pixels_x, int pixels_y) {
  const float cell_width = static_cast<float>(pixels_x) / static_cast<float>(columns);
  const float cell_height = static_cast<float>(pixels_y) / static_cast<float>(rows);
  // With 8 x 16 cells the glyph size is 2 * 8 = 16 and the reach 8 * 16 = 128 pixels, so 16
  // columns and 8 rows are kept beyond each edge.
  const float glyph_size =
      static_cast<float>(static_cast<unsigned int>(2 * std::min(cell_width, cell_height)));
  const float reach = REACH_EMS * glyph_size;
  m_left = -reach / cell_width;
  m_right = static_cast<float>(columns) + reach / cell_width;
  m_top = -reach / cell_height;
  m_bottom = static_cast<float>(rows) + reach / cell_height;
}

void FrameClip::setEnabled(bool enabled) {
  m_enabled = enabled;
}

bool FrameClip::isEnabled() const {
  return m_enabled;
}

FrameSpan FrameClip::clip(Vector position, int width, int height) {
  FrameSpan span;
  if (width <= 0 || height <= 0)
    return span;
  span.end_column = width;
  span.end_row = height;
  if (!m_enabled)
    return span;
  const int x_offset = width / 2;
  const int y_offset = height / 2;
  span.first_column = firstFrom(position.getX(), x_offset, width, m_left);
  // For a NaN position firstFrom() gives width and firstPast() gives 0; the maximum makes the span
  // empty rather than reversed.
  span.end_column =
      std::max(firstPast(position.getX(), x_offset, width, m_right), span.first_column);
  span.first_row = firstFrom(position.getY(), y_offset, height, m_top);
  span.end_row = std::max(firstPast(position.getY(), y_offset, height, m_bottom), span.first_row);
  m_cells_left_out +=
      static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) - span.cells();
  return span;
}

}  // namespace qw
