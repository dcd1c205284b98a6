/*
 * Small helpers for clock text, tolerant comparisons of floats, positions and boxes, text
 * clean-up, and an object's box in world coordinates. They share no state; only getTimeString()
 * keeps something between calls, its text buffer.
 */
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <qw/Object.h>
#include <qw/utility.h>

namespace qw {

const char* getTimeString() {
  // One buffer serves every call, so the next call overwrites the text an earlier caller still
  // points to.
  static char time_str[30];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::snprintf(time_str, sizeof(time_str), "%02d:%02d:%02d", local.tm_hour, local.tm_min,
                local.tm_sec);
  return time_str;
}

bool areFloatsEqual(float a, float b, float tolerance) {
  // The comparison is strict: with a tolerance of 0 even equal values are reported as different.
  return std::fabs(a - b) < tolerance;
}

bool positionsIntersect(Vector p1, Vector p2) {
  // A distance of exactly 1 on both axes still counts: (3, 5) meets (4, 6) but not (4.5, 5).
  return std::fabs(p1.getX() - p2.getX()) <= 1.0f && std::fabs(p1.getY() - p2.getY()) <= 1.0f;
}

namespace {

// Whether [a, a + a_len] and [b, b + b_len] overlap, ends included.
bool spansOverlap(float a, float a_len, float b, float b_len) {
  return (a <= b && b <= a + a_len) || (b <= a && a <= b + b_len);
}

}  // namespace

bool boxesIntersect(Box a, Box b) {
  const Vector ac = a.getCorner();
  const Vector bc = b.getCorner();
  return spansOverlap(ac.getX(), a.getHorizontal(), bc.getX(), b.getHorizontal()) &&
         spansOverlap(ac.getY(), a.getVertical(), bc.getY(), b.getVertical());
}

void discardCarriageReturn(std::string& line) {
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
}

std::string absolutePath(const std::string& path) {
  std::error_code error;
  // The error_code overload reports failure without throwing a filesystem error, and the path then
  // comes back unchanged.
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

Box getWorldBox(const Object* p_o) {
  return getWorldBox(p_o, p_o->getPosition());
}

Box getWorldBox(const Object* p_o, Vector where) {
  Box box = p_o->getBox();
  box.setCorner(box.getCorner() + where);
  return box;
}

}  // namespace qw
