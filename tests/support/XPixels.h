#pragma once

// A window's pixels as the X server holds them, for tests and benchmarks that
// read the screen rather than the renderer. Include it last: Xlib's macros
// (None, Bool...) clash with C++ names.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qwtest {

// One 0xRRGGBB per pixel, row by row; empty when the window cannot be read.
inline std::vector<std::uint32_t> windowPixels(Display* p_x, unsigned long window, int width,
                                               int height) {
  std::vector<std::uint32_t> pixels;
  XImage* p_image = XGetImage(p_x, window, 0, 0, static_cast<unsigned int>(width),
                              static_cast<unsigned int>(height), AllPlanes, ZPixmap);
  if (p_image == nullptr)
    return pixels;
  pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      pixels.push_back(static_cast<std::uint32_t>(XGetPixel(p_image, x, y) & 0xFFFFFFu));
  XDestroyImage(p_image);
  return pixels;
}

}  // namespace qwtest
