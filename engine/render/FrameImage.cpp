/*
 * Keeps a window-sized pixel array up to date slot by slot and passes its changed rows to a
 * texture. After prepare() succeeds, a frame's set() calls reach compose() for slots whose tile
 * changed, markDrawn() records pixels drawn by other means, and draw() uploads and shows the
 * result. Two bands of rows grow together but are emptied apart, the changed one by draw() and the
 * shown one by takeShownBand(), so neither reader loses rows to the other.
 */
#include "render/FrameImage.h"

#include <algorithm>
#include <cstring>

namespace qw {

bool FrameImage::prepare(sf::RenderTarget& target, const CellGeometry& geometry,
                         bool window_order) {
  m_is_ready = false;  // the texture is made anew, the copy shader kept
  m_geometry = geometry;
  const std::array<int, 2> first = geometry.firstSlot();
  const std::array<int, 2> last = geometry.lastSlot();
  m_columns = std::max(last[0] - first[0] + 1, 0);
  const int rows = std::max(last[1] - first[1] + 1, 0);
  // Slots are composed in whole pixels, so any fraction of the cell size is cut off here.
  m_cell_w = static_cast<int>(geometry.cellWidth());
  m_cell_h = static_cast<int>(geometry.cellHeight());
  const PixelBox origin = geometry.rectangleCover(Vector(0, 0));
  m_origin_x = static_cast<int>(origin.x0) + first[0] * m_cell_w;
  // If the rectangle of cell row 0 starts at pixel row 3 and cells are 16 high, first slot row -1
  // starts at 3 - 16 = -13, and compose() clips the part above the window.
  m_origin_y = static_cast<int>(origin.y0) + first[1] * m_cell_h;
  const int width = geometry.window_width, height = geometry.window_height;
  if (!m_texture.create(target, width, height, window_order)) {
    release();
    return false;
  }
  m_is_ready = true;
  // Tiles and pixels start out in agreement: a slot first set to TRANSPARENT needs no composing.
  m_tiles.assign(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(rows), TRANSPARENT);
  m_pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  // Both bands start as the whole height, because the new texture has received no pixels yet.
  m_changed_y0 = m_shown_y0 = 0;
  m_changed_y1 = m_shown_y1 = height;
  return true;
}

void FrameImage::release() {
  m_texture.release();
  m_is_ready = false;
  m_tiles.clear();
  m_pixels.clear();
  // clear() alone would keep the window-sized allocation.
  m_pixels.shrink_to_fit();
}

void FrameImage::compose(std::size_t index, const std::uint32_t* pixels) {
  m_composed_slots++;
  const int width = m_geometry.window_width, height = m_geometry.window_height;
  const int column = static_cast<int>(index % static_cast<std::size_t>(m_columns));
  const int row = static_cast<int>(index / static_cast<std::size_t>(m_columns));
  const int sx = m_origin_x + column * m_cell_w, sy = m_origin_y + row * m_cell_h;
  const int x0 = std::max(sx, 0), x1 = std::min(sx + m_cell_w, width);
  const int y0 = std::max(sy, 0), y1 = std::min(sy + m_cell_h, height);
  if (x0 >= x1 || y0 >= y1)
    return;
  // Only the part within the window is copied. A slot starting at x = -1 with cells 8 wide gives a
  // run of 7 pixels, read from the tile's second column on.
  const std::size_t run = static_cast<std::size_t>(x1 - x0);
  for (int y = y0; y < y1; y++) {
    std::uint32_t* p_out = m_pixels.data() + static_cast<std::size_t>(y) * width + x0;
    if (pixels == nullptr)
      std::fill(p_out, p_out + run, 0u);
    else
      std::memcpy(p_out, pixels + (y - sy) * m_cell_w + (x0 - sx), run * sizeof(std::uint32_t));
  }
  m_changed_y0 = std::min(m_changed_y0, y0);
  m_changed_y1 = std::max(m_changed_y1, y1);
  m_shown_y0 = std::min(m_shown_y0, y0);
  m_shown_y1 = std::max(m_shown_y1, y1);
}

void FrameImage::markDrawn(const PixelBox& box) {
  if (box.isEmpty() || m_tiles.empty())
    return;
  // The check for empty tiles above also keeps this division from a column count of 0.
  const int rows = static_cast<int>(m_tiles.size()) / m_columns;
  const auto slot = [](float pixel, int origin, int size) {
    return floorToInt((pixel - static_cast<float>(origin)) / static_cast<float>(size));
  };
  const int c0 = std::max(slot(box.x0, m_origin_x, m_cell_w), 0);
  // x1 is exclusive, so the last pixel is x1 - 1: with slots 8 wide from 0, a box from 0 to 8
  // touches column 0 alone.
  const int c1 = std::min(slot(box.x1 - 1, m_origin_x, m_cell_w), m_columns - 1);
  const int r0 = std::max(slot(box.y0, m_origin_y, m_cell_h), 0);
  const int r1 = std::min(slot(box.y1 - 1, m_origin_y, m_cell_h), rows - 1);
  for (int r = r0; r <= r1; r++)
    for (int c = c0; c <= c1; c++)
      m_tiles[static_cast<std::size_t>(r * m_columns + c)] = FORGOTTEN;
  // These rows are not clamped and draw() indexes m_pixels with them, so the box must lie within
  // the picture.
  const int y0 = static_cast<int>(box.y0), y1 = static_cast<int>(box.y1);
  m_changed_y0 = std::min(m_changed_y0, y0);
  m_changed_y1 = std::max(m_changed_y1, y1);
  m_shown_y0 = std::min(m_shown_y0, y0);
  m_shown_y1 = std::max(m_shown_y1, y1);
}

bool FrameImage::draw(sf::RenderTarget& target, bool blend) {
  if (!m_is_ready)
    return false;
  const std::size_t width = static_cast<std::size_t>(m_geometry.window_width);
  if (m_changed_y0 < m_changed_y1) {
    m_texture.update(target, m_pixels.data() + static_cast<std::size_t>(m_changed_y0) * width,
                     m_changed_y0, m_changed_y1 - m_changed_y0);
    m_uploaded_rows += static_cast<std::uint64_t>(m_changed_y1 - m_changed_y0);
  }
  // An empty band has its start at the bottom and its end at 0, so the next min and max take on
  // the first rows marked. With nothing changed, the texture is drawn again without an upload.
  m_changed_y0 = m_geometry.window_height;
  m_changed_y1 = 0;
  return m_texture.draw(target, blend);
}

}  // namespace qw
