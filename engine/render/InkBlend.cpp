/*
 * Packs colours into 32-bit pixels for the CPU blend and tests a blend formula against what the
 * driver really draws. probe() draws a grid of coverages and colour pairs into a render texture of
 * its own, reads it back and stops at the first mismatch, so a single different rounding rejects
 * the formula.
 */
#include "render/InkBlend.h"

#include <SFML/Graphics.hpp>
#include <array>
#include <vector>

#include "render/GraphicsCompat.h"
#include "render/PaintContext.h"

namespace qw {

namespace {

// Glyph colours and backgrounds of the probe: each channel meets 0, 255 and
// values between, even and odd.
const std::array<Rgb, 6> PROBE_INKS = {
    {{0, 255, 1}, {255, 0, 127}, {37, 200, 254}, {128, 129, 77}, {3, 64, 191}, {255, 255, 255}}};
const std::array<Rgb, 6> PROBE_BACKGROUNDS = {
    {{255, 0, 0}, {0, 255, 255}, {1, 128, 254}, {99, 17, 230}, {200, 201, 55}, {0, 0, 0}}};

// Two triangles covering (x0, y0) to (x1, y1), texels (u0, 0) to (u1, 1).
void addRectangle(std::vector<sf::Vertex>& vertices, float x0, float y0, float x1, float y1,
                  sf::Color color, float u0, float u1) {
  const sf::Vertex top_left = PaintContext::vertex(x0, y0, color, u0, 0);
  const sf::Vertex top_right = PaintContext::vertex(x1, y0, color, u1, 0);
  const sf::Vertex bottom_left = PaintContext::vertex(x0, y1, color, u0, 1);
  const sf::Vertex bottom_right = PaintContext::vertex(x1, y1, color, u1, 1);
  vertices.insert(vertices.end(),
                  {top_left, top_right, bottom_left, bottom_left, top_right, bottom_right});
}

}  // namespace

// {1, 2, 3} gives 0xff010203 for Bgra and 0xff030201 otherwise. The order's name is that of the
// bytes in memory on a little-endian machine.
std::uint32_t InkBlend::pack(Rgb color, PixelOrder order) {
  const std::uint32_t r = color.r, g = color.g, b = color.b;
  return order == PixelOrder::Bgra ? 0xff000000u | r << 16 | g << 8 | b
                                   : 0xff000000u | b << 16 | g << 8 | r;
}

bool InkBlend::probe(Formula formula) {
  // Row k: background k / inks, glyph colour k % inks; column a: alpha a.
  const unsigned int rows = PROBE_INKS.size() * PROBE_BACKGROUNDS.size();
  // Every byte starts at 255, so the texels stay white and only their alpha varies.
  std::vector<std::uint8_t> texels(256 * 4, 255);
  for (unsigned int a = 0; a < 256; a++)
    texels[a * 4 + 3] = static_cast<std::uint8_t>(a);
  sf::Texture texture;
  sf::RenderTexture target;
  if (!makeTexture(texture, sf::Vector2u(256, 1)) || !makeTexture(target, sf::Vector2u(256, rows)))
    return false;
  updateTexture(texture, texels.data(), {0, 0, 256, 1});
  texture.setSmooth(true);  // as the font's page: texel centres sample one texel
  std::vector<sf::Vertex> backgrounds, inks;
  // Row 8 has background 8 / 6 = 1 and ink 8 % 6 = 2; the 36 rows thus hold each pair once.
  for (unsigned int k = 0; k < rows; k++) {
    const float y = static_cast<float>(k);
    addRectangle(backgrounds, 0, y, 256, y + 1,
                 windowColor(PROBE_BACKGROUNDS[k / PROBE_INKS.size()]), 0, 0);
    // 256 texels span 256 pixels, so column a samples the centre of texel a.
    addRectangle(inks, 0, y, 256, y + 1, windowColor(PROBE_INKS[k % PROBE_INKS.size()]), 0, 256);
  }
  target.clear(sf::Color::Transparent);
  // Without blending, the backgrounds land as they are, and the ink then blends over known pixels.
  target.draw(backgrounds.data(), backgrounds.size(), sf::PrimitiveType::Triangles,
              sf::RenderStates(sf::BlendNone));
  sf::RenderStates states(sf::BlendAlpha);
  states.texture = &texture;
  target.draw(inks.data(), inks.size(), sf::PrimitiveType::Triangles, states);
  // The texture must not be read before display() has finished the drawing.
  target.display();
  const sf::Image image = target.getTexture().copyToImage();
  for (unsigned int k = 0; k < rows; k++) {
    const Rgb ink = PROBE_INKS[k % PROBE_INKS.size()];
    const Rgb under = PROBE_BACKGROUNDS[k / PROBE_INKS.size()];
    for (std::uint32_t a = 0; a < 256; a++) {
      const sf::Color got = pixelAt(image, a, k);
      // The alpha is checked as well: with channel() and a = 128 it is 128 + 127 = 255, so the
      // target stays opaque.
      if (got.r != formula(ink.r, a, under.r) || got.g != formula(ink.g, a, under.g) ||
          got.b != formula(ink.b, a, under.b) || got.a != formula(255, a, 255))
        return false;
    }
  }
  return true;
}

}  // namespace qw
