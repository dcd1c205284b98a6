/*
 * Paints the overlay cells in list order, either with window draws or on the CPU. paint() gathers
 * quads in the context's vertices and sends them out through flush(); a cell off the pixel grid
 * ends the batch and goes through paintAlone(). blend() writes into the pixels of a FrameImage
 * instead, and either does the whole overlay or returns false before changing a pixel, so the
 * caller can still paint it another way.
 */
#include "render/OverlayPainter.h"

#include <algorithm>

#include "render/BackBuffer.h"
#include "render/FrameImage.h"
#include "render/GlyphCache.h"
#include "render/InkBlend.h"

namespace qw {

void OverlayPainter::paint(PaintContext& context, const std::vector<Cell>& cells,
                           const std::vector<std::uint32_t>& overlay) {
  if (overlay.empty())
    return;
  GlyphCache& glyphs = *context.p_glyphs;
  const CellGeometry& geometry = context.geometry;
  const PixelBox& window_box = context.window_px;
  // The vertices belong to the context: anything left in them would be drawn with this batch.
  context.vertices.clear();
  for (const std::uint32_t i : overlay) {
    const Cell& cell = cells[i];
    const Vector p = geometry.toPixels(cell.position);
    if (!isPixelAligned(p.getX()) || !isPixelAligned(p.getY())) {
      // The batch so far must go out first, or the cells before this one would be drawn over it.
      flush(context);
      paintAlone(context, cell);
      continue;
    }
    context.p_counters->cells_batched++;
    const PixelBox cover = geometry.rectangleCover(p).within(window_box);
    // SFML keeps a small white square in the top left of a font's page. With all texture corners
    // at (1, 1) the quad takes a plain fill from it, so rectangles and glyphs share one draw and
    // keep their order.
    context.addQuad(cover, windowColor(cell.background), cover, PixelBox{1, 1, 1, 1});
    const GlyphQuad& q = glyphs.quad(cell.ch);
    if (!q.visible)
      continue;
    const PixelBox whole = {p.getX() + q.left, p.getY() + q.top, p.getX() + q.right,
                            p.getY() + q.bottom};
    // The whole box goes along with the clipped one because the texture rectangle belongs to the
    // edges of the whole box.
    context.addQuad(whole.within(window_box), windowColor(cell.color), whole,
                    PixelBox{q.u1, q.v1, q.u2, q.v2});
  }
  flush(context);
}

bool OverlayPainter::blend(PaintContext& context, const std::vector<Cell>& cells, CellGrid& grid,
                           FrameImage& image, bool blends) {
  const std::vector<std::uint32_t>& overlay = grid.overlay();
  if (overlay.empty())
    return true;
  GlyphCache& glyphs = *context.p_glyphs;
  const CellGeometry& geometry = context.geometry;
  const int width = image.getWidth();
  if (!blends || width == 0)
    return false;
  // All cells are checked before any is written, since giving up halfway would leave the image
  // partly painted. The glyph's coverage was taken at whole pixels, so it fits only a cell that
  // lies on them.
  for (const std::uint32_t i : overlay) {
    const Vector p = geometry.toPixels(cells[i].position);
    if (!isPixelAligned(p.getX()) || !isPixelAligned(p.getY()) || !grid.glyph(cells[i].ch).tiles)
      return false;
  }
  std::uint32_t* p_pixels = image.pixels();
  const PixelOrder order = image.getOrder();
  const PixelBox& window_box = context.window_px;
  // Fill and ink go cell by cell, not in two passes, so a later cell's background covers the ink
  // of an earlier one where they overlap.
  for (const std::uint32_t i : overlay) {
    const Cell& cell = cells[i];
    context.p_counters->cells_batched++;
    const Vector p = geometry.toPixels(cell.position);
    const PixelBox cover = geometry.rectangleCover(p).within(window_box);
    if (!cover.isEmpty()) {
      const std::uint32_t fill = InkBlend::pack(cell.background, order);
      for (int y = static_cast<int>(cover.y0); y < static_cast<int>(cover.y1); y++)
        std::fill(p_pixels + static_cast<std::size_t>(y) * width + static_cast<int>(cover.x0),
                  p_pixels + static_cast<std::size_t>(y) * width + static_cast<int>(cover.x1),
                  fill);
      image.markDrawn(cover);
    }
    const PixelBox& lit = glyphs.inkBox(cell.ch);
    if (lit.isEmpty())
      continue;
    const PixelBox ink = {p.getX() + lit.x0, p.getY() + lit.y0, p.getX() + lit.x1,
                          p.getY() + lit.y1};
    // `ink` stays unclipped because the coverage rows have its width. With ink from x -3 to 4 in a
    // window starting at 0, the box is 0 to 4, and blendInto() starts at column 3 of each row of
    // 7.
    const PixelBox box = ink.within(window_box);
    if (box.isEmpty())
      continue;
    InkBlend::blendInto(p_pixels, width, box, ink, glyphs.inkAlpha(cell.ch).data(),
                        InkBlend::pack(cell.color, order));
    // Ink may reach past the background marked above, so it is marked by itself.
    image.markDrawn(box);
  }
  return true;
}

void OverlayPainter::flush(PaintContext& context) {
  if (context.vertices.empty())
    return;
  context.p_buffer->beforeDraw(false);
  sf::RenderStates states;
  // Taken now: loading a glyph may have replaced the page texture.
  states.texture = &context.p_glyphs->page();
  context.p_window->draw(context.vertices.data(), context.vertices.size(),
                         sf::PrimitiveType::Triangles, states);
  // Emptied so that the next batch does not draw these quads again.
  context.vertices.clear();
}

// Keeps the fractional position: the vertices are relative to the cell and a transform moves them
// into place. Nothing is clipped to the window box here, and background and glyph are separate
// draws, in that order.
void OverlayPainter::paintAlone(PaintContext& context, const Cell& cell) {
  const CellGeometry& geometry = context.geometry;
  GlyphCache& glyphs = *context.p_glyphs;
  context.p_counters->cells_alone++;
  const float cell_width = geometry.cellWidth();
  const float cell_height = geometry.cellHeight();
  const Vector p = geometry.toPixels(cell.position);
  // Loading a new glyph may replace the page texture: take it after.
  const GlyphQuad& q = glyphs.quad(cell.ch);
  const sf::Texture& page = glyphs.page();

  // A rectangle's fan: its centre, its four corners, the first corner again.
  const sf::Color fill = windowColor(cell.background);
  const sf::Vector2f corners[4] = {sf::Vector2f(0, 0), sf::Vector2f(cell_width, 0),
                                   sf::Vector2f(cell_width, cell_height),
                                   sf::Vector2f(0, cell_height)};
  m_rectangle_fan[0] = PaintContext::vertex(cell_width / 2, cell_height / 2, fill, 1, 1);
  // At k = 4 the index 4 % 4 is 0, the first corner again, which closes the fan with its sixth
  // vertex.
  for (std::size_t k = 0; k < 5; k++)
    m_rectangle_fan[k + 1] = PaintContext::vertex(corners[k % 4].x, corners[k % 4].y, fill, 1, 1);
  const Vector offset = geometry.rectangleOffset();
  m_rectangle_place.setPosition(sf::Vector2f(p.getX() + offset.getX(), p.getY() + offset.getY()));
  context.p_buffer->beforeDraw(false);
  sf::RenderStates rectangle_states;
  rectangle_states.transform *= m_rectangle_place.getTransform();
  rectangle_states.texture = &page;
  context.p_window->draw(m_rectangle_fan.data(), m_rectangle_fan.size(),
                         sf::PrimitiveType::TriangleFan, rectangle_states);

  if (!q.visible)
    return;
  const sf::Color ink = windowColor(cell.color);
  const sf::Vertex top_left = PaintContext::vertex(q.left, q.top, ink, q.u1, q.v1);
  const sf::Vertex top_right = PaintContext::vertex(q.right, q.top, ink, q.u2, q.v1);
  const sf::Vertex bottom_left = PaintContext::vertex(q.left, q.bottom, ink, q.u1, q.v2);
  const sf::Vertex bottom_right = PaintContext::vertex(q.right, q.bottom, ink, q.u2, q.v2);
  m_glyph_triangles = {top_left, top_right, bottom_left, bottom_left, top_right, bottom_right};
  // No rectangleOffset() here: the glyph's quad is relative to the text position, and only the
  // background is shifted.
  m_text_place.setPosition(sf::Vector2f(p.getX(), p.getY()));
  sf::RenderStates text_states;
  text_states.transform *= m_text_place.getTransform();
  text_states.texture = &page;
  context.p_window->draw(m_glyph_triangles.data(), m_glyph_triangles.size(),
                         sf::PrimitiveType::Triangles, text_states);
}

}  // namespace qw
