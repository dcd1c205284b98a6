/*
 * Small helpers for clock text, overlap tests, UTF-8, paths and object boxes. They keep no state
 * apart from the buffer that getTimeString() returns. decodeUtf8() and encodeUtf8() reject the
 * same code points and put U+FFFD in their place, so bad text yields a replacement character
 * rather than an error.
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
  // One buffer serves every call: the next call overwrites the text, so a caller that keeps it
  // must copy it.
  static char time_str[30];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::snprintf(time_str, sizeof(time_str), "%02d:%02d:%02d", local.tm_hour, local.tm_min,
                local.tm_sec);
  return time_str;
}

bool areFloatsEqual(float a, float b, float tolerance) {
  // Strictly less, so with a tolerance of 0 even equal values give false.
  return std::fabs(a - b) < tolerance;
}

bool positionsIntersect(Vector p1, Vector p2) {
  return std::fabs(p1.getX() - p2.getX()) <= 1.0f && std::fabs(p1.getY() - p2.getY()) <= 1.0f;
}

namespace {

// Whether [a, a + a_len] and [b, b + b_len] overlap, ends included.
bool spansOverlap(float a, float a_len, float b, float b_len) {
  // Whichever span starts first must reach the other's start: [0, 2] and [2, 5] meet at 2 and
  // count.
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

std::u32string decodeUtf8(const std::string& text) {
  std::u32string codes;
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size;) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The sequence's length and the smallest value it may hold.
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // The mask drops the length bits of the lead byte: for C3 A9 it is 0x1F, which leaves 3, and
    // the loop then makes (3 << 6) | 0x29 = 0xE9.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    // Refuses a continuation byte in lead position, and a sequence cut short by the end of the
    // text before the loop could read past it.
    bool well_formed = length == 1 || (lead >= 0xC0 && lead < 0xF8 && i + length <= size);
    for (std::size_t k = 1; k < length && well_formed; k++) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      well_formed = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms fail here: C0 AF gives 0x2F, below the 0x80 that two bytes must reach.
    well_formed = well_formed && code >= smallest[length] && code <= 0x10FFFF &&
                  !(code >= 0xD800 && code <= 0xDFFF);
    codes.push_back(well_formed ? code : U'\uFFFD');
    // A bad sequence costs one byte, so that what follows is still decoded: C3 41 gives U+FFFD,
    // then 'A'.
    i += well_formed ? length : 1;
  }
  return codes;
}

std::string encodeUtf8(char32_t code) {
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    code = U'\uFFFD';
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

std::string absolutePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // Normalised by text alone: ".." removes the name before it without following symbolic links.
  return error ? path : absolute.lexically_normal().string();
}

Box getWorldBox(const Object* p_o) {
  return getWorldBox(p_o, p_o->getPosition());
}

Box getWorldBox(const Object* p_o, Vector where) {
  Box box = p_o->getBox();
  // The object's box is relative to its position; moving this copy leaves the object as it was.
  box.setCorner(box.getCorner() + where);
  return box;
}

}  // namespace qw
