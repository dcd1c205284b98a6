#pragma once

// The tests' one bridge to SFML: everything that is written differently for
// SFML 2 and SFML 3 lives here, so that test files need no version switch.

#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/Audio/SoundSource.hpp>
#include <SFML/Audio/SoundStream.hpp>
#include <SFML/Config.hpp>
#include <SFML/Graphics.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>
#include <functional>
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
// Draws `ch` (the code point a one-byte string of it holds) or code point
// `code` as the display's cells show their glyph, the literal way, with
// the text position at (x, y) pixels: a one-character bold text of `size` on
// SFML 2.5 (`text` is reused); on SFML 3 that text's quad with the emboldened
// glyph's texture over the box of the glyph before emboldening, which is the
// box SFML 2.5 gives it (SFML 3's bold text gives the emboldened glyph's own).
void drawCellGlyph(sf::RenderTarget& target, sf::Text& text, char ch, unsigned int size,
                   sf::Color color, float x, float y);
void drawCellGlyph(sf::RenderTarget& target, sf::Text& text, char32_t code, unsigned int size,
                   sf::Color color, float x, float y);
// Places a shape or text at (x, y) pixels.
void place(sf::Transformable& object, float x, float y);
// The size of the desktop, in pixels.
sf::Vector2i desktopSize();
// A window of `width` x `height` pixels with a title bar only, for drawing
// beside the display's own.
std::unique_ptr<sf::RenderWindow> makeWindow(unsigned width, unsigned height,
                                             const std::string& title);
// What the window's back buffer holds.
sf::Image backBuffer(const sf::RenderWindow& window);

// --- Input ---------------------------------------------------------------

// Keys and buttons whose names differ between versions.
extern const sf::Keyboard::Key KEY_GRAVE;       // ` (Tilde before 2.6)
extern const sf::Keyboard::Key KEY_APOSTROPHE;  // ' (Quote before 2.6)
extern const sf::Mouse::Button BUTTON_EXTRA1;   // XButton1 before 3
extern const sf::Mouse::Button BUTTON_EXTRA2;
// How many key and button codes there are (one past the last).
extern const int KEY_COUNT;
extern const int BUTTON_COUNT;

// The X window id of a window.
unsigned long windowId(const sf::RenderWindow& window);

// --- Audio ---------------------------------------------------------------

// The buffer a voice plays (null for a voice without one).
const sf::SoundBuffer* bufferOf(const sf::Sound& voice);
bool isPaused(sf::SoundSource::Status status);
bool isLooping(const sf::SoundStream& music);
// How far into its file a music stream plays, in seconds.
double playingOffset(const sf::SoundStream& music);
// A condition for waitUntil(): true once the music, asked again and again,
// has been seen playing past a tenth of a second and then back near its start.
std::function<bool()> loopedOnce(const sf::SoundStream& music);

}  // namespace qwtest
