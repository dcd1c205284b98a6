#include "render/SpillPainter.h"

#include "render/BackBuffer.h"
#include "render/GlyphCache.h"
#include "render/TileAtlas.h"

namespace qw {

const std::array<int, 4>& SpillPainter::reach(const PaintContext& context, char ch) {
  const unsigned char byte = static_cast<unsigned char>(ch);
  if (!m_known[byte]) {
    const PixelBox& lit = context.p_glyphs->inkBox(ch);
    const PixelBox& o = context.frame.origin_cover;
    const float w = context.frame.cell_w, h = context.frame.cell_h;
    m_reach[byte] = {floorToInt((lit.x0 - o.x0) / w), floorToInt((lit.x1 - 1 - o.x0) / w),
                     floorToInt((lit.y0 - o.y0) / h), floorToInt((lit.y1 - 1 - o.y0) / h)};
    m_known[byte] = true;
  }
  return m_reach[byte];
}

void SpillPainter::paint(PaintContext& context, const std::vector<const Cell*>& cells,
                         const std::vector<std::array<int, 2>>& places, std::size_t cells_set,
                         const std::vector<std::uint8_t>& grid_pixels,
                         const std::vector<std::size_t>& slot_writers) {
  const FrameGeometry& frame = context.frame;
  GlyphCache& glyphs = *context.p_glyphs;
  TileAtlas& atlas = *context.p_atlas;
  const float w = frame.cell_w;
  const float h = frame.cell_h;
  const int columns = frame.columns;
  const int rows = frame.rows;
  const PixelBox& origin = frame.origin_cover;
  const PixelBox& window_box = frame.window_px;
  // The cells the window's pixels lie in (those of an ink box cut to the
  // window lie within them).
  const int window_c0 = floorToInt((window_box.x0 - origin.x0) / w);
  const int window_c1 = floorToInt((window_box.x1 - 1 - origin.x0) / w);
  const int window_r0 = floorToInt((window_box.y0 - origin.y0) / h);
  const int window_r1 = floorToInt((window_box.y1 - 1 - origin.y0) / h);
  // When the run set every cell of the grid once, in order, a cell's
  // rectangle is covered later exactly where a cell after it in the grid
  // lies: a glyph reaching only into cells after its own, all on the grid,
  // leaves nothing to draw.
  const std::size_t count = cells.size();
  bool in_order = cells_set == static_cast<std::size_t>(columns) * rows;
  for (std::size_t i = 1; i < count && in_order; i++)
    in_order =
        places[i][1] * columns + places[i][0] > places[i - 1][1] * columns + places[i - 1][0];
  // The cells whose glyphs may draw outside their own, listed without a
  // branch per cell (which glyph reaches out is as good as random).
  m_spilling.resize(count);
  std::size_t spilling_count = 0;
  for (std::size_t i = 0; i < count; i++) {
    m_spilling[spilling_count] = i;
    const char ch = cells[i]->ch;
    const std::array<int, 4>& r = reach(context, ch);
    const bool forward_only = r[2] > 0 || (r[2] == 0 && r[0] >= 0);
    const int column = places[i][0];
    const int row = places[i][1];
    const bool covered_later = in_order & forward_only & (column + r[0] >= 0) &
                               (column + r[1] < columns) & (row + r[3] < rows);
    spilling_count += (glyphs.staysInCell(ch, atlas) | covered_later) ? 0 : 1;
  }
  std::vector<sf::Vertex>& vertices = context.vertices;
  for (std::size_t k = 0; k < spilling_count; k++) {
    const std::size_t i = m_spilling[k];
    const Cell& cell = *cells[i];
    const int own_column = places[i][0];
    const int own_row = places[i][1];
    const std::array<int, 4>& r = reach(context, cell.ch);
    const int c0 = std::max(own_column + r[0], window_c0);
    const int c1 = std::min(own_column + r[1], window_c1);
    const int r0 = std::max(own_row + r[2], window_r0);
    const int r1 = std::min(own_row + r[3], window_r1);
    for (int row = r0; row <= r1; row++) {
      for (int c = c0; c <= c1; c++) {
        if (c == own_column && row == own_row)
          continue;
        if (c >= 0 && c < columns && row >= 0 && row < rows) {
          const std::size_t slot = static_cast<std::size_t>(row * columns + c);
          if (grid_pixels[slot * 4 + 3] != 0 && slot_writers[slot] > i)
            continue;
        }
        // The ink cut to the window and to the cell (empty when the ink
        // misses the window).
        const GlyphQuad& q = glyphs.quad(cell.ch);
        const float px = static_cast<float>(own_column) * w;
        const float py = static_cast<float>(own_row) * h;
        const PixelBox whole = {px + q.left, py + q.top, px + q.right, py + q.bottom};
        const PixelBox& lit = glyphs.inkBox(cell.ch);
        const PixelBox ink =
            PixelBox{px + lit.x0, py + lit.y0, px + lit.x1, py + lit.y1}.within(window_box);
        const float x0 = origin.x0 + static_cast<float>(c) * w;
        const float y0 = origin.y0 + static_cast<float>(row) * h;
        context.addQuad(PixelBox{x0, y0, x0 + w, y0 + h}.within(ink), frame.color(cell.color),
                        whole, PixelBox{q.u1, q.v1, q.u2, q.v2});
      }
    }
  }
  if (vertices.empty())
    return;
  context.p_buffer->beforeDraw(false);
  sf::RenderStates states;
  states.texture = &glyphs.page();
  context.p_window->draw(vertices.data(), vertices.size(), sf::PrimitiveType::Triangles, states);
}

}  // namespace qw
