#pragma once

#include <algorithm>
#include <cmath>

namespace qw {

// A rectangle in window pixels, [x0, x1) x [y0, y1): it covers the pixels
// whose centres lie inside. Empty when either side is not positive.
struct PixelBox {
  float x0, y0, x1, y1;

  bool isEmpty() const { return x0 >= x1 || y0 >= y1; }
  bool meets(const PixelBox& o) const {
    return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1 && !isEmpty() && !o.isEmpty();
  }
  PixelBox within(const PixelBox& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
  // The smallest box holding both; an empty box adds nothing.
  PixelBox joined(const PixelBox& o) const {
    if (isEmpty())
      return o;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
};

// The first pixel edge at or after the pixel centres a rectangle edge at `v`
// takes in: the pixels from there on have their centres at or beyond `v`.
inline float coveredFrom(float v) {
  return std::ceil(v - 0.5f);
}

// A whole number of pixels (and not absurdly far off screen).
inline bool isPixelAligned(float v) {
  return std::fabs(v) < 1e6f && static_cast<float>(static_cast<int>(v)) == v;
}

// floor(v) for v well inside the range of int, without a call to floorf.
inline int floorToInt(float v) {
  const int t = static_cast<int>(v);
  return static_cast<float>(t) > v ? t - 1 : t;
}

}  // namespace qw
