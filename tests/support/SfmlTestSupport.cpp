/*
 * Gives the tests one set of functions over two SFML interfaces: the preprocessor settles each
 * difference, so a build holds one branch and callers see the same signatures either way. No
 * function keeps state between calls; the condition loopedOnce() returns does, as it remembers the
 * furthest offset it has seen. A drawing can be read back by taking backBuffer() of its window and
 * passing the image to pixel().
 */
#include "SfmlTestSupport.h"

#include <SFML/Window.hpp>
#include <array>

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

// The text keeps a pointer to the font, so the font must stay alive and in place as long as the
// text does. The two versions take font and string in opposite order.
std::unique_ptr<sf::Text> makeText(const sf::Font& font, const std::string& string,
                                   unsigned int size) {
#if SFML_VERSION_MAJOR >= 3
  return std::make_unique<sf::Text>(font, string, size);
#else
  return std::make_unique<sf::Text>(string, font, size);
#endif
}

void drawCellGlyph(sf::RenderTarget& target, sf::Text& text, char ch, unsigned int size,
                   sf::Color color, float x, float y) {
  // sf::String widens the byte by the global C++ locale: 'A' gives U+0041, while a byte from 0x80
  // up depends on that locale. The cast picks the char32_t overload below.
  drawCellGlyph(target, text, static_cast<char32_t>(sf::String(ch)[0]), size, color, x, y);
}

