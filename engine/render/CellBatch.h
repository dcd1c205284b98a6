#pragma once

#include <SFML/Graphics.hpp>
#include <array>
#include <cstddef>
#include <vector>

#include "render/PaintContext.h"

namespace qw {

// Paints cells at whole-pixel positions with one draw call over the font's
// page texture, looking exactly as if each cell's background rectangle and
// then its glyph were drawn in turn; and cells off the pixel grid one by one.
//
// Invariants of the batch: drawn in turn, the rectangle of a cell covers the
// parts of earlier glyphs that reach into it (a bold glyph may be wider than
// its cell). The batch instead draws all rectangles first, merging runs of
// adjacent ones of one colour, then every glyph in order with the parts
// removed that a later rectangle of the batch covers. A glyph quad keeps its
// texture mapping and is only cut along pixel edges, so each pixel left of it
// samples the texture at the same point as before. Rectangles are textured
// with the opaque white square every font page keeps at its top left corner
// (for underlines): sampled at its centre that leaves the fill colour exactly
// as it is, and both kinds share one texture.
class CellBatch {
 public:
  void paint(PaintContext& context, const RunCell* p_begin, const RunCell* p_end);
  // Paints one cell as a rectangle shape and then its cell glyph
  // (drawCellGlyph) would: the same vertices in the same primitives under the same transforms
  // (the translation stays in the transform, where the renderer rounds it its
  // own way) and blending, so they are rasterised alike.
  void paintAlone(PaintContext& context, const Cell& cell);

 private:
  // Calls f with every bucket of the grid of BUCKET-pixel squares over the
  // window that `box` (clamped to the window) touches.
  template <typename F>
  void forEachBucket(const PixelBox box, F f);

  static constexpr int BUCKET = 16;
  std::vector<PixelBox> m_covers;                    // each cell's background rectangle
  std::vector<std::vector<std::size_t>> m_buckets;   // cells whose rectangle meets a square
  std::vector<std::vector<std::size_t>*> m_touched;  // buckets to empty after the batch
  std::vector<PixelBox> m_pieces, m_spare;           // what is left of a glyph quad
  int m_bucket_columns = 0, m_bucket_rows = 0;
  sf::Transformable m_rectangle_place, m_text_place;
  std::array<sf::Vertex, 6> m_rectangle_fan;
  std::array<sf::Vertex, 6> m_glyph_triangles;
};

}  // namespace qw
