#pragma once

#include <cstdint>

#include <qw/Vector.h>

namespace qw {

// The columns [first_column, end_column) and rows [first_row, end_row) of a
// frame that Frame::draw draws; empty when either range is.
struct FrameSpan {
  int first_column = 0, end_column = 0;
  int first_row = 0, end_row = 0;

  bool isEmpty() const { return first_column >= end_column || first_row >= end_row; }
  std::uint64_t cells() const {
    return isEmpty() ? 0
                     : static_cast<std::uint64_t>(end_column - first_column) *
                           static_cast<std::uint64_t>(end_row - first_row);
  }
};

// Leaves out of a frame being drawn the rows and columns whose cells cannot
// paint a pixel of the window, so that a frame far larger than the window
// costs what it shows, not its size. Invariants it relies on:
// - a cell paints only pixels within REACH_EMS glyph sizes (the character size
//   of its glyph, 16 pixels with 8 x 16 cells) of its pixel origin, in each
//   direction: its background rectangle lies within one cell, and no glyph's
//   ink reaches that far (an em is the glyph size; a wide glyph is about one);
// - a cell of column x lies at cellPosition(position.x, x, width / 2), as
//   Frame::draw places it, and those positions never decrease as x grows
//   (float additions round monotonically); likewise for rows. So the cells
//   kept are one run of columns and one run of rows, found by bisection,
//   whatever the frame's size or position (NaN and infinities keep none).
// Kept are the cells whose position lies in the window's cells widened by
// the reach on every side, ends included: the renderer would drop every cell
// left out (it drops the cells whose pixels miss the window).
class FrameClip {
 public:
  static constexpr float REACH_EMS = 8;

  // Where a cell of a frame lies along one axis: the frame's centre position,
  // the cell's index and the frame's offset (its size / 2).
  static float cellPosition(float centre, int index, int offset) {
    return centre + static_cast<float>(index - offset);
  }

  // Clips for a window of `columns` x `rows` cells of `pixels_x` x `pixels_y`
  // pixels (cells and glyphs sized as the display sizes them).
  void setWindow(int columns, int rows, int pixels_x, int pixels_y);
  // Off: every cell of a frame is drawn (for benchmarks; the window shows the same).
  void setEnabled(bool enabled);
  bool isEnabled() const;

  // The span of a frame of `width` x `height` cells centred on `position` to
  // draw: all of it when clipping is off, empty for a frame without size.
  FrameSpan clip(Vector position, int width, int height);
  // The positions kept (cells), ends included: left, top, right, bottom.
  float getLeft() const { return m_left; }
  float getTop() const { return m_top; }
  float getRight() const { return m_right; }
  float getBottom() const { return m_bottom; }

  // Cells of frames left out so far (outside their spans).
  std::uint64_t getCellsLeftOut() const { return m_cells_left_out; }

 private:
  bool m_enabled = true;
  float m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
  std::uint64_t m_cells_left_out = 0;
};

}  // namespace qw
