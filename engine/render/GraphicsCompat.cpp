/*
 * Implements the calls that depend on the library's version twice, and the preprocessor keeps one
 * set, so callers use the same signatures with either. Rectangles arrive as plain arrays of left,
 * top, width and height and are turned into the library's own types here. drawCellGlyph() builds a
 * quad by hand from cellGlyph() on SFML 3, and leaves the layout to a bold text otherwise.
 * pixelOrigin() is shared by both sets and reaches the view's rotation through rotationDegrees().
 */
#include "render/GraphicsCompat.h"

#include <cmath>

namespace qw {

#if SFML_VERSION_MAJOR >= 3

bool makeTexture(sf::Texture& texture, sf::Vector2u size) {
  return texture.resize(size);
}
bool makeTexture(sf::RenderTexture& texture, sf::Vector2u size) {
  return texture.resize(size);
}
void updateTexture(sf::Texture& texture, const std::uint8_t* pixels,
                   const std::array<int, 4>& rect) {
  // The library takes the size before the position, the reverse of `rect`: {0, 0, 256, 1} becomes
  // a size of 256 by 1 at (0, 0). The casts to unsigned need a rectangle without negative
  // elements.
  texture.update(
      pixels, sf::Vector2u(static_cast<unsigned int>(rect[2]), static_cast<unsigned int>(rect[3])),
      sf::Vector2u(static_cast<unsigned int>(rect[0]), static_cast<unsigned int>(rect[1])));
}
CellGlyph cellGlyph(const sf::Font& font, std::uint32_t code, unsigned int size) {
  // The bold glyph first, as a text loads it: the page then grows as it would.
  const sf::IntRect t = font.getGlyph(code, size, true).textureRect;
  const sf::FloatRect b = font.getGlyph(code, size, false).bounds;
  return {{b.position.x, b.position.y, b.size.x, b.size.y},
          {t.position.x, t.position.y, t.size.x, t.size.y}};
}
void drawCellGlyph(sf::RenderTarget& target, sf::Text& text, char32_t code, unsigned int size,
                   sf::Color color, sf::Vector2f position) {
  // Returns before cellGlyph(), so these characters load nothing into the font's page.
  if (code == U' ' || code == U'\t' || code == U'\n' || code == U'\r')
    return;
  const sf::Font& font = text.getFont();
  const CellGlyph glyph = cellGlyph(font, code, size);
  const std::array<float, 4>& b = glyph.bounds;
  const std::array<int, 4>& t = glyph.texture_rect;
  // A text's quad: a pixel of padding on every side, the pen on the baseline.
  const float baseline = static_cast<float>(size);
  // Bounds have a negative top for ink above the baseline. With size 16 and bounds {1, -12, 8,
  // 12}, p1 is (0, 3) and p2 is (10, 17).
  const sf::Vector2f p1(b[0] - 1, baseline + b[1] - 1);
  const sf::Vector2f p2(b[0] + b[2] + 1, baseline + b[1] + b[3] + 1);
  // The texels get the same padding of one as the box. The bold texture may be wider than the box:
  // 9 texels over 8 pixels become 11 over 10, squeezed into the quad.
  const sf::Vector2f uv1(static_cast<float>(t[0]) - 1, static_cast<float>(t[1]) - 1);
  const sf::Vector2f uv2(static_cast<float>(t[0] + t[2]) + 1, static_cast<float>(t[1] + t[3]) + 1);
  const sf::Vertex quad[6] = {
      {{p1.x, p1.y}, color, {uv1.x, uv1.y}}, {{p2.x, p1.y}, color, {uv2.x, uv1.y}},
      {{p1.x, p2.y}, color, {uv1.x, uv2.y}}, {{p1.x, p2.y}, color, {uv1.x, uv2.y}},
      {{p2.x, p1.y}, color, {uv2.x, uv1.y}}, {{p2.x, p2.y}, color, {uv2.x, uv2.y}}};
  sf::RenderStates states;
  states.transform.translate(position);
  states.texture = &font.getTexture(size);
  // uv1 and uv2 count texels of the page, not fractions of its size.
  states.coordinateType = sf::CoordinateType::Pixels;
  target.draw(quad, 6, sf::PrimitiveType::Triangles, states);
}
// The text refers to the font without owning it, so the font must outlive the text.
std::unique_ptr<sf::Text> makeText(const sf::Font& font, const std::string& string,
                                   unsigned int size) {
  return std::make_unique<sf::Text>(font, string, size);
}
// The sprite refers to the texture without owning it, so the texture must outlive the sprite.
sf::Sprite makeSprite(const sf::Texture& texture, const std::array<int, 4>& rect) {
  return sf::Sprite(texture,
                    sf::IntRect(sf::Vector2i(rect[0], rect[1]), sf::Vector2i(rect[2], rect[3])));
}
sf::Color pixelAt(const sf::Image& image, unsigned int x, unsigned int y) {
  return image.getPixel(sf::Vector2u(x, y));
}
unsigned long nativeWindow(const sf::Window& window) {
  return static_cast<unsigned long>(window.getNativeHandle());
}
float rotationDegrees(const sf::View& view) {
  return view.getRotation().asDegrees();
}

#else

bool makeTexture(sf::Texture& texture, sf::Vector2u size) {
  return texture.create(size.x, size.y);
}
bool makeTexture(sf::RenderTexture& texture, sf::Vector2u size) {
  return texture.create(size.x, size.y);
}
void updateTexture(sf::Texture& texture, const std::uint8_t* pixels,
                   const std::array<int, 4>& rect) {
  texture.update(pixels, static_cast<unsigned int>(rect[2]), static_cast<unsigned int>(rect[3]),
                 static_cast<unsigned int>(rect[0]), static_cast<unsigned int>(rect[1]));
}
CellGlyph cellGlyph(const sf::Font& font, std::uint32_t code, unsigned int size) {
  // One lookup is enough here: the bold glyph's bounds are already the box before emboldening,
  // which the SFML 3 branch takes from the regular glyph.
  const sf::Glyph& glyph = font.getGlyph(code, size, true);
  return {{glyph.bounds.left, glyph.bounds.top, glyph.bounds.width, glyph.bounds.height},
          {glyph.textureRect.left, glyph.textureRect.top, glyph.textureRect.width,
           glyph.textureRect.height}};
}
void drawCellGlyph(sf::RenderTarget& target, sf::Text& text, char32_t code, unsigned int size,
                   sf::Color color, sf::Vector2f position) {
  // The text is reused and keeps what it is given, so string, style, size, colour and position are
  // all set again on each call.
  text.setString(sf::String(static_cast<sf::Uint32>(code)));
  text.setStyle(sf::Text::Bold);
  text.setCharacterSize(size);
  text.setFillColor(color);
  text.setPosition(position);
  target.draw(text, sf::RenderStates::Default);
}
std::unique_ptr<sf::Text> makeText(const sf::Font& font, const std::string& string,
                                   unsigned int size) {
  return std::make_unique<sf::Text>(string, font, size);
}
sf::Sprite makeSprite(const sf::Texture& texture, const std::array<int, 4>& rect) {
  return sf::Sprite(texture, sf::IntRect(rect[0], rect[1], rect[2], rect[3]));
}
sf::Color pixelAt(const sf::Image& image, unsigned int x, unsigned int y) {
  return image.getPixel(x, y);
}
unsigned long nativeWindow(const sf::Window& window) {
  return static_cast<unsigned long>(window.getSystemHandle());
}
float rotationDegrees(const sf::View& view) {
  return view.getRotation();
}

#endif

bool pixelOrigin(const sf::RenderWindow& window, sf::Vector2i* p_origin) {
  const sf::View& view = window.getView();
  const sf::Vector2u size = window.getSize();
  const sf::FloatRect full(sf::Vector2f(0, 0), sf::Vector2f(1, 1));
  // Sizes are compared exactly, so the slightest zoom fails; the rotation is taken modulo 360, so
  // full turns pass. On failure *p_origin is left as it was.
  if (view.getViewport() != full || view.getSize() != sf::Vector2f(size) ||
      std::fmod(rotationDegrees(view), 360.0f) != 0)
    return false;
  // The view's centre falls on the window's middle. A view 800 wide centred on x 390 gives 400 -
  // 390 = 10: point 0 lies 10 pixels from the left edge. Halves round away from zero.
  const sf::Vector2f corner = view.getSize() / 2.0f - view.getCenter();
  *p_origin = sf::Vector2i(static_cast<int>(std::lround(corner.x)),
                           static_cast<int>(std::lround(corner.y)));
  return true;
}

}  // namespace qw
