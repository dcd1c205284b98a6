#pragma once

#include <vector>

#include <qw/FrameBuffer.h>

#include "render/CellGrid.h"
#include "render/PaintContext.h"

namespace qw {

// Draws, after the grid's tiles, what the glyphs of grid cells paint outside
// their own slots: in the cells' order, in each slot the glyph reaches, unless
// that slot's writer came after the glyph's cell (its rectangle covers it).
// Invariants: slots and ink boxes are whole pixels, so a piece of a glyph cut
// to a slot is cut along pixel edges and keeps its texture mapping: each pixel
// samples the font's page as the whole glyph would.
class SpillPainter {
 public:
  void paint(PaintContext& context, const std::vector<Cell>& cells, CellGrid& grid);
};

}  // namespace qw
