/*
 * Gives an engine colour's Rgb value as an opaque window colour.
 */
#include "render/CellGeometry.h"

#include <qw/Rgb.h>

namespace qw {

sf::Color paletteColor(Color color) {
  const Rgb rgb = toRgb(color);
  return sf::Color(rgb.r, rgb.g, rgb.b);
}

}  // namespace qw
