#pragma once

#include <SFML/Graphics.hpp>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace qw {

// The calls of the drawing code that differ between SFML 2.5 and SFML 3, in
// one place: no other file of the renderer tests the library's version (the
// display manager's window and font calls are in DisplayCompat).

// Sizes a texture or a render texture; false when the driver refuses.
bool makeTexture(sf::Texture& texture, sf::Vector2u size);
bool makeTexture(sf::RenderTexture& texture, sf::Vector2u size);
// Replaces the rectangle (left, top, width, height) of `texture` with
// `pixels` (RGBA, in rows of the rectangle's width).
void updateTexture(sf::Texture& texture, const std::uint8_t* pixels,
                   const std::array<int, 4>& rect);

// A cell's glyph at character size `size`: its box (left, top, width,
// height) relative to the pen on the baseline, and its texture rectangle
// (left, top, width, height) in the font's page of that size. It is the bold
// glyph as SFML 2.5's bold text lays it out: the emboldened glyph's texture
// stretched over the box the glyph has before emboldening. SFML 3's bold text
// gives it the emboldened glyph's own box, a pixel wider and taller, which
// takes the right edge of many glyphs into the next cell; on SFML 3 the cell
// glyph keeps the box of SFML 2.5, so that it looks the same on both.
struct CellGlyph {
  std::array<float, 4> bounds;
  std::array<int, 4> texture_rect;
};
CellGlyph cellGlyph(const sf::Font& font, std::uint32_t code, unsigned int size);

// Draws the cell glyph of code point `code` in `color`, the pen's top left at `position`
// (a one-character text's position): on SFML 2.5 as a bold text of `size`
// (`text`, reused, is of the font), on SFML 3 as that text's one quad with
// the cell glyph's box. Whitespace and carriage returns draw nothing.
void drawCellGlyph(sf::RenderTarget& target, sf::Text& text, char32_t code, unsigned int size,
                   sf::Color color, sf::Vector2f position);

// A text of `font`, holding `string` at `size` (SFML 3 has no text without a font).
std::unique_ptr<sf::Text> makeText(const sf::Font& font, const std::string& string,
                                   unsigned int size);

// A sprite showing the rectangle (left, top, width, height) of `texture`.
sf::Sprite makeSprite(const sf::Texture& texture, const std::array<int, 4>& rect);

sf::Color pixelAt(const sf::Image& image, unsigned int x, unsigned int y);

// The window's id in the window system (an X window).
unsigned long nativeWindow(const sf::Window& window);
// Where the view of `window` puts point (0, 0), in whole window pixels, when
// one unit of it is one pixel of the whole window (no zoom, rotation or
// viewport of its own); false otherwise.
bool pixelOrigin(const sf::RenderWindow& window, sf::Vector2i* p_origin);
float rotationDegrees(const sf::View& view);

}  // namespace qw
