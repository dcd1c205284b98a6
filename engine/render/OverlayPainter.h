#pragma once

#include <SFML/Graphics.hpp>
#include <array>
#include <cstdint>
#include <vector>

#include <qw/FrameBuffer.h>

#include "render/CellGrid.h"
#include "render/PaintContext.h"

namespace qw {

class FrameImage;

// Paints the overlay's cells in order, each as its background rectangle and
// then its glyph: runs of cells at whole pixels with one draw call over the
// font's page texture (the triangles are drawn in order, so each covers what
// came before it exactly as the cells drawn in turn would), cells off the
// pixel grid one by one with the transforms a rectangle shape and a text
// would have.
// Invariants: at whole pixels a rectangle's edges lie three tenths of a pixel
// from the nearest pixel centres, so its pixels are known, and it is drawn as
// two triangles textured with the opaque white square every font page keeps at
// its top left corner (for underlines): sampled at its centre that leaves the
// fill colour as it is. Everything is cut to the window along pixel edges
// (primitives reaching out of it send the whole draw down the rasteriser's
// slow clipping path); a glyph quad cut keeps its texture mapping.
class OverlayPainter {
 public:
  void paint(PaintContext& context, const std::vector<Cell>& cells,
             const std::vector<std::uint32_t>& overlay);
  // Paints the same cells into the grid's picture on the CPU instead, after
  // its tiles and spills (InkBlend: the rectangle's fill is the blend of an
  // opaque colour, the glyph its coverage as the probe found it), and marks
  // the slots it paints into (FrameImage::markDrawn()). Only when every cell
  // is at whole pixels and its glyph tiles (its coverage is known) and the
  // spills' blend is the driver's (`blends`); else false, nothing painted.
  bool blend(PaintContext& context, const std::vector<Cell>& cells, CellGrid& grid,
             FrameImage& image, bool blends);

 private:
  void flush(PaintContext& context);
  // Paints one cell as a rectangle shape and then its cell glyph
  // (drawCellGlyph) would: the same vertices in the same primitives under the same transforms
  // (the translation stays in the transform, where the renderer rounds it its
  // own way) and blending, so they are rasterised alike.
  void paintAlone(PaintContext& context, const Cell& cell);

  sf::Transformable m_rectangle_place, m_text_place;
  std::array<sf::Vertex, 6> m_rectangle_fan;
  std::array<sf::Vertex, 6> m_glyph_triangles;
};

}  // namespace qw
