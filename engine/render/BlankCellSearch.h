#pragma once

#include <cstdint>
#include <vector>

#include "render/PaintContext.h"

namespace qw {

// Finds the cells of a frame that need not be painted on a back buffer that
// holds only the clear colour. A cell without a glyph whose background is the
// clear colour (most of a game's border and pictures are such spaces) paints
// the clear colour over its rectangle: it is left out unless a cell before it
// inked a pixel there (with its glyph, or a rectangle of another colour); the
// same rectangle of a cell with a glyph is marked blank. Cells whose pixels
// all miss the window are left out too.
// Invariants: the ink record holds a bit per window pixel, set wherever an
// earlier cell may have painted other than the clear colour (by whole pixels
// for cells at whole pixels, from the probe's ink box; a pixel wider for
// others); a frame with fewer than one such space in MIN_BLANK_SHARE is not
// searched.
class BlankCellSearch {
 public:
  // Searches `cells`; afterwards cells() and blankRectangles() hand on, in
  // order, each cell to paint and whether its rectangle may be left out.
  // Returns false (and keeps nothing) when the frame is not worth the search:
  // then every cell is painted as it is.
  bool search(PaintContext& context, const std::vector<Cell>& cells, Color clear_color);
  const std::vector<Cell>& cells() const { return m_cells; }
  const std::vector<std::uint8_t>& blankRectangles() const { return m_blank_rectangles; }

 private:
  // Marks the pixels of `box` (within the window) as inked, or tells whether
  // any of them is.
  bool inkedIn(const PixelBox& box, bool mark);

  std::vector<Cell> m_cells;
  std::vector<std::uint8_t> m_blank_rectangles;
  int m_width = 0, m_height = 0;       // of the window, in pixels
  std::vector<std::uint64_t> m_inked;  // by pixel, a bit in rows of words
  int m_inked_words = 0;               // words in a row
  // By square of INK_BLOCK pixels, in rows of m_block_columns: whether any
  // pixel in it is inked (most spaces meet no ink at all).
  std::vector<std::uint8_t> m_inked_blocks;
  int m_block_columns = 0;
  static constexpr int INK_BLOCK = 16;
};

}  // namespace qw
