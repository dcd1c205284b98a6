#pragma once

#include <qw/Vector.h>
#include <qw/detail/SaveMacros.h>

namespace qw {

/// An axis-aligned rectangle in cells: x from corner.x to corner.x + horizontal,
/// y from corner.y to corner.y + vertical, both ends included.
class Box {
 public:
  Box() = default;
  Box(Vector init_corner, float init_horizontal, float init_vertical);

  void setCorner(Vector new_corner);
  Vector getCorner() const;
  void setHorizontal(float new_horizontal);
  float getHorizontal() const;
  void setVertical(float new_vertical);
  float getVertical() const;

 private:
  Vector m_corner;
  float m_horizontal = 0.0f;
  float m_vertical = 0.0f;
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
