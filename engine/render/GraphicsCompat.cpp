/*
 * Gives SFML calls that changed between major versions one set of signatures, with two full sets
 * of definitions of which the preprocessor keeps one by SFML_VERSION_MAJOR. A function added to
 * one branch needs its twin in the other, with the same result for the same arguments.
 */
#include "render/GraphicsCompat.h"

namespace qw {

#if SFML_VERSION_MAJOR >= 3

bool makeTexture(sf::Texture& texture, sf::Vector2u size) {
  return texture.resize(size);
}
bool makeTexture(sf::RenderTexture& texture, sf::Vector2u size) {
  return texture.resize(size);
}
// Position and size are flattened to four numbers in the order of SFML 2's rectangle fields, so
// callers index the result alike under both versions.
std::array<float, 4> glyphBounds(const sf::Glyph& glyph) {
  return {glyph.bounds.position.x, glyph.bounds.position.y, glyph.bounds.size.x,
          glyph.bounds.size.y};
}
std::array<int, 4> glyphTextureRect(const sf::Glyph& glyph) {
  return {glyph.textureRect.position.x, glyph.textureRect.position.y, glyph.textureRect.size.x,
          glyph.textureRect.size.y};
}
std::unique_ptr<sf::Text> makeText(const sf::Font& font, const std::string& string,
                                   unsigned int size) {
  return std::make_unique<sf::Text>(font, string, size);
}
// The sprite keeps a pointer to the texture, not a copy, so the texture must outlive it.
sf::Sprite makeSprite(const sf::Texture& texture, const std::array<int, 4>& rect) {
  return sf::Sprite(texture,
                    sf::IntRect(sf::Vector2i(rect[0], rect[1]), sf::Vector2i(rect[2], rect[3])));
}
sf::Color pixelAt(const sf::Image& image, unsigned int x, unsigned int y) {
  return image.getPixel(sf::Vector2u(x, y));
}
// SFML reads glyphs from the file later, as they are asked for, so the file must stay in reach
// while the font is used.
bool openFont(sf::Font& font, const std::string& path) {
  return font.openFromFile(path);
}
// SFML 3 takes the windowed state apart from the style, so it is passed explicitly.
std::unique_ptr<sf::RenderWindow> makeWindow(sf::Vector2u size, const std::string& title) {
  return std::make_unique<sf::RenderWindow>(sf::VideoMode(size, 32), sf::String(title),
                                            sf::Style::Titlebar, sf::State::Windowed,
                                            sf::ContextSettings());
}

#else

bool makeTexture(sf::Texture& texture, sf::Vector2u size) {
  return texture.create(size.x, size.y);
}
bool makeTexture(sf::RenderTexture& texture, sf::Vector2u size) {
  return texture.create(size.x, size.y);
}
std::array<float, 4> glyphBounds(const sf::Glyph& glyph) {
  return {glyph.bounds.left, glyph.bounds.top, glyph.bounds.width, glyph.bounds.height};
}
std::array<int, 4> glyphTextureRect(const sf::Glyph& glyph) {
  return {glyph.textureRect.left, glyph.textureRect.top, glyph.textureRect.width,
          glyph.textureRect.height};
}
// SFML 2 takes the string before the font; the parameters keep SFML 3's order.
std::unique_ptr<sf::Text> makeText(const sf::Font& font, const std::string& string,
                                   unsigned int size) {
  return std::make_unique<sf::Text>(string, font, size);
}
sf::Sprite makeSprite(const sf::Texture& texture, const std::array<int, 4>& rect) {
  return sf::Sprite(texture, sf::IntRect(rect[0], rect[1], rect[2], rect[3]));
}
// SFML reports no error for a point outside the image, so x and y must lie within its size.
sf::Color pixelAt(const sf::Image& image, unsigned int x, unsigned int y) {
  return image.getPixel(x, y);
}
bool openFont(sf::Font& font, const std::string& path) {
  return font.loadFromFile(path);
}
std::unique_ptr<sf::RenderWindow> makeWindow(sf::Vector2u size, const std::string& title) {
  return std::make_unique<sf::RenderWindow>(sf::VideoMode(size.x, size.y, 32), sf::String(title),
                                            sf::Style::Titlebar, sf::ContextSettings());
}

#endif

}  // namespace qw
