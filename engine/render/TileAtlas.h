#pragma once

#include <SFML/Graphics.hpp>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include <qw/Rgb.h>

#include "render/CellGeometry.h"
#include "render/PictureTexture.h"

namespace qw {

// A tile: a character's glyph in a colour on a background colour.
struct TileKey {
  char32_t code;
  Rgb color, background;
  bool operator==(const TileKey& o) const {
    return code == o.code && color == o.color && background == o.background;
  }
};

// The tiles: every (code point, glyph colour, background colour) a frame
// uses, drawn once the literal way (the cell's rectangle shape, then its cell
// glyph, drawCellGlyph) and kept in a render texture, and each tile's
// cell-sized pixels read back from it once, for the frame's picture
// (FrameImage).
// Invariants:
// - the atlas holds the tiles in use only: each tile gets the next free slot
//   when first needed, and the texture grows by rows when they are all taken
//   (then every tile is drawn again, in the slot it had); when the most rows
//   are full, slotOf() gives no slot and the caller forgets every tile
//   (forget()) and starts the frame's slots again;
// - a tile sits in a slot of twice the cell's size, TILE_MARGIN cells in from
//   the slot's corner, so that a glyph reaching out of its cell when the tile
//   is drawn paints only its own slot; its rectangle covers the tile's pixels
//   at the same fractions of a pixel as in the window;
// - tiles are drawn in a staging texture no larger than the window, then
//   copied texel for texel (no filtering) into their slots: the rasteriser's
//   error in a glyph's interpolated texture coordinates grows with the
//   fragment's distance from the target's origin, and a glyph sampled between
//   texel centres (SFML 2.5's bold quads are a pixel smaller than their
//   texture rectangles) is filtered by it: drawn in place in the first rows
//   of a 4096-pixel atlas (past 8192 tiles; rows are kept bottom up, so those
//   lie 3,500 pixels and more from the origin), some came out a level off in
//   a channel at their edges;
// - textures belong to the window's OpenGL contexts: release() before the
//   window goes.
class TileAtlas {
 public:
  static constexpr int TILES_PER_ROW = 128;
  static constexpr float TILE_MARGIN_X = 0.5f;
  static constexpr float TILE_MARGIN_Y = 0.5f;
  // Rows of slots the atlas starts with (a title screen's tiles fit in one),
  // and the most it grows to.
  static constexpr int FIRST_ROWS = 1;
  static constexpr int MAX_ROWS = 128;

  TileAtlas();
  ~TileAtlas();

  // Makes the textures once, for this geometry and font, the tiles' pixels
  // to be read back in `order`; false when any cannot be made or the cells
  // are not whole pixels (then no cell is a tile).
  bool prepare(const CellGeometry& geometry, const sf::Font& font,
               PixelOrder order = PixelOrder::Rgba);
  bool isReady() const { return m_is_ready; }
  PixelOrder getOrder() const { return m_order; }
  // Forgets every texture and tile (the window goes, or gets another font).
  void release();
  // Forgets every tile, keeping the texture; slots given out before are void.
  void forget();
  // How many times the tiles were forgotten (slots kept from before a change
  // are void).
  int getForgetCount() const { return m_forget_count; }
  // Tiles drawn so far (each time one is drawn).
  std::uint64_t getDrawCount() const { return m_draw_count; }

  // The tile's slot, given it (and the tile queued to be drawn) on first use;
  // -1 when every slot is taken (or the driver refused a larger texture).
  int slotOf(const TileKey& tile);
  // Draws the queued tiles; with `read_back`, reads back their pixels and
  // those of the tiles drawn before without (a read costs as much as the
  // whole atlas texture: a glyph probe, which reads the atlas on the GPU
  // only, leaves it to the next frame's).
  void drawNewTiles(bool read_back = true);
  // After drawNewTiles(true): the pixels of the tile in `slot` that its cell's
  // rectangle covers, in the order prepare() was given, in rows of the
  // cell's width.
  const std::uint32_t* pixels(int slot) const {
    return m_pixels.data() + static_cast<std::size_t>(slot) * m_tile_pixels;
  }

  // A slot's column and row in the atlas.
  static int slotColumn(int slot) { return slot % TILES_PER_ROW; }
  static int slotRow(int slot) { return slot / TILES_PER_ROW; }
  // The slot's rectangle in the atlas texture: left, top, width, height.
  std::array<int, 4> slotRect(int slot) const;
  // Slots given out, and the atlas's size in pixels.
  int getTileCount() const { return static_cast<int>(m_tile_in_slot.size()); }
  sf::Vector2u getSize() const;
  const sf::Texture& texture() const { return m_p_atlas->getTexture(); }

 private:
  struct KeyHash {
    std::size_t operator()(const TileKey& k) const {
      const std::uint64_t colors = (static_cast<std::uint64_t>(k.color.r) << 40) |
                                   (static_cast<std::uint64_t>(k.color.g) << 32) |
                                   (static_cast<std::uint64_t>(k.color.b) << 24) |
                                   (static_cast<std::uint64_t>(k.background.r) << 16) |
                                   (static_cast<std::uint64_t>(k.background.g) << 8) |
                                   k.background.b;
      return std::hash<std::uint64_t>()((colors * 0x9E3779B97F4A7C15ull) ^ k.code);
    }
  };
  // Sizes the atlas for `rows` rows of slots.
  bool resize(int rows);
  // Draws the tiles in the staging texture and copies them into their slots.
  void drawStaged(const int* p_begin, const int* p_end);

  CellGeometry m_geometry;
  bool m_tried = false;
  bool m_is_ready = false;
  std::unordered_map<TileKey, int, KeyHash> m_slot_of;
  std::vector<TileKey> m_tile_in_slot;  // by slot
  int m_rows = 0;                       // rows of slots the atlas holds
  int m_forget_count = 0;
  std::uint64_t m_draw_count = 0;
  int m_staging_columns = 0;  // slots in the staging texture's one row
  std::vector<int> m_new_slots;
  std::vector<int> m_unread_slots;  // drawn, their pixels not read back yet
  std::vector<sf::Vertex> m_copy;   // quads from the staging texture into slots
  std::size_t m_tile_pixels = 0;    // pixels of a cell
  PixelOrder m_order = PixelOrder::Rgba;
  std::vector<std::uint32_t> m_pixels;  // by slot, its tile's cell pixels
  std::unique_ptr<sf::RenderTexture> m_p_atlas;
  std::unique_ptr<sf::RenderTexture> m_p_staging;
  std::unique_ptr<sf::RectangleShape> m_p_rectangle;
  std::unique_ptr<sf::Text> m_p_text;
};

}  // namespace qw
