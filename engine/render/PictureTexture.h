#pragma once

#include <SFML/Graphics.hpp>
#include <cstdint>
#include <memory>

namespace qw {

// How a pixel's four bytes are ordered in memory.
enum class PixelOrder {
  Rgba,  // SFML's textures and images
  Bgra,  // the window's back buffer with software GL (llvmpipe)
};

// The grid's picture as a window-sized texture, updated in whole pixel rows
// and drawn as one quad over the window, whole texels onto whole pixels.
// Invariants:
// - in the window's order (Bgra) the texture has the back buffer's own
//   format and an opaque draw goes through a shader that only reads its
//   texel: the software rasteriser then copies texel rows into the buffer
//   instead of running a shader and converting each pixel (the pixels drawn
//   are the same); it is updated with glTexSubImage2D, not through SFML;
// - in SFML's order (Rgba: asked for, or no shaders) it is a plain
//   sf::Texture, updated and drawn through SFML;
// - the GL calls leave the texture binding as they found it, so that SFML's
//   record of the bound texture stays true;
// - the texture belongs to the window's OpenGL contexts: release() before
//   the window goes.
class PictureTexture {
 public:
  PictureTexture();
  ~PictureTexture();
  PictureTexture(const PictureTexture&) = delete;
  PictureTexture& operator=(const PictureTexture&) = delete;

  // Makes a texture of `width` x `height` pixels for `target`, in the
  // window's order when `window_order` and shaders are available, else in
  // SFML's; false when the driver refuses (then nothing is drawn). The
  // texture made before goes; the copy shader is kept (for the same window).
  bool create(sf::RenderTarget& target, int width, int height, bool window_order);
  // Forgets the texture and the shader (before the window goes).
  void release();
  // The order update() takes its pixels in.
  PixelOrder getOrder() const { return m_order; }

  // Replaces pixel rows [y0, y0 + rows) with `pixels` (whole rows, in
  // getOrder()).
  void update(sf::RenderTarget& target, const std::uint32_t* pixels, int y0, int rows);
  // Draws the texture over the window's pixels (0, 0) to (width, height):
  // with `blend` its transparent pixels leave the window's as they are, else
  // it replaces every pixel. True when drawn as a copy of texels (opaque, in
  // the window's order).
  bool draw(sf::RenderTarget& target, bool blend);

 private:
  int m_width = 0, m_height = 0;
  PixelOrder m_order = PixelOrder::Rgba;
  std::unique_ptr<sf::Texture> m_p_texture;
  std::unique_ptr<sf::Shader> m_p_copy;  // used in the window's order only
};

}  // namespace qw
