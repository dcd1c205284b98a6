#pragma once

// The tests' one bridge to SFML: everything that is written differently for
// SFML 2 and SFML 3 lives here, so that test files need no version switch.

#include <SFML/Config.hpp>
#include <SFML/Graphics.hpp>
#include <memory>
#include <string>

namespace qwtest {

// The major version of SFML the engine is built with (2 or 3).
constexpr int SFML_MAJOR = SFML_VERSION_MAJOR;

// --- Display: images, fonts, texts, shapes -----------------------------------

// The pixel at (x, y) of an image (coordinates inside it).
sf::Color pixel(const sf::Image& image, int x, int y);
// Loads a font from a file; false when it cannot be read.
bool loadFont(sf::Font& font, const std::string& path);
// A text drawing `string` in `font` at character size `size`.
std::unique_ptr<sf::Text> makeText(const sf::Font& font, const std::string& string,
                                   unsigned int size);
// Places a shape or text at (x, y) pixels.
void place(sf::Transformable& object, float x, float y);
// The size of the desktop, in pixels.
sf::Vector2i desktopSize();

}  // namespace qwtest
