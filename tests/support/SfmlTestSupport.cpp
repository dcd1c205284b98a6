#include "SfmlTestSupport.h"

#include <SFML/Window.hpp>

namespace qwtest {

// --- Display: images, fonts, texts, shapes -----------------------------------

sf::Color pixel(const sf::Image& image, int x, int y) {
#if SFML_VERSION_MAJOR >= 3
  return image.getPixel(sf::Vector2u(static_cast<unsigned>(x), static_cast<unsigned>(y)));
#else
  return image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
#endif
}

bool loadFont(sf::Font& font, const std::string& path) {
#if SFML_VERSION_MAJOR >= 3
  return font.openFromFile(path);
#else
  return font.loadFromFile(path);
#endif
}

std::unique_ptr<sf::Text> makeText(const sf::Font& font, const std::string& string,
                                   unsigned int size) {
#if SFML_VERSION_MAJOR >= 3
  return std::make_unique<sf::Text>(font, string, size);
#else
  return std::make_unique<sf::Text>(string, font, size);
#endif
}

void place(sf::Transformable& object, float x, float y) {
  object.setPosition(sf::Vector2f(x, y));
}

sf::Vector2i desktopSize() {
  const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
#if SFML_VERSION_MAJOR >= 3
  return sf::Vector2i(static_cast<int>(desktop.size.x), static_cast<int>(desktop.size.y));
#else
  return sf::Vector2i(static_cast<int>(desktop.width), static_cast<int>(desktop.height));
#endif
}

}  // namespace qwtest
