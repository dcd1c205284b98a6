#pragma once

#include <string>

#include <qw/Box.h>
#include <qw/Vector.h>
#include <qw/detail/SaveMacros.h>

namespace qw {

class Object;

/// The local time as "HH:MM:SS". Points into one static buffer that every call
/// overwrites.
const char* getTimeString();

/// |a - b| < tolerance (strict).
bool areFloatsEqual(float a, float b, float tolerance);

/// |p1.x - p2.x| <= 1 and |p1.y - p2.y| <= 1.
bool positionsIntersect(Vector p1, Vector p2);

/// Inclusive overlap on both axes: boxes that touch at an edge or corner
/// intersect; any comparison with not-a-number is false. Symmetric.
bool boxesIntersect(Box a, Box b);

/// Removes one trailing carriage return, if there is one.
void discardCarriageReturn(std::string& line);

/// The code points of UTF-8 text; each byte that does not begin a well-formed
/// sequence (a stray continuation byte, an overlong or cut-short sequence, a
/// surrogate, a value past U+10FFFF) decodes to U+FFFD on its own.
std::u32string decodeUtf8(const std::string& text);
/// A code point as UTF-8 (U+FFFD's for a surrogate or a value past U+10FFFF).
std::string encodeUtf8(char32_t code);

/// `path` as seen from the working directory, made absolute for messages that
/// name a file; `path` unchanged when the working directory cannot be read.
std::string absolutePath(const std::string& path);

/// The object's box moved to world coordinates: by its position, or by `where`
/// (the box the object would have if it stood there).
Box getWorldBox(const Object* p_o);
Box getWorldBox(const Object* p_o, Vector where);

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
