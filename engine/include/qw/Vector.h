#pragma once

#include <qw/detail/SaveMacros.h>

namespace qw {

/// A 2-D vector or point in character cells (x to the right, y downwards).
/// Speeds are cells per loop step.
class Vector {
 public:
  Vector() = default;
  Vector(float init_x, float init_y) : m_x(init_x), m_y(init_y) {}

  /// Inline: called per character drawn.
  void setX(float new_x) { m_x = new_x; }
  float getX() const { return m_x; }
  void setY(float new_y) { m_y = new_y; }
  float getY() const { return m_y; }
  void setXY(float new_x, float new_y) {
    m_x = new_x;
    m_y = new_y;
  }

  /// sqrt(x*x + y*y) in single precision.
  float getMagnitude() const;
  /// Scales to length 1; a zero (or not-a-number) magnitude leaves it unchanged.
  void normalize();
  void scale(float s);

  Vector operator+(const Vector& other) const;

 private:
  float m_x = 0.0f;
  float m_y = 0.0f;
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
