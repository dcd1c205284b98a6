#pragma once

#include <SFML/Graphics/Color.hpp>
#include <array>

#include <qw/Color.h>
#include <qw/Rgb.h>
#include <qw/Vector.h>

#include "render/PixelBox.h"

namespace qw {

// The grid of cells in the window, as the display manager sets it: handed to
// the renderer, which asks nobody else. Cells are window pixels / cells in
// size (8 x 16 by default), computed as float divisions exactly as
// charWidth() and charHeight() do, so every unit places pixels alike.
struct CellGeometry {
  int columns = 128, rows = 48;
  int window_width = 1024, window_height = 768;

  float cellWidth() const { return static_cast<float>(window_width) / static_cast<float>(columns); }
  float cellHeight() const { return static_cast<float>(window_height) / static_cast<float>(rows); }
  // A cell's pixel origin.
  Vector toPixels(const Vector& cells) const {
    return Vector(cells.getX() * cellWidth(), cells.getY() * cellHeight());
  }
  // Where a cell's background rectangle starts, relative to the cell's pixel
  // origin: (-cellWidth() / 10, cellHeight() / 5), (-0.8, 3.2) with 8 x 16
  // cells. The rectangle is one cell in size.
  Vector rectangleOffset() const { return Vector(-cellWidth() / 10, cellHeight() / 5); }
  // The pixels of the background rectangle of a cell at pixel position `p`.
  PixelBox rectangleCover(const Vector& p) const {
    const Vector offset = rectangleOffset();
    const float x0 = p.getX() + offset.getX();
    const float y0 = p.getY() + offset.getY();
    return {coveredFrom(x0), coveredFrom(y0), coveredFrom(x0 + cellWidth()),
            coveredFrom(y0 + cellHeight())};
  }
  // Slots: the background rectangles of the cells on whole cells tile the
  // window, and every pixel lies in one. Slot (c, r) holds the pixels of the
  // rectangle of cell (c, r); the window's pixels lie in slots firstSlot() to
  // lastSlot() (column, row), one column and one row more than the cells:
  // with 8 x 16 cells columns 0 to 128, rows -1 to 47.
  std::array<int, 2> firstSlot() const {
    const PixelBox origin = rectangleCover(Vector(0, 0));
    return {floorToInt(-origin.x0 / cellWidth()), floorToInt(-origin.y0 / cellHeight())};
  }
  std::array<int, 2> lastSlot() const {
    const PixelBox origin = rectangleCover(Vector(0, 0));
    return {floorToInt((static_cast<float>(window_width) - 1 - origin.x0) / cellWidth()),
            floorToInt((static_cast<float>(window_height) - 1 - origin.y0) / cellHeight())};
  }
  // The glyphs' character size: the smaller cell side, doubled (charHeight()
  // when they are equal), truncated.
  unsigned int glyphSize() const {
    const float smaller = cellWidth() < cellHeight() ? cellWidth() : cellHeight();
    return static_cast<unsigned int>(2 * smaller);
  }
};

inline sf::Color windowColor(Rgb rgb) {
  return sf::Color(rgb.r, rgb.g, rgb.b);
}
// The window colour of an engine colour: SFML's predefined colour of the same
// name, white for any value outside 0..7.
inline sf::Color paletteColor(Color color) {
  return windowColor(toRgb(color));
}

}  // namespace qw
