#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/PaintContext.h"

namespace qw {

// Draws what the glyphs of a run of tiles paint outside their own cells'
// rectangles, in order, except where the rectangle of a later cell of the run
// covers it.
// Invariants: the rectangles of cells on the grid are its cells' slots, so a
// piece of a glyph over a slot survives when that slot's last cell came
// earlier, or the slot holds none; cell sides and ink boxes are whole pixels,
// so the cells a glyph's ink reaches, relative to its own, are the same at
// every place of the grid.
class SpillPainter {
 public:
  // Forgets the reaches (the geometry or the font changed).
  void reset() { m_known.fill(false); }
  // Adds the spills of the run to the context's vertices (drawn after what is
  // there) and draws them all. `grid_pixels` and `slot_writers` are the
  // run's grid: a set cell's alpha, and the index of the run's cell set last
  // there.
  void paint(PaintContext& context, const std::vector<const Cell*>& cells,
             const std::vector<std::array<int, 2>>& places, std::size_t cells_set,
             const std::vector<std::uint8_t>& grid_pixels,
             const std::vector<std::size_t>& slot_writers);

 private:
  const std::array<int, 4>& reach(const PaintContext& context, char ch);

  std::array<bool, 256> m_known{};
  std::array<std::array<int, 4>, 256> m_reach;  // by byte: first, last column, then row
  std::vector<std::size_t> m_spilling;
};

}  // namespace qw
