#pragma once

#include <SFML/Graphics.hpp>
#include <array>
#include <memory>
#include <string>

namespace qw {

// The calls of the drawing code that differ between SFML 2.5 and SFML 3, in
// one place: no other file of the renderer or the display manager tests the
// library's version.

// Sizes a texture or a render texture; false when the driver refuses.
bool makeTexture(sf::Texture& texture, sf::Vector2u size);
bool makeTexture(sf::RenderTexture& texture, sf::Vector2u size);

// A glyph's bounds (left, top, width, height) and texture rectangle in its
// page (left, top, width, height).
std::array<float, 4> glyphBounds(const sf::Glyph& glyph);
std::array<int, 4> glyphTextureRect(const sf::Glyph& glyph);

// A text of `font`, holding `string` at `size` (SFML 3 has no text without a font).
std::unique_ptr<sf::Text> makeText(const sf::Font& font, const std::string& string,
                                   unsigned int size);

// A sprite showing the rectangle (left, top, width, height) of `texture`.
sf::Sprite makeSprite(const sf::Texture& texture, const std::array<int, 4>& rect);

sf::Color pixelAt(const sf::Image& image, unsigned int x, unsigned int y);

// A window of `size` pixels at 32 bits per pixel with a title bar only,
// windowed, with default context settings.
std::unique_ptr<sf::RenderWindow> makeWindow(sf::Vector2u size, const std::string& title);

// Opens a font file; false when it cannot be read or is no font.
bool openFont(sf::Font& font, const std::string& path);

}  // namespace qw
