/*
 * Keeps each glyph and background pair as a tile in a GPU texture, with a copy of its pixels in
 * memory for those who ask. prepare() comes first; slotOf() then numbers tiles in order of first
 * use and queues the new ones, and drawNewTiles() draws the queue by way of the staging texture. A
 * slot passes from m_new_slots to m_unread_slots when drawn, and leaves the latter once its pixels
 * are read back. The slot number ties everything together: it gives the place in the texture, the
 * key in m_tile_in_slot and the offset in m_pixels.
 */
#include "render/TileAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "render/GraphicsCompat.h"
#include "render/PaintContext.h"

namespace qw {

TileAtlas::TileAtlas() = default;

TileAtlas::~TileAtlas() = default;

void TileAtlas::release() {
  m_p_text.reset();
  m_p_rectangle.reset();
  m_p_atlas.reset();
  m_p_staging.reset();
  // Lets the next prepare() build everything again, with another geometry or font.
  m_tried = false;
  m_is_ready = false;
  m_slot_of.clear();
  m_tile_in_slot.clear();
  m_rows = 0;
  m_new_slots.clear();
  m_unread_slots.clear();
  m_pixels.clear();
  m_pixels.shrink_to_fit();
}

// The queues must go with the keys, since their slots index m_tile_in_slot. Numbering starts again
// at 0 while m_rows stays, so a grown atlas keeps its room.
void TileAtlas::forget() {
  m_slot_of.clear();
  m_tile_in_slot.clear();
  m_new_slots.clear();
  m_unread_slots.clear();
  m_forget_count++;
}

bool TileAtlas::prepare(const CellGeometry& geometry, const sf::Font& font, PixelOrder order) {
  // The first answer stands until release(): a later call's geometry, font and order are ignored.
  if (m_tried)
    return m_is_ready;
  m_tried = true;
  m_geometry = geometry;
  m_order = order;
  const float w = geometry.cellWidth();
  const float h = geometry.cellHeight();
  if (std::floor(w) != w || std::floor(h) != h || w < 1 || h < 1)
    return false;
  m_tile_pixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  m_p_atlas = std::make_unique<sf::RenderTexture>();
  m_p_staging = std::make_unique<sf::RenderTexture>();
  // The staging texture: one row of as many slots as the window is wide (up
  // to a row of the atlas), and at least one.
  const int slot_w = static_cast<int>(2 * w);
  const int slot_h = static_cast<int>(2 * h);
  // With cells 10 pixels wide a slot takes 20, so a window of 1280 gets 64 staging slots. A window
  // narrower than a slot would give 0, which is raised to 1.
  m_staging_columns = std::clamp(geometry.window_width / std::max(slot_w, 1), 1, TILES_PER_ROW);
  if (!makeTexture(*m_p_staging, sf::Vector2u(static_cast<unsigned int>(m_staging_columns * slot_w),
                                              static_cast<unsigned int>(slot_h))) ||
      !resize(FIRST_ROWS)) {
    // release() also clears m_tried; it is set again so that a failure is remembered and not
    // retried on each call.
    release();
    m_tried = true;
    return false;
  }
  m_p_rectangle = std::make_unique<sf::RectangleShape>(sf::Vector2f(0, 0));
  m_p_text = makeText(font, "", 30);
  m_is_ready = true;
  return true;
}

// For cells of 10 by 20 pixels, one row of slots makes a texture of 2560 by 40. m_rows changes
// only once the texture is made.
bool TileAtlas::resize(int rows) {
  const float w = m_geometry.cellWidth();
  const float h = m_geometry.cellHeight();
  const unsigned int atlas_width = static_cast<unsigned int>(TILES_PER_ROW * 2 * w);
  const unsigned int atlas_height = static_cast<unsigned int>(static_cast<float>(rows) * 2 * h);
  if (!makeTexture(*m_p_atlas, sf::Vector2u(atlas_width, atlas_height)))
    return false;
  m_rows = rows;
  // A new texture holds nothing: every tile is drawn again, in its slot.
  m_new_slots.clear();
  // When slotOf() grows the atlas, the tile it is adding is not counted yet; it queues that one
  // itself afterwards, so no slot is queued twice.
  for (int slot = 0; slot < getTileCount(); slot++)
    m_new_slots.push_back(slot);
  return true;
}

int TileAtlas::slotOf(const TileKey& tile) {
  const auto found = m_slot_of.find(tile);
  if (found != m_slot_of.end())
    return found->second;
  const int slot = getTileCount();
  // Rows double from 1 up to 128, which is 16384 tiles: slot 128 is the first to need a second
  // row. A refusal returns before the tile is recorded, leaving the maps as they were.
  if (slot >= m_rows * TILES_PER_ROW &&
      (m_rows >= MAX_ROWS || !resize(std::min(2 * m_rows, MAX_ROWS))))
    return -1;
  m_tile_in_slot.push_back(tile);
  m_slot_of.emplace(tile, slot);
  m_new_slots.push_back(slot);
  return slot;
}

sf::Vector2u TileAtlas::getSize() const {
  return m_p_atlas == nullptr ? sf::Vector2u(0, 0) : m_p_atlas->getSize();
}

// Slot 130 with cells of 10 by 20 pixels is column 2, row 1, which gives {40, 40, 20, 40}.
std::array<int, 4> TileAtlas::slotRect(int slot) const {
  const int slot_w = static_cast<int>(2 * m_geometry.cellWidth());
  const int slot_h = static_cast<int>(2 * m_geometry.cellHeight());
  return {slotColumn(slot) * slot_w, slotRow(slot) * slot_h, slot_w, slot_h};
}

void TileAtlas::drawNewTiles(bool read_back) {
  if (!m_new_slots.empty()) {
    const std::size_t staged = static_cast<std::size_t>(m_staging_columns);
    // The staging texture holds one row, so the queue is cut to its length: 150 new tiles with 64
    // staging slots go as 64, 64 and 22.
    for (std::size_t first = 0; first < m_new_slots.size(); first += staged) {
      const std::size_t last = std::min(first + staged, m_new_slots.size());
      drawStaged(m_new_slots.data() + first, m_new_slots.data() + last);
    }
    // The render texture's content is up to date for reading only after display(); one call serves
    // all the batches.
    m_p_atlas->display();
    // Slots drawn without a read-back wait here for a later call that asks for one.
    m_unread_slots.insert(m_unread_slots.end(), m_new_slots.begin(), m_new_slots.end());
    m_new_slots.clear();
  }
  if (!read_back || m_unread_slots.empty())
    return;
  // The drawn tiles' pixels, read back once.
  const sf::Image image = m_p_atlas->getTexture().copyToImage();
  const std::uint8_t* p_image = image.getPixelsPtr();
  const std::size_t image_width = image.getSize().x;
  const int cell_w = static_cast<int>(m_geometry.cellWidth());
  const int cell_h = static_cast<int>(m_geometry.cellHeight());
  // Growing keeps the pixels already read for lower slots, so only the unread ones are copied
  // below.
  m_pixels.resize(m_tile_in_slot.size() * m_tile_pixels);
  for (const int slot : m_unread_slots) {
    const std::array<int, 4> rect = slotRect(slot);
    // Skips the margin, so that only the cell's own pixels are copied: 5 pixels in for a cell 10
    // wide. This must match where drawStaged() puts the tile.
    const int x0 = rect[0] + static_cast<int>(TILE_MARGIN_X * m_geometry.cellWidth());
    const int y0 = rect[1] + static_cast<int>(TILE_MARGIN_Y * m_geometry.cellHeight());
    std::uint32_t* p_out = m_pixels.data() + static_cast<std::size_t>(slot) * m_tile_pixels;
    for (int y = 0; y < cell_h; y++)
      std::memcpy(
          p_out + y * cell_w,
          p_image +
              (static_cast<std::size_t>(y0 + y) * image_width + static_cast<std::size_t>(x0)) * 4,
          static_cast<std::size_t>(cell_w) * 4);
    // Swaps the lowest and third bytes and keeps the other two: 0xff332211 becomes 0xff112233.
    if (m_order == PixelOrder::Bgra)
      for (std::uint32_t* p = p_out; p != p_out + m_tile_pixels; p++)
        *p = (*p & 0xff00ff00u) | ((*p & 0xffu) << 16) | ((*p >> 16) & 0xffu);
  }
  m_unread_slots.clear();
}

// The range may hold at most m_staging_columns slots, as each tile takes the next place in the
// staging row.
void TileAtlas::drawStaged(const int* p_begin, const int* p_end) {
  const float w = m_geometry.cellWidth();
  const float h = m_geometry.cellHeight();
  const float slot_w = 2 * w, slot_h = 2 * h;
  const Vector offset = m_geometry.rectangleOffset();
  const PixelBox cover = m_geometry.rectangleCover(Vector(0, 0));
  sf::RenderTexture& staging = *m_p_staging;
  sf::RectangleShape& rectangle = *m_p_rectangle;
  sf::Text& text = *m_p_text;
  // Wipes the previous batch, whose tiles lay in the same places.
  staging.clear(sf::Color::Transparent);
  m_copy.clear();
  for (const int* p_slot = p_begin; p_slot != p_end; ++p_slot) {
    const int slot = *p_slot;
    const TileKey& tile = m_tile_in_slot[static_cast<std::size_t>(slot)];
    // The staging slot's corner, and the pixel origin of a cell whose
    // rectangle covers the tile in it.
    const int k = static_cast<int>(p_slot - p_begin);
    const float sx = static_cast<float>(k) * slot_w;
    const float sy = 0;
    // Taking off the cover's corner makes the covered pixels, not the cell's origin, begin at the
    // margin, where the read-back looks for them.
    const float x = sx + TILE_MARGIN_X * w - cover.x0;
    const float y = sy + TILE_MARGIN_Y * h - cover.y0;
    rectangle.setSize(sf::Vector2f(w, h));
    rectangle.setFillColor(windowColor(tile.background));
    rectangle.setPosition(sf::Vector2f(x + offset.getX(), y + offset.getY()));
    // The background goes first, as the glyph is drawn over it.
    staging.draw(rectangle, sf::RenderStates::Default);
    drawCellGlyph(staging, text, tile.code, m_geometry.glyphSize(), windowColor(tile.color),
                  sf::Vector2f(x, y));
    // The staging slot onto the tile's slot, whole pixels onto whole pixels.
    const float ax = static_cast<float>(slotColumn(slot)) * slot_w;
    const float ay = static_cast<float>(slotRow(slot)) * slot_h;
    const sf::Color white = sf::Color::White;
    const sf::Vertex top_left = PaintContext::vertex(ax, ay, white, sx, sy);
    const sf::Vertex top_right = PaintContext::vertex(ax + slot_w, ay, white, sx + slot_w, sy);
    const sf::Vertex bottom_left = PaintContext::vertex(ax, ay + slot_h, white, sx, sy + slot_h);
    const sf::Vertex bottom_right =
        PaintContext::vertex(ax + slot_w, ay + slot_h, white, sx + slot_w, sy + slot_h);
    m_copy.insert(m_copy.end(),
                  {top_left, top_right, bottom_left, bottom_left, top_right, bottom_right});
  }
  // Needed before the staging texture is sampled by the copy.
  staging.display();
  m_draw_count += static_cast<std::uint64_t>(p_end - p_begin);
  // Without blending the copy replaces all four channels, so even the transparent margins
  // overwrite what a reused slot held before forget().
  sf::RenderStates copy(sf::BlendNone);
  copy.texture = &staging.getTexture();
  m_p_atlas->draw(m_copy.data(), m_copy.size(), sf::PrimitiveType::Triangles, copy);
}

}  // namespace qw
