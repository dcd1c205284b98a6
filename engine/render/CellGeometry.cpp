/*
 * Turns an engine colour into SFML's through one switch; WHITE has no case of its own and shares
 * the default with out-of-range values.
 */
#include "render/CellGeometry.h"

namespace qw {

sf::Color paletteColor(Color color) {
  switch (color) {
    case BLACK:
      return sf::Color::Black;
    case RED:
      return sf::Color::Red;
    case GREEN:
      return sf::Color::Green;
    case YELLOW:
      return sf::Color::Yellow;
    case BLUE:
      return sf::Color::Blue;
    case MAGENTA:
      return sf::Color::Magenta;
    case CYAN:
      return sf::Color::Cyan;
    default:
      return sf::Color::White;
  }
}

}  // namespace qw
