#pragma once

#include <SFML/Graphics.hpp>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <qw/Color.h>

#include "render/CellGeometry.h"

namespace qw {

// The tiles: every (character byte, glyph colour, background colour) a frame
// uses, drawn once the literal way (the cell's rectangle shape, then its bold
// one-character text) into a render texture, and the shaders that copy them
// into the window through a grid texture holding each cell's tile slot.
// Invariants:
// - a tile sits in a slot of twice the cell's size, TILE_MARGIN cells in from
//   the slot's corner, so that a glyph reaching out of its cell when the tile
//   is drawn paints only its own slot; its rectangle covers the tile's pixels
//   at the same fractions of a pixel as in the window;
// - where a tile lies changes how the glyph's texture is sampled in the last
//   bit; slots in rows of TILES_PER_ROW sample as the window does (glyphs that
//   do not are found by the ink probe and batched instead);
// - textures belong to the window's OpenGL contexts: release() before the
//   window goes.
class TileAtlas {
 public:
  static constexpr int TILE_COLORS = 8;
  static constexpr int TILE_COUNT = 256 * TILE_COLORS * TILE_COLORS;
  static constexpr int TILES_PER_ROW = 128;
  static constexpr float TILE_MARGIN_X = 0.5f;
  static constexpr float TILE_MARGIN_Y = 0.5f;

  static int tileOf(char ch, Color color, Color background) {
    return static_cast<unsigned char>(ch) * TILE_COLORS * TILE_COLORS +
           static_cast<int>(color) * TILE_COLORS + static_cast<int>(background);
  }

  TileAtlas();
  ~TileAtlas();

  // Makes the shaders, the atlas and the grid texture once, for this geometry
  // and font; false when any cannot be made (then no cell is a tile).
  bool prepare(const CellGeometry& geometry, const sf::Font& font);
  bool isReady() const { return m_is_ready; }
  bool wasTried() const { return m_tried; }
  // Forgets every texture and tile (the window goes, or gets another font).
  void release();

  // Whether the tile is drawn or queued to be (by tile, 0 or 1).
  const std::uint8_t* readyFlags() const { return m_ready.data(); }
  // Queues the tile to be drawn before the next copy.
  void need(int tile) {
    if (!m_ready[static_cast<std::size_t>(tile)]) {
      m_ready[static_cast<std::size_t>(tile)] = 1;
      m_new_tiles.push_back(tile);
    }
  }
  // Draws the queued tiles.
  void drawNewTiles();

  // The tile's slot in the atlas texture: left, top, width, height.
  std::array<int, 4> slotRect(int tile) const;
  const sf::Texture& texture() const { return m_p_atlas->getTexture(); }
  // Cells' tile slots (column, row in the red and green bytes), one texel per
  // cell of the grid; alpha 255 where a cell is set (see tileShader()).
  sf::Texture& grid() { return *m_p_grid; }
  // Copies each covered pixel's tile; pixels of unset grid cells stay as
  // they are.
  sf::Shader& tileShader() { return *m_p_tile_shader; }
  // The same, for a grid with every cell set (no choice per pixel).
  sf::Shader& coverShader() { return *m_p_cover_shader; }

 private:
  CellGeometry m_geometry;
  const sf::Font* m_p_font = nullptr;
  bool m_tried = false;
  bool m_is_ready = false;
  std::vector<std::uint8_t> m_ready;  // by tile
  std::vector<int> m_new_tiles;
  std::unique_ptr<sf::Shader> m_p_tile_shader;
  std::unique_ptr<sf::Shader> m_p_cover_shader;
  std::unique_ptr<sf::RenderTexture> m_p_atlas;
  std::unique_ptr<sf::Texture> m_p_grid;
  std::unique_ptr<sf::RectangleShape> m_p_rectangle;
  std::unique_ptr<sf::Text> m_p_text;
};

}  // namespace qw
