#pragma once

#include <string>
#include <vector>

#include <qw/Color.h>
#include <qw/Rgb.h>
#include <qw/Vector.h>
#include <qw/detail/SaveMacros.h>

namespace qw {

/// One character drawn in a frame: its position in cells, its code point (what
/// drawCh() made of its byte), its glyph colour (WHITE's for an invalid one)
/// and the colour its cell rectangle is filled with.
struct Cell {
  Vector position;
  char32_t ch;
  Rgb color;
  Rgb background;
};

/// Inline: frames are compared cell by cell every step.
inline bool operator==(const Cell& a, const Cell& b) {
  return a.position.getX() == b.position.getX() && a.position.getY() == b.position.getY() &&
         a.ch == b.ch && a.color == b.color && a.background == b.background;
}
inline bool operator!=(const Cell& a, const Cell& b) {
  return !(a == b);
}

/// The cells of the frame being built, in drawing order, as plain data: what
/// drawCh() queued and the renderer will paint. Needs no window, so tests can
/// read a frame as text without an X server.
class FrameBuffer {
 public:
  void add(const Cell& cell) {
    /// Field by field: a copy of the whole cell built just before would be
    /// read back wider than it was written, which stalls.
    Cell& added = m_cells.emplace_back();
    added.position = cell.position;
    added.ch = cell.ch;
    added.color = cell.color;
    added.background = cell.background;
  }
  void clear();
  bool isEmpty() const;
  const std::vector<Cell>& getCells() const;
  /// Exchanges the cells with `other` (no copy).
  void swap(std::vector<Cell>& other);

  /// The characters in the given cell rectangle (as UTF-8), rows joined by
  /// '\n'; the last character drawn in a cell wins, ' ' where none. A cell at a fractional
  /// position belongs to the cell its origin lies in.
  std::string asText(int left, int top, int width, int height) const;

 private:
  std::vector<Cell> m_cells;
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
