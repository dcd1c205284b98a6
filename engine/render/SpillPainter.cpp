/*
 * Paints the parts of glyphs that lie outside their own cells, either with one GL draw or by
 * blending straight into a picture's pixels. Both ways take their pieces from the same walk over
 * grid.spills(), so they agree on which pieces there are and on their order. blend() makes all its
 * checks before it touches a pixel, so after a false the caller can turn to paint() without any
 * piece landing twice.
 */
#include "render/SpillPainter.h"

#include <algorithm>

#include "render/BackBuffer.h"
#include "render/FrameImage.h"
#include "render/GlyphCache.h"
#include "render/InkBlend.h"

namespace qw {

namespace {

// Calls piece(cell, slot, box, origin) for each piece of a spilling glyph, in
// order: `slot` the index of the slot it lies in, `box` its pixels (not
// empty), `origin` the pixel position of the cell's own origin.
template <typename Piece>
void forEachPiece(PaintContext& context, const std::vector<Cell>& cells, CellGrid& grid,
                  Piece piece) {
  GlyphCache& glyphs = *context.p_glyphs;
  const float w = context.geometry.cellWidth();
  const float h = context.geometry.cellHeight();
  const PixelBox origin = context.geometry.rectangleCover(Vector(0, 0));
  const std::array<int, 2> first = grid.firstSlot();
  const int columns = grid.slotColumns();
  const int rows = grid.slotRows();
  const std::vector<std::uint32_t>& writers = grid.writers();
  for (const std::uint32_t i : grid.spills()) {
    const Cell& cell = cells[i];
    // Offsets from the glyph's own slot, both ends included: first and last column, then first and
    // last row. Slot indices count from firstSlot(), so own_column and own_row are taken relative
    // to it.
    const std::array<int, 4>& reach = grid.glyph(cell.ch).slots;
    const int own_column = static_cast<int>(cell.position.getX()) - first[0];
    const int own_row = static_cast<int>(cell.position.getY()) - first[1];
    const PixelBox& lit = glyphs.inkBox(cell.ch);
    const float px = cell.position.getX() * w;
    const float py = cell.position.getY() * h;
    const PixelBox ink =
        PixelBox{px + lit.x0, py + lit.y0, px + lit.x1, py + lit.y1}.within(context.window_px);
    // The clamps keep the slot index inside writers: a glyph in column 0 that reaches from -1 to 1
    // visits columns 0 and 1 only.
    for (int r = std::max(own_row + reach[2], 0); r <= std::min(own_row + reach[3], rows - 1);
         r++) {
      for (int c = std::max(own_column + reach[0], 0);
           c <= std::min(own_column + reach[1], columns - 1); c++) {
        const std::size_t slot = static_cast<std::size_t>(r * columns + c);
        const std::uint32_t writer = writers[slot];
        // The glyph of cell 7 is left out of a slot written by cell 9, but painted over one
        // written by cell 4. EMPTY is tested apart, so that its value is not taken for a later
        // cell.
        if ((c == own_column && r == own_row) || (writer != CellGrid::EMPTY && writer > i))
          continue;
        const float x0 = origin.x0 + static_cast<float>(c + first[0]) * w;
        const float y0 = origin.y0 + static_cast<float>(r + first[1]) * h;
        const PixelBox box = PixelBox{x0, y0, x0 + w, y0 + h}.within(ink);
        // The reach counts whole slots, so the cut to the ink and the window can leave nothing of
        // one.
        if (!box.isEmpty())
          piece(cell, slot, box, Vector(px, py));
      }
    }
  }
}

}  // namespace

void SpillPainter::paint(PaintContext& context, const std::vector<Cell>& cells, CellGrid& grid) {
  if (grid.spills().empty())
    return;
  GlyphCache& glyphs = *context.p_glyphs;
  std::vector<sf::Vertex>& vertices = context.vertices;
  vertices.clear();
  forEachPiece(
      context, cells, grid,
      [&](const Cell& cell, std::size_t, const PixelBox& box, const Vector& at) {
        const GlyphQuad& q = glyphs.quad(cell.ch);
        const float px = at.getX(), py = at.getY();
        const PixelBox whole = {px + q.left, py + q.top, px + q.right, py + q.bottom};
        context.addQuad(box, windowColor(cell.color), whole, PixelBox{q.u1, q.v1, q.u2, q.v2});
        context.p_counters->spill_pieces++;
      });
  // Spilling glyphs may still give no piece, when later cells cover them or they lie outside the
  // window; the buffer is then left alone.
  if (vertices.empty())
    return;
  context.p_buffer->beforeDraw(false);
  sf::RenderStates states;
  states.texture = &glyphs.page();
  context.p_window->draw(vertices.data(), vertices.size(), sf::PrimitiveType::Triangles, states);
  vertices.clear();
}

bool SpillPainter::blend(PaintContext& context, const std::vector<Cell>& cells, CellGrid& grid,
                         FrameImage& image) {
  if (!blends())
    return false;
  GlyphCache& glyphs = *context.p_glyphs;
  const int width = image.getWidth();
  if (width == 0)
    return false;
  // Coverage must hold one value for each pixel of the ink box: a box of 10 by 12 needs 120, an
  // empty one none. One mismatch refuses the whole frame.
  for (const std::uint32_t i : grid.spills()) {
    const PixelBox& lit = glyphs.inkBox(cells[i].ch);
    const float area = lit.isEmpty() ? 0 : (lit.x1 - lit.x0) * (lit.y1 - lit.y0);
    if (static_cast<float>(glyphs.inkAlpha(cells[i].ch).size()) != area)
      return false;
  }
  std::uint32_t* p_pixels = image.pixels();
  const PixelOrder order = image.getOrder();
  forEachPiece(context, cells, grid,
               [&](const Cell& cell, std::size_t slot, const PixelBox& box, const Vector& at) {
                 const PixelBox& lit = glyphs.inkBox(cell.ch);
                 // The ink box goes in uncut beside the piece's box, because the coverage is laid
                 // out for the whole glyph.
                 const PixelBox ink = {at.getX() + lit.x0, at.getY() + lit.y0, at.getX() + lit.x1,
                                       at.getY() + lit.y1};
                 InkBlend::blendInto(p_pixels, width, box, ink, glyphs.inkAlpha(cell.ch).data(),
                                     InkBlend::pack(cell.color, order));
                 image.markBlended(slot, static_cast<int>(box.y0), static_cast<int>(box.y1));
                 context.p_counters->spill_pieces++;
                 context.p_counters->spills_blended++;
               });
  return true;
}

}  // namespace qw
