/*
 * Copies rows of the composed picture into the shared one, then has them put into the window,
 * either as the changed band or whole with the margins painted around it. put() places everything
 * at the corner that fitsView() stored, so fitsView() has to succeed first.
 */
#include "render/PicturePut.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "render/FrameImage.h"
#include "render/GraphicsCompat.h"

namespace qw {

bool PicturePut::attach(const sf::RenderWindow& window, const CellGeometry& geometry) {
  m_window_known = false;
  return m_picture.attach(nativeWindow(window), geometry.window_width, geometry.window_height);
}

void PicturePut::release() {
  m_picture.release();
  m_window_known = false;
}

bool PicturePut::fitsView(const sf::RenderWindow& window) {
  return pixelOrigin(window, &m_corner);
}

bool PicturePut::put(FrameImage& image, const sf::RenderWindow& window, Color clear) {
  const std::array<int, 2> band = image.takeShownBand();
  const int width = m_picture.getWidth(), height = m_picture.getHeight();
  std::uint32_t* p_pixels = m_picture.pixels();
  if (p_pixels == nullptr)
    return false;
  const std::size_t row = static_cast<std::size_t>(width);
  // Copied rather than composed in place: the server reads the last put
  // while the next frame is composed.
  const int x = m_corner.x, y = m_corner.y;
  bool put = true;
  // A new clear colour also needs the whole path, since the band path never repaints the margins.
  if (!m_window_known || m_margin_color != clear) {
    const sf::Vector2u size = window.getSize();
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    const sf::Color c = paletteColor(clear);
    const std::uint32_t rgb = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
    std::copy(image.data(), image.data() + row * static_cast<std::size_t>(height), p_pixels);
    // A picture of 80 x 60 at (10, 10) in a window of 100 x 80 gets strips at rows 0 to 9 and 70
    // to 79 across the full width, then 10 columns on either side.
    put =
        m_picture.fill(0, 0, w, y, rgb) && m_picture.fill(0, y + height, w, h - y - height, rgb) &&
        m_picture.fill(0, y, x, height, rgb) &&
        m_picture.fill(x + width, y, w - x - width, height, rgb) && m_picture.put(x, y, 0, height);
  } else if (band[0] < band[1]) {
    // The band is half open: {3, 5} at width 100 copies pixels 300 to 499. An empty band sends
    // nothing and still counts as success.
    std::copy(image.data() + static_cast<std::size_t>(band[0]) * row,
              image.data() + static_cast<std::size_t>(band[1]) * row,
              p_pixels + static_cast<std::size_t>(band[0]) * row);
    put = m_picture.put(x, y, band[0], band[1]);
  }
  // After a refusal the next put is whole again.
  m_window_known = put;
  m_margin_color = clear;
  return put;
}

}  // namespace qw
