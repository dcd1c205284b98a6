#pragma once

#include <cstddef>
#include <cstdint>

#include <qw/Rgb.h>

#include "render/PictureTexture.h"
#include "render/PixelBox.h"

namespace qw {

// A glyph's ink blended over a pixel on the CPU, as the GL driver blends a
// text draw (sf::BlendAlpha; the vertex colour, the glyph colour at alpha
// 255, modulating a white texel of alpha a): per channel
//   fg * a + dst * (255 - a), alpha: a + dst * (255 - a),
// each product rounded as the software rasteriser rounds it (found by
// experiment with llvmpipe: (t + (t >> 8) + 128) >> 8 for t = x * y, which is
// not x * y / 255 rounded: 152 * 229 gives 136, not 137). The same on every
// byte, so a pixel in either PixelOrder blends alike once the glyph colour is
// in its order.
// Invariant: the CPU blend is used only where probe() found the driver to
// blend exactly so (a driver that rounds otherwise keeps the GL draw).
class InkBlend {
 public:
  // One channel: `fg` over `dst` with coverage `a`, all 0..255.
  using Formula = std::uint32_t (*)(std::uint32_t fg, std::uint32_t a, std::uint32_t dst);

  static std::uint32_t product(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t t = x * y;
    return (t + (t >> 8) + 128) >> 8;
  }
  static std::uint32_t channel(std::uint32_t fg, std::uint32_t a, std::uint32_t dst) {
    return product(fg, a) + product(dst, 255 - a);
  }
  // The glyph colour as a pixel of `order`, at alpha 255.
  static std::uint32_t pack(Rgb color, PixelOrder order);
  // The pixel `dst` with ink of colour `fg` (pack()ed in its order) and
  // coverage `a` blended over it.
  static std::uint32_t pixel(std::uint32_t dst, std::uint32_t fg, std::uint32_t a) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
      out |= channel((fg >> shift) & 0xffu, a, (dst >> shift) & 0xffu) << shift;
    return out;
  }

  // Blends a glyph's ink of colour `fg` (pack()ed) into `box` of a picture
  // of rows of `width` pixels: `p_alpha` its coverage over `ink` (rows of its
  // width), the whole pixels `box` lying within it.
  static void blendInto(std::uint32_t* p_pixels, int width, const PixelBox& box,
                        const PixelBox& ink, const std::uint8_t* p_alpha, std::uint32_t fg) {
    const int x0 = static_cast<int>(box.x0), x1 = static_cast<int>(box.x1);
    const int ink_w = static_cast<int>(ink.x1 - ink.x0);
    const int ink_x = static_cast<int>(ink.x0), ink_y = static_cast<int>(ink.y0);
    for (int y = static_cast<int>(box.y0); y < static_cast<int>(box.y1); y++) {
      const std::uint8_t* p_row = p_alpha + (y - ink_y) * ink_w + (x0 - ink_x);
      std::uint32_t* p_out = p_pixels + static_cast<std::size_t>(y) * width + x0;
      for (int k = 0; k < x1 - x0; k++)
        if (p_row[k] != 0)
          p_out[k] = pixel(p_out[k], fg, p_row[k]);
    }
  }

  // Whether the driver blends as `formula` says: draws, in a small render
  // texture, a white texture of every alpha 0..255 in a few glyph colours
  // over a few opaque background colours (channels 0, 255 and odd values
  // between), reads it back and compares every pixel. False when any
  // differs or the texture cannot be made.
  static bool probe(Formula formula = channel);
};

}  // namespace qw
