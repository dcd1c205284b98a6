#pragma once

#include <SFML/Graphics.hpp>
#include <vector>

#include "render/CellGeometry.h"
#include "render/PixelBox.h"
#include "render/RenderCounters.h"

namespace qw {

class BackBuffer;
class GlyphCache;

// What the painting units share while a frame is painted.
struct PaintContext {
  sf::RenderWindow* p_window = nullptr;
  const sf::Font* p_font = nullptr;
  CellGeometry geometry;
  PixelBox window_px = {0, 0, 0, 0};
  BackBuffer* p_buffer = nullptr;
  GlyphCache* p_glyphs = nullptr;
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
