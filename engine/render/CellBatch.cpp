/*
 * Turns a run of cells into one triangle list in which all background rectangles come before all
 * glyphs, and draws single cells separately under their own transforms. paint() works in passes:
 * it loads the glyphs, finds the pixels each rectangle covers and files them by grid square,
 * merges neighbours, then cuts each glyph by the later rectangles the grid finds near it. The
 * scratch vectors live on between calls to reuse their memory, so the buckets must be empty again
 * when paint() ends.
 */
#include "render/CellBatch.h"

#include <cmath>

#include "render/BackBuffer.h"
#include "render/GlyphCache.h"

namespace qw {

// Both ends are inclusive, so a box ending exactly on a square's border also visits the next one:
// x from 0 to 16 visits columns 0 and 1. A box that spans several squares makes f run once for
// each of them.
template <typename F>
void CellBatch::forEachBucket(const PixelBox box, F f) {
  // Clamping keeps a right edge at 1024 in the last of 64 columns: 1024 / 16 is 64, cut to 63.
  const auto clamp = [](float v, int n) {
    return std::min(std::max(static_cast<int>(std::floor(v / BUCKET)), 0), n - 1);
  };
  for (int by = clamp(box.y0, m_bucket_rows); by <= clamp(box.y1, m_bucket_rows); by++)
    for (int bx = clamp(box.x0, m_bucket_columns); bx <= clamp(box.x1, m_bucket_columns); bx++)
      f(m_buckets[static_cast<std::size_t>(by * m_bucket_columns + bx)]);
}

void CellBatch::paint(PaintContext& context, const RunCell* p_begin, const RunCell* p_end) {
  const std::size_t count = static_cast<std::size_t>(p_end - p_begin);
  if (count == 0)
    return;
  GlyphCache& glyphs = *context.p_glyphs;
  const CellGeometry& geometry = context.geometry;
  context.p_counters->cells_batched += count;
  // Load new glyphs before building: that may grow and re-upload the page.
  for (const RunCell* p_c = p_begin; p_c != p_end; ++p_c)
    glyphs.quad(p_c->p_cell->ch);

  // Everything is cut to the window: primitives reaching out of it send the
  // whole draw call down the renderer's slow clipping path.
  const PixelBox window_box = context.frame.window_px;
  // Rounds up so that a partly filled last square gets a bucket: 768 pixels give 783 / 16 = 48
  // rows, 770 give 49. The resize must come before m_touched takes pointers into m_buckets.
  m_bucket_columns = static_cast<int>(window_box.x1 + BUCKET - 1) / BUCKET;
  m_bucket_rows = static_cast<int>(window_box.y1 + BUCKET - 1) / BUCKET;
  m_buckets.resize(static_cast<std::size_t>(m_bucket_columns * m_bucket_rows));

  // The pixels each background rectangle covers. At whole-pixel positions
  // its edges lie three tenths of a pixel away from the nearest centres.
  m_covers.resize(count);
  for (std::size_t i = 0; i < count; i++) {
    // An empty cover keeps a blank rectangle out of the buckets, so it cuts no earlier glyph.
    m_covers[i] = p_begin[i].blank_rectangle
                      ? PixelBox{0, 0, 0, 0}
                      : geometry.rectangleCover(geometry.toPixels(p_begin[i].p_cell->position))
                            .within(window_box);
    if (!m_covers[i].isEmpty())
      forEachBucket(m_covers[i], [&](std::vector<std::size_t>& bucket) {
        // Noted once, on its first entry, so the clean-up visits just the buckets used.
        if (bucket.empty())
          m_touched.push_back(&bucket);
        bucket.push_back(i);
      });
  }

  std::vector<sf::Vertex>& vertices = context.vertices;
  vertices.clear();
  for (std::size_t i = 0; i < count;) {
    // Joins consecutive cells only while colour, top and bottom match and the next starts where
    // the span ends: with 8 x 16 cells, x 7 to 15 and 15 to 23 become one quad from 7 to 23. An
    // empty cover is never joined to another.
    PixelBox span = m_covers[i];
    const Color color = p_begin[i].p_cell->background;
    for (i++; i < count && !span.isEmpty() && !m_covers[i].isEmpty() &&
              p_begin[i].p_cell->background == color && m_covers[i].y0 == span.y0 &&
              m_covers[i].y1 == span.y1 && m_covers[i].x0 == span.x1;
         i++)
      span.x1 = m_covers[i].x1;
    context.addQuad(span, paletteColor(color), span, PixelBox{1, 1, 1, 1});
  }

  for (std::size_t i = 0; i < count; i++) {
    const Cell& cell = *p_begin[i].p_cell;
    const GlyphQuad& q = glyphs.quad(cell.ch);
    if (!q.visible)
      continue;
    const Vector p = geometry.toPixels(cell.position);
    const PixelBox whole = {p.getX() + q.left, p.getY() + q.top, p.getX() + q.right,
                            p.getY() + q.bottom};
    m_pieces.assign(1, whole.within(window_box));
    if (m_pieces[0].isEmpty())
      continue;
    // Every later rectangle of the batch meeting the glyph's box cuts it.
    forEachBucket(m_pieces[0], [&](std::vector<std::size_t>& bucket) {
      // A cover filed in several squares may be subtracted more than once, which changes nothing
      // the second time. The test k > i spares the glyph from its own rectangle and from earlier
      // ones.
      for (std::size_t k : bucket)
        if (k > i && !m_pieces.empty())
          subtractBox(m_pieces, m_covers[k], m_spare);
    });
    const sf::Color ink = paletteColor(cell.color);
    for (const PixelBox& piece : m_pieces)
      context.addQuad(piece, ink, whole, PixelBox{q.u1, q.v1, q.u2, q.v2});
  }
  for (std::vector<std::size_t>* p_bucket : m_touched)
    p_bucket->clear();
  m_touched.clear();

  context.p_buffer->beforeDraw(false);
  sf::RenderStates states;
  states.texture = &glyphs.page();
  context.p_window->draw(vertices.data(), vertices.size(), sf::PrimitiveType::Triangles, states);
}

void CellBatch::paintAlone(PaintContext& context, const Cell& cell) {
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
  const sf::Color fill = paletteColor(cell.background);
  const sf::Vector2f corners[4] = {sf::Vector2f(0, 0), sf::Vector2f(cell_width, 0),
                                   sf::Vector2f(cell_width, cell_height),
                                   sf::Vector2f(0, cell_height)};
  // The corners are relative to the rectangle's own origin; k % 4 brings the fifth back to the
  // first and closes the fan.
  m_rectangle_fan[0] = PaintContext::vertex(cell_width / 2, cell_height / 2, fill, 1, 1);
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
  const sf::Color ink = paletteColor(cell.color);
  const sf::Vertex top_left = PaintContext::vertex(q.left, q.top, ink, q.u1, q.v1);
  const sf::Vertex top_right = PaintContext::vertex(q.right, q.top, ink, q.u2, q.v1);
  const sf::Vertex bottom_left = PaintContext::vertex(q.left, q.bottom, ink, q.u1, q.v2);
  const sf::Vertex bottom_right = PaintContext::vertex(q.right, q.bottom, ink, q.u2, q.v2);
  m_glyph_triangles = {top_left, top_right, bottom_left, bottom_left, top_right, bottom_right};
  // The glyph is placed at the cell's origin without the rectangle's offset, since its quad is
  // already laid out from the text position.
  m_text_place.setPosition(sf::Vector2f(p.getX(), p.getY()));
  sf::RenderStates text_states;
  text_states.transform *= m_text_place.getTransform();
  text_states.texture = &page;
  context.p_window->draw(m_glyph_triangles.data(), m_glyph_triangles.size(),
                         sf::PrimitiveType::Triangles, text_states);
}

}  // namespace qw
