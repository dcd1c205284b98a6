#include "render/SpillPainter.h"

#include <algorithm>

#include "render/BackBuffer.h"
#include "render/GlyphCache.h"

namespace qw {

void SpillPainter::paint(PaintContext& context, const std::vector<Cell>& cells, CellGrid& grid) {
  if (grid.spills().empty())
    return;
  GlyphCache& glyphs = *context.p_glyphs;
  const float w = context.geometry.cellWidth();
  const float h = context.geometry.cellHeight();
  const PixelBox origin = context.geometry.rectangleCover(Vector(0, 0));
  const std::array<int, 2> first = grid.firstSlot();
  const int columns = grid.slotColumns();
  const int rows = grid.slotRows();
  const std::vector<std::uint32_t>& writers = grid.writers();
  std::vector<sf::Vertex>& vertices = context.vertices;
  vertices.clear();
  for (const std::uint32_t i : grid.spills()) {
    const Cell& cell = cells[i];
    const std::array<int, 4>& reach = grid.glyph(cell.ch).slots;
    const int own_column = static_cast<int>(cell.position.getX()) - first[0];
    const int own_row = static_cast<int>(cell.position.getY()) - first[1];
    const GlyphQuad& q = glyphs.quad(cell.ch);
    const PixelBox& lit = glyphs.inkBox(cell.ch);
    const float px = cell.position.getX() * w;
    const float py = cell.position.getY() * h;
    const PixelBox whole = {px + q.left, py + q.top, px + q.right, py + q.bottom};
    const PixelBox ink =
        PixelBox{px + lit.x0, py + lit.y0, px + lit.x1, py + lit.y1}.within(context.window_px);
    const sf::Color color = windowColor(cell.color);
    for (int r = std::max(own_row + reach[2], 0); r <= std::min(own_row + reach[3], rows - 1);
         r++) {
      for (int c = std::max(own_column + reach[0], 0);
           c <= std::min(own_column + reach[1], columns - 1); c++) {
        const std::uint32_t writer = writers[static_cast<std::size_t>(r * columns + c)];
        if ((c == own_column && r == own_row) || (writer != CellGrid::EMPTY && writer > i))
          continue;
        const float x0 = origin.x0 + static_cast<float>(c + first[0]) * w;
        const float y0 = origin.y0 + static_cast<float>(r + first[1]) * h;
        const std::size_t before = vertices.size();
        context.addQuad(PixelBox{x0, y0, x0 + w, y0 + h}.within(ink), color, whole,
                        PixelBox{q.u1, q.v1, q.u2, q.v2});
        context.p_counters->spill_pieces += vertices.size() > before ? 1 : 0;
      }
    }
  }
  if (vertices.empty())
    return;
  context.p_buffer->beforeDraw(false);
  sf::RenderStates states;
  states.texture = &glyphs.page();
  context.p_window->draw(vertices.data(), vertices.size(), sf::PrimitiveType::Triangles, states);
  vertices.clear();
}

}  // namespace qw
