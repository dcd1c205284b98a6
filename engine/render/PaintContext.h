#pragma once

#include <SFML/Graphics.hpp>
#include <array>
#include <vector>

#include <qw/Color.h>
#include <qw/FrameBuffer.h>

#include "render/CellGeometry.h"
#include "render/PixelBox.h"
#include "render/RenderCounters.h"

namespace qw {

class BackBuffer;
class GlyphCache;
class TileAtlas;

// The geometry of the frame being painted, worked out once per frame from the
// cell geometry and the window's size.
struct FrameGeometry {
  float cell_w = 8, cell_h = 16;
  PixelBox window_px = {0, 0, 0, 0};
  PixelBox origin_cover = {0, 0, 0, 0};  // the pixels of cell (0, 0)'s rectangle
  unsigned int glyph_size = 16;
  int columns = 0, rows = 0;
  std::array<sf::Color, 8> colors;

  void take(const CellGeometry& geometry, sf::Vector2u window_size) {
    cell_w = geometry.cellWidth();
    cell_h = geometry.cellHeight();
    window_px = {0, 0, static_cast<float>(window_size.x), static_cast<float>(window_size.y)};
    origin_cover = geometry.rectangleCover(Vector(0, 0));
    glyph_size = geometry.glyphSize();
    columns = geometry.columns;
    rows = geometry.rows;
    for (std::size_t k = 0; k < colors.size(); k++)
      colors[k] = paletteColor(static_cast<Color>(k));
  }
  sf::Color color(Color c) const {
    const unsigned int k = static_cast<unsigned int>(c);
    return k < colors.size() ? colors[k] : paletteColor(c);
  }
  // Whether a cell at pixel position (x, y) that may paint `reach` (relative
  // to its origin) may paint a pixel of the window (with a pixel to spare for
  // rounding).
  bool reachesWindow(float x, float y, const PixelBox& reach) const {
    return PixelBox{x + reach.x0 - 1, y + reach.y0 - 1, x + reach.x1 + 1, y + reach.y1 + 1}.meets(
        window_px);
  }
  // Whether the cell position is a whole cell of the grid (NaN fails).
  bool isOnGrid(float column, float row) const {
    return column >= 0 && row >= 0 && column < static_cast<float>(columns) &&
           row < static_cast<float>(rows) &&
           static_cast<float>(static_cast<int>(column)) == column &&
           static_cast<float>(static_cast<int>(row)) == row;
  }
};

// A cell handed to a batch, with whether its background rectangle may be
// left out (it paints the clear colour over the clear colour only).
struct RunCell {
  const Cell* p_cell;
  bool blank_rectangle;
};

// What the painting units share while a frame is painted.
struct PaintContext {
  sf::RenderWindow* p_window = nullptr;
  const sf::Font* p_font = nullptr;
  CellGeometry geometry;
  FrameGeometry frame;
  BackBuffer* p_buffer = nullptr;
  GlyphCache* p_glyphs = nullptr;
  TileAtlas* p_atlas = nullptr;
  RenderCounters* p_counters = nullptr;
  // Triangles being built for the next draw call.
  std::vector<sf::Vertex> vertices;

  // Appends the part `box` of the quad `whole` (whose corners map to the
  // corners of `texture`) as two triangles.
  void addQuad(const PixelBox& box, const sf::Color& color, const PixelBox& whole,
               const PixelBox& texture) {
    if (box.isEmpty())
      return;
    const auto u = [&](float x) {
      return texture.x0 + (texture.x1 - texture.x0) * (x - whole.x0) / (whole.x1 - whole.x0);
    };
    const auto v = [&](float y) {
      return texture.y0 + (texture.y1 - texture.y0) * (y - whole.y0) / (whole.y1 - whole.y0);
    };
    const sf::Vertex top_left = vertex(box.x0, box.y0, color, u(box.x0), v(box.y0));
    const sf::Vertex top_right = vertex(box.x1, box.y0, color, u(box.x1), v(box.y0));
    const sf::Vertex bottom_left = vertex(box.x0, box.y1, color, u(box.x0), v(box.y1));
    const sf::Vertex bottom_right = vertex(box.x1, box.y1, color, u(box.x1), v(box.y1));
    vertices.insert(vertices.end(),
                    {top_left, top_right, bottom_left, bottom_left, top_right, bottom_right});
  }
  static sf::Vertex vertex(float x, float y, sf::Color color, float u, float v) {
    return sf::Vertex{sf::Vector2f(x, y), color, sf::Vector2f(u, v)};
  }
};

}  // namespace qw
