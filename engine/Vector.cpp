#include <cmath>

#include <qw/Vector.h>

namespace qw {

float Vector::getMagnitude() const {
  return std::sqrt(m_x * m_x + m_y * m_y);
}

void Vector::normalize() {
  const float length = getMagnitude();
  // Written as "greater than" so that a NaN length leaves the vector alone.
  if (length > 0.0f) {
    m_x /= length;
    m_y /= length;
  }
}

void Vector::scale(float s) {
  m_x *= s;
  m_y *= s;
}

Vector Vector::operator+(const Vector& other) const {
  return Vector(m_x + other.m_x, m_y + other.m_y);
}

}  // namespace qw
