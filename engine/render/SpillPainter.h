#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <qw/FrameBuffer.h>

#include "render/CellGrid.h"
#include "render/InkBlend.h"
#include "render/PaintContext.h"

namespace qw {

class FrameImage;

// Draws, after the grid's tiles, what the glyphs of grid cells paint outside
// their own slots: in the cells' order, in each slot the glyph reaches, unless
// that slot's writer came after the glyph's cell (its rectangle covers it).
// Invariants: slots and ink boxes are whole pixels (the atlas takes only
// cells of whole pixels), so a piece of a glyph cut to a slot is cut along
// pixel edges and keeps its texture mapping: each pixel samples the font's
// page as the whole glyph would, and so covers it as the glyph's probe found
// (GlyphCache::inkAlpha()).
class SpillPainter {
 public:
  // Draws the pieces with GL, over the picture drawn.
  void paint(PaintContext& context, const std::vector<Cell>& cells, CellGrid& grid);
  // Blends the same pieces, in the same order, into the picture's pixels
  // (InkBlend: only where its probe passed), before it is drawn, and marks
  // the slots blended into (FrameImage::markBlended()). False, with nothing
  // blended, when a spilling glyph's coverage is unknown (then paint()).
  bool blend(PaintContext& context, const std::vector<Cell>& cells, CellGrid& grid,
             FrameImage& image);

  // Whether the driver blends as InkBlend does: the probe's answer, asked
  // once a window (InkBlend::probe() unless a test sets another).
  bool blends() {
    if (m_blends < 0)
      m_blends = m_probe() ? 1 : 0;
    return m_blends == 1;
  }
  void setProbe(std::function<bool()> probe) {
    m_probe = std::move(probe);
    m_blends = -1;
  }
  // A new window: the probe is asked again.
  void forgetProbe() { m_blends = -1; }

 private:
  std::function<bool()> m_probe = [] { return InkBlend::probe(); };
  int m_blends = -1;  // 1 yes, 0 no, -1 not asked
};

}  // namespace qw