void drawCellGlyph(sf::RenderTarget& target, sf::Text& text, char32_t code, unsigned int size,
                   sf::Color color, float x, float y) {
#if SFML_VERSION_MAJOR >= 3
  // sf::Text builds no quad for these four either.
  if (code == U' ' || code == U'\n' || code == U'\t' || code == U'\r')
    return;
  const sf::Font& font = text.getFont();
  // What a bold text loads first, its own glyph included; the display loads
  // the same.
  static_cast<void>(font.getGlyph(U'x', size, true));
  static_cast<void>(font.getGlyph(U' ', size, true));
  const sf::IntRect texels = font.getGlyph(code, size, true).textureRect;
  const sf::FloatRect box = font.getGlyph(code, size, false).bounds;
  const sf::Vector2f pad(1, 1);
  const sf::Vector2f pen(0, static_cast<float>(size));
  // The pen stands on the baseline, one character size under the text's top, and parts of a glyph
  // above it have negative y. With size 16 and a box at (1, -12) of 8 x 12, p1 is (0, 3) and p2 is
  // (10, 17).
  const sf::Vector2f p1 = pen + box.position - pad;
  const sf::Vector2f p2 = pen + box.position + box.size + pad;
  const sf::Vector2f t1 = sf::Vector2f(texels.position) - pad;
  const sf::Vector2f t2 = sf::Vector2f(texels.position + texels.size) + pad;
  sf::VertexArray quad(sf::PrimitiveType::Triangles);
  for (const auto& [px, py, u, v] : {std::array<float, 4>{p1.x, p1.y, t1.x, t1.y},
                                     {p2.x, p1.y, t2.x, t1.y},
                                     {p1.x, p2.y, t1.x, t2.y},
                                     {p1.x, p2.y, t1.x, t2.y},
                                     {p2.x, p1.y, t2.x, t1.y},
                                     {p2.x, p2.y, t2.x, t2.y}})
    quad.append(sf::Vertex{{px, py}, color, {u, v}});
  sf::RenderStates states;
  states.transform.translate(sf::Vector2f(x, y));
  states.texture = &font.getTexture(size);
  target.draw(quad, states);
#else
  // The caller's text is reused, so all five properties are set on each call; its origin, scale
  // and outline stay as the caller left them.
  text.setString(sf::String(static_cast<sf::Uint32>(code)));
  text.setStyle(sf::Text::Bold);
  text.setCharacterSize(size);
  text.setFillColor(color);
  text.setPosition(sf::Vector2f(x, y));
  target.draw(text, sf::RenderStates::Default);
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

std::unique_ptr<sf::RenderWindow> makeWindow(unsigned width, unsigned height,
                                             const std::string& title) {
#if SFML_VERSION_MAJOR >= 3
  return std::make_unique<sf::RenderWindow>(sf::VideoMode(sf::Vector2u(width, height), 32),
                                            sf::String(title), sf::Style::Titlebar,
                                            sf::State::Windowed, sf::ContextSettings());
#else
  return std::make_unique<sf::RenderWindow>(sf::VideoMode(width, height, 32), sf::String(title),
                                            sf::Style::Titlebar, sf::ContextSettings());
#endif
}

// Call it after drawing and before display(), since the swap leaves the back buffer's content
// undefined. When the texture cannot be made the image is 0 x 0, so look at its size before
// reading pixels.
sf::Image backBuffer(const sf::RenderWindow& window) {
  sf::Texture texture;
#if SFML_VERSION_MAJOR >= 3
  if (!texture.resize(window.getSize()))
    return sf::Image();
#else
  if (!texture.create(window.getSize().x, window.getSize().y))
    return sf::Image();
#endif
  texture.update(window);
  return texture.copyToImage();
}

// --- Input ---------------------------------------------------------------

#if SFML_VERSION_MAJOR >= 3 || SFML_VERSION_MINOR >= 6
const sf::Keyboard::Key KEY_GRAVE = sf::Keyboard::Key::Grave;
const sf::Keyboard::Key KEY_APOSTROPHE = sf::Keyboard::Key::Apostrophe;
#else
// Taken by SFML 2 below 2.6. SFML 3.0 has the minor version 0, which is why the condition asks for
// the major version first.
const sf::Keyboard::Key KEY_GRAVE = sf::Keyboard::Key::Tilde;
const sf::Keyboard::Key KEY_APOSTROPHE = sf::Keyboard::Key::Quote;
#endif

#if SFML_VERSION_MAJOR >= 3
const sf::Mouse::Button BUTTON_EXTRA1 = sf::Mouse::Button::Extra1;
const sf::Mouse::Button BUTTON_EXTRA2 = sf::Mouse::Button::Extra2;
#else
const sf::Mouse::Button BUTTON_EXTRA1 = sf::Mouse::Button::XButton1;
const sf::Mouse::Button BUTTON_EXTRA2 = sf::Mouse::Button::XButton2;
#endif

const int KEY_COUNT = static_cast<int>(sf::Keyboard::KeyCount);
const int BUTTON_COUNT = static_cast<int>(sf::Mouse::ButtonCount);

unsigned long windowId(const sf::RenderWindow& window) {
#if SFML_VERSION_MAJOR >= 3
  return static_cast<unsigned long>(window.getNativeHandle());
#else
  return static_cast<unsigned long>(window.getSystemHandle());
#endif
}

// --- Audio ---------------------------------------------------------------

const sf::SoundBuffer* bufferOf(const sf::Sound& voice) {
#if SFML_VERSION_MAJOR >= 3
  // A sound cannot exist without a buffer in SFML 3, so this branch never gives null.
  return &voice.getBuffer();
#else
  return voice.getBuffer();
#endif
}

bool isPaused(sf::SoundSource::Status status) {
  return status == sf::SoundSource::Status::Paused;
}

bool isLooping(const sf::SoundStream& music) {
#if SFML_VERSION_MAJOR >= 3
  return music.isLooping();
#else
  return music.getLoop();
#endif
}

double playingOffset(const sf::SoundStream& music) {
  return music.getPlayingOffset().asSeconds();
}

// The condition holds the music by reference, so the music must outlive it. Offsets of 0.30 and
// then 0.02 make it true, as 0.02 is below 0.30 - 0.05; a small step back to 0.27 does not. A loop
// shorter than 0.1 seconds is never noticed.
std::function<bool()> loopedOnce(const sf::SoundStream& music) {
  // Shared, because std::function may be copied and the copies must go on from the same furthest
  // offset.
  auto p_furthest = std::make_shared<double>(0.0);
  return [&music, p_furthest] {
    const double offset = playingOffset(music);
    if (offset > *p_furthest)
      *p_furthest = offset;
    return *p_furthest > 0.1 && offset < *p_furthest - 0.05;
  };
}

}  // namespace qwtest
