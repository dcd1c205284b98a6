/*
 * Finds out what each glyph paints, first from the font's metrics and then from pixels. attach()
 * supplies the font and geometry that everything else works from. load() computes a glyph's quad
 * without drawing; probe() draws the glyph and its atlas tile side by side, reads them back and
 * records the ink and whether the two agree. reach() joins both results into the GlyphReach that
 * CellGrid sorts by.
 */
#include "render/GlyphCache.h"

#include <algorithm>
#include <cstdint>

#include "render/GraphicsCompat.h"
#include "render/TileAtlas.h"

namespace qw {

namespace {

// The text class pads each glyph quad by one pixel on every side (the font
// leaves transparent texels around each glyph in the page texture).
const float GLYPH_PADDING = 1.f;

}  // namespace

void GlyphCache::attach(const sf::Font* p_font, const CellGeometry& geometry) {
  // Entries and the probe belong to the old font and cell size, so they go before the new ones are
  // set.
  release();
  m_p_font = p_font;
  m_geometry = geometry;
}

void GlyphCache::release() {
  m_entries.clear();
  // m_low points into m_entries, so both have to be emptied together.
  m_low.fill(nullptr);
  m_p_probe.reset();
  m_p_text.reset();
}

GlyphCache::Entry& GlyphCache::load(char32_t code) {
  // The address is kept in m_low, so entries must stay where they are as others are added.
  Entry& e = m_entries[code];
  if (code < m_low.size())
    m_low[code] = &e;
  GlyphQuad& q = e.quad;
  const unsigned int size = m_geometry.glyphSize();
  const Vector offset = m_geometry.rectangleOffset();
  // Even a glyph without a quad paints its background rectangle, so the reach starts from that and
  // can only grow.
  q.reach = {offset.getX(), offset.getY(), offset.getX() + m_geometry.cellWidth(),
             offset.getY() + m_geometry.cellHeight()};
  if (code != U' ' && code != U'\t' && code != U'\n' && code != U'\r') {
    const CellGlyph glyph = cellGlyph(*m_p_font, code, size);
    const std::array<float, 4>& b = glyph.bounds;
    const std::array<int, 4>& t = glyph.texture_rect;
    // Glyph bounds are relative to the baseline, which lies one character size below the text's
    // top. With size 16, a top of -12 and a height of 12, the padded quad runs from 16 - 13 = 3 to
    // 16 + 1 = 17.
    const float baseline = static_cast<float>(size);
    q.visible = true;
    q.left = b[0] - GLYPH_PADDING;
    q.right = b[0] + b[2] + GLYPH_PADDING;
    q.top = baseline + (b[1] - GLYPH_PADDING);
    q.bottom = baseline + (b[1] + b[3] + GLYPH_PADDING);
    // The texture rectangle grows by the same padding as the quad, so the glyph is not stretched.
    q.u1 = static_cast<float>(t[0]) - GLYPH_PADDING;
    q.v1 = static_cast<float>(t[1]) - GLYPH_PADDING;
    q.u2 = static_cast<float>(t[0] + t[2]) + GLYPH_PADDING;
    q.v2 = static_cast<float>(t[1] + t[3]) + GLYPH_PADDING;
    q.reach = {std::min(q.reach.x0, q.left), std::min(q.reach.y0, q.top),
               std::max(q.reach.x1, q.right), std::max(q.reach.y1, q.bottom)};
  }
  // Whether the glyph, drawn in a tile's slot of the atlas, stays inside it.
  const PixelBox cover = m_geometry.rectangleCover(Vector(0, 0));
  // The slot is taken as two cells wide and two high, starting the margins left of and above the
  // background rectangle.
  const float left = cover.x0 - TileAtlas::TILE_MARGIN_X * m_geometry.cellWidth();
  const float top = cover.y0 - TileAtlas::TILE_MARGIN_Y * m_geometry.cellHeight();
  q.fits_slot = !q.visible || (q.left >= left && q.right <= left + 2 * m_geometry.cellWidth() &&
                               q.top >= top && q.bottom <= top + 2 * m_geometry.cellHeight());
  return e;
}

// The probe is six cells wide and three high. The glyph is drawn with its origin at cell (1, 1),
// leaving room around it for ink that spills, and the tile's slot is copied from column 4 on.
// Returns true when no ink leaves the background rectangle.
bool GlyphCache::probe(char32_t code, Entry& e, TileAtlas& atlas) {
  const float w = m_geometry.cellWidth();
  const float h = m_geometry.cellHeight();
  if (m_p_probe == nullptr) {
    m_p_probe = std::make_unique<sf::RenderTexture>();
    m_p_text = makeText(*m_p_font, "", 30);
    if (!makeTexture(*m_p_probe, sf::Vector2u(static_cast<unsigned int>(6 * w),
                                              static_cast<unsigned int>(3 * h))))
      m_p_probe.reset();
  }
  if (m_p_probe == nullptr) {
    // Without a probe nothing is known to stay in its cell or to tile alike.
    e.stays_in_cell = 0;
    // The cautious answer: reach() then reports that the glyph does not tile, and the ink box is
    // the whole four by three cells that would have been searched.
    e.tile_differs = true;
    e.ink = {-w, -h, 3 * w, 2 * h};
    return false;
  }
  // White on black matches the glyph drawn directly below, so the two can be compared pixel by
  // pixel.
  const TileKey tile = {code, toRgb(WHITE), toRgb(BLACK)};
  int slot = atlas.slotOf(tile);
  if (slot < 0) {
    atlas.forget();  // no frame's slots are given out while glyphs are learnt
    slot = std::max(atlas.slotOf(tile), 0);
  }
  atlas.drawNewTiles(false);  // the tile is read on the GPU only
  sf::RenderTexture& probe = *m_p_probe;
  probe.clear(sf::Color::Black);
  drawCellGlyph(probe, *m_p_text, code, m_geometry.glyphSize(), sf::Color::White,
                sf::Vector2f(w, h));
  sf::Sprite copy = makeSprite(atlas.texture(), atlas.slotRect(slot));
  copy.setPosition(sf::Vector2f(4 * w, 0));
  // Without blending the tile's texels replace what is there, so the comparison sees them
  // unchanged.
  probe.draw(copy, sf::RenderStates(sf::BlendNone));
  // The texture must be finished with display() before its pixels are read.
  probe.display();
  const sf::Image image = probe.getTexture().copyToImage();
  const PixelBox cover = m_geometry.rectangleCover(Vector(w, h));
  bool differs = false;
  // The tile's pixels the copy takes: its rectangle's, TILE_MARGIN cells into the slot.
  const unsigned int tile_x = static_cast<unsigned int>(4 * w + TileAtlas::TILE_MARGIN_X * w);
  const unsigned int tile_y = static_cast<unsigned int>(TileAtlas::TILE_MARGIN_Y * h);
  for (unsigned int y = 0; y < static_cast<unsigned int>(h); y++)
    for (unsigned int x = 0; x < static_cast<unsigned int>(w); x++)
      differs = differs || pixelAt(image, static_cast<unsigned int>(cover.x0) + x,
                                   static_cast<unsigned int>(cover.y0) + y) !=
                               pixelAt(image, tile_x + x, tile_y + y);
  e.tile_differs = differs;
  PixelBox ink = {0, 0, 0, 0};
  bool spills = false;
  for (unsigned int y = 0; y < image.getSize().y; y++) {
    // Columns from 4 * w on hold the tile's copy and must not count as ink.
    for (unsigned int x = 0; x < static_cast<unsigned int>(4 * w); x++) {
      const sf::Color pixel = pixelAt(image, x, y);
      if (pixel.r == 0 && pixel.g == 0 && pixel.b == 0)
        continue;
      // The ink box, relative to the cell's pixel origin.
      const PixelBox lit = {static_cast<float>(x) - w, static_cast<float>(y) - h,
                            static_cast<float>(x) + 1 - w, static_cast<float>(y) + 1 - h};
      ink = ink.joined(lit);
      const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
      // The pixel's centre decides: with a rectangle from 7 to 15, pixel 14 (centre 14.5) is
      // inside and pixel 15 (centre 15.5) spills.
      spills = spills || !(cx > cover.x0 && cx < cover.x1 && cy > cover.y0 && cy < cover.y1);
    }
  }
  e.ink = ink;
  // For white ink on black the red channel is the glyph's coverage. It is stored row by row over
  // the ink box, and adding w and h leads back to image pixels.
  e.ink_alpha.clear();
  for (float y = ink.y0; y < ink.y1; y++)
    for (float x = ink.x0; x < ink.x1; x++)
      e.ink_alpha.push_back(
          pixelAt(image, static_cast<unsigned int>(x + w), static_cast<unsigned int>(y + h)).r);
  e.stays_in_cell = spills ? 0 : 1;
  return !spills;
}

GlyphReach GlyphCache::reach(char32_t code, TileAtlas& atlas) {
  const GlyphQuad& q = quad(code);
  GlyphReach g;
  g.reach = q.reach;
  // Such a glyph keeps tiles false, so CellGrid puts its cells into the overlay.
  if (!atlas.isReady() || !q.fits_slot)
    return g;
  // The result is not used. The call comes first because tileDiffers() and inkBox() are given no
  // atlas to probe with.
  staysInCell(code, atlas);
  g.tiles = !tileDiffers(code);
  const PixelBox& lit = inkBox(code);
  const PixelBox o = m_geometry.rectangleCover(Vector(0, 0));
  const float w = m_geometry.cellWidth(), h = m_geometry.cellHeight();
  // Bounding by 0 keeps the cell's own slot in the range. With cells 8 wide and the rectangle
  // starting at -1, ink from 0 to 9 ends in column floor((9 - 1 + 1) / 8) = 1, so it spills one
  // slot to the right.
  if (!lit.isEmpty())
    g.slots = {std::min(floorToInt((lit.x0 - o.x0) / w), 0),
               std::max(floorToInt((lit.x1 - 1 - o.x0) / w), 0),
               std::min(floorToInt((lit.y0 - o.y0) / h), 0),
               std::max(floorToInt((lit.y1 - 1 - o.y0) / h), 0)};
  return g;
}

}  // namespace qw
