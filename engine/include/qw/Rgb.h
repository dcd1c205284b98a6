#pragma once

#include <cstdint>

#include <qw/Color.h>
#include <qw/detail/SaveMacros.h>

namespace qw {

/// A colour of a cell's glyph or background, any of 2^24: red, green, blue
/// (fully opaque).
struct Rgb {
  std::uint8_t r, g, b;
};

inline bool operator==(Rgb a, Rgb b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}
inline bool operator!=(Rgb a, Rgb b) {
  return !(a == b);
}

/// The window colour of an engine colour, as the colour table has it; WHITE's
/// for any value outside 0..7.
inline Rgb toRgb(Color color) {
  switch (color) {
    case BLACK:
      return {0, 0, 0};
    case RED:
      return {255, 0, 0};
    case GREEN:
      return {0, 255, 0};
    case YELLOW:
      return {255, 255, 0};
    case BLUE:
      return {0, 0, 255};
    case MAGENTA:
      return {255, 0, 255};
    case CYAN:
      return {0, 255, 255};
    default:
      return {255, 255, 255};
  }
}

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
