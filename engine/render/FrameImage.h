#pragma once

#include <SFML/Graphics.hpp>
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/CellGeometry.h"
#include "render/PictureTexture.h"

namespace qw {

// The grid's picture: the window's pixels composed on the CPU from the tiles
// of the grid's slots, kept in a window-sized texture (PictureTexture) and
// drawn as one quad, whole texels onto whole pixels (no filtering, no
// blending on a cleared buffer).
// Invariants:
// - the texture holds, slot by slot, the pixels of the tile set() last
//   (TRANSPARENT: pixels of alpha 0, which leave the window's as they are);
// - a slot set to what it holds already is neither composed nor uploaded
//   again: only the band of pixel rows holding slots that changed is.
class FrameImage {
 public:
  static constexpr int TRANSPARENT = -1;
  static constexpr int FORGOTTEN = -2;

  // Composes frames of `geometry`'s slots for `target` from now on, in the
  // window's pixel order when `window_order` can be had (PictureTexture);
  // false when the texture cannot be made (then nothing is drawn). For
  // another window, release() first.
  bool prepare(sf::RenderTarget& target, const CellGeometry& geometry, bool window_order);
  void release();

  // Sets slot `index` (in rows from the first slot, as CellGrid keeps them)
  // to the tile of `pixels` (the tile's cell-sized pixels, RGBA, in rows) or
  // to TRANSPARENT (null); the pixels in getOrder().
  void set(std::size_t index, int tile, const std::uint32_t* pixels) {
    if (m_tiles[index] == tile)
      return;
    m_tiles[index] = tile;
    compose(index, pixels);
  }
  // Every slot's tile is to be set again (the tiles' slots were given to
  // other tiles).
  void forget() { std::fill(m_tiles.begin(), m_tiles.end(), FORGOTTEN); }
  // The order of the tiles' pixels that set() takes.
  PixelOrder getOrder() const { return m_texture.getOrder(); }
  // Uploads what changed and draws the picture over the whole window: with
  // `blend` slots set TRANSPARENT show what is under them, else the picture
  // replaces every pixel. True when drawn as a copy of texels.
  bool draw(sf::RenderTarget& target, bool blend);

  // The picture's pixels, rows of the grid's width, and the band of rows
  // [y0, y1) composed since the last call of takeShownBand() (for a copy of
  // the picture kept elsewhere: the window's, see SharedPicture).
  const std::uint32_t* data() const { return m_pixels.data(); }
  std::array<int, 2> takeShownBand() {
    const std::array<int, 2> band = {m_shown_y0, m_shown_y1};
    m_shown_y0 = m_geometry.window_height;
    m_shown_y1 = 0;
    return band;
  }
  // The picture's pixels, in rows of getWidth() window pixels, in
  // getOrder(), for ink blended into them after the frame's set() calls
  // (each slot blended into then markBlended()); empty before prepare().
  std::uint32_t* pixels() { return m_pixels.data(); }
  int getWidth() const { return m_is_ready ? m_geometry.window_width : 0; }
  // Pixel rows [y0, y1) of slot `index` hold ink that is not its tile's: the
  // rows are uploaded with the frame, and the slot is composed again at its
  // next set(), whatever tile it gets.
  void markBlended(std::size_t index, int y0, int y1) {
    m_tiles[index] = FORGOTTEN;
    m_changed_y0 = std::min(m_changed_y0, y0);
    m_changed_y1 = std::max(m_changed_y1, y1);
    m_shown_y0 = std::min(m_shown_y0, y0);
    m_shown_y1 = std::max(m_shown_y1, y1);
  }

  // The pixels of `box` (whole pixels, within the picture) hold what no tile
  // does: every slot it meets is composed again at its next set(), and its
  // rows are uploaded and shown with the frame.
  void markDrawn(const PixelBox& box);

  // Slots composed and pixel rows uploaded since prepare().
  std::uint64_t composedSlots() const { return m_composed_slots; }
  std::uint64_t uploadedRows() const { return m_uploaded_rows; }

 private:
  void compose(std::size_t index, const std::uint32_t* pixels);

  CellGeometry m_geometry;
  int m_columns = 0;
  int m_cell_w = 0, m_cell_h = 0;
  int m_origin_x = 0, m_origin_y = 0;  // the first slot's top left pixel
  std::vector<int> m_tiles;            // by slot, the tile it holds
  std::vector<std::uint32_t> m_pixels;
  int m_changed_y0 = 0, m_changed_y1 = 0;  // pixel rows to upload
  int m_shown_y0 = 0, m_shown_y1 = 0;      // pixel rows composed since takeShownBand()
  PictureTexture m_texture;
  bool m_is_ready = false;
  std::uint64_t m_composed_slots = 0, m_uploaded_rows = 0;
};

}  // namespace qw
