#pragma once

#include <SFML/Graphics.hpp>
#include <memory>
#include <string>

namespace qw {

// The display manager's window and font calls written differently for SFML 2
// and SFML 3, gathered here so that it builds on both without a version
// switch (the renderer's are in render/GraphicsCompat).

// A window of `size` pixels at 32 bits per pixel with a title bar only,
// windowed, with default context settings.
std::unique_ptr<sf::RenderWindow> makeWindow(sf::Vector2u size, const std::string& title);

// Whether the font has a glyph of its own for `code` (else its replacement
// glyph is drawn). SFML 2.5 cannot say: there it is a glyph whose bold form at
// `size` differs in advance or bounds from that of U+10FFFF, which no font
// maps.
bool hasGlyph(const sf::Font& font, char32_t code, unsigned int size);

// Opens a font file; false when it cannot be read or is no font.
bool openFont(sf::Font& font, const std::string& path);

}  // namespace qw
