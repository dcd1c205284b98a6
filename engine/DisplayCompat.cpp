/*
 * Gives callers such as DisplayManager::startUp() one signature per call whichever SFML is used:
 * the major version picks one of two sets of the same three functions, so a changed signature must
 * change in both.
 */
#include "DisplayCompat.h"

namespace qw {

#if SFML_VERSION_MAJOR >= 3

// The window returned may have failed to open; startUp() tests isOpen() before using it.
std::unique_ptr<sf::RenderWindow> makeWindow(sf::Vector2u size, const std::string& title) {
  return std::make_unique<sf::RenderWindow>(sf::VideoMode(size, 32), sf::String(title),
                                            sf::Style::Titlebar | sf::Style::Resize,
                                            sf::State::Windowed, sf::ContextSettings());
}
bool hasGlyph(const sf::Font& font, char32_t code, unsigned int) {
  return font.hasGlyph(code);
}
bool openFont(sf::Font& font, const std::string& path) {
  return font.openFromFile(path);
}

#else

std::unique_ptr<sf::RenderWindow> makeWindow(sf::Vector2u size, const std::string& title) {
  return std::make_unique<sf::RenderWindow>(sf::VideoMode(size.x, size.y, 32), sf::String(title),
                                            sf::Style::Titlebar | sf::Style::Resize,
                                            sf::ContextSettings());
}
bool hasGlyph(const sf::Font& font, char32_t code, unsigned int size) {
  // On SFML 2 this lookup loads the glyph into the font's page, which is why drawCell() passes
  // probe_font, not the display font.
  const sf::Glyph& glyph = font.getGlyph(code, size, true);
  const sf::Glyph& missing = font.getGlyph(0x10FFFF, size, true);
  // One difference is enough: with both advances 8, unequal bounds still count as held.
  return glyph.advance != missing.advance || glyph.bounds != missing.bounds;
}
bool openFont(sf::Font& font, const std::string& path) {
  return font.loadFromFile(path);
}

#endif

}  // namespace qw
