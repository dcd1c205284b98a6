#pragma once

#include <qw/detail/SaveMacros.h>

namespace qw {

/// The eight colours characters are drawn in. A value is valid when, taken as
/// unsigned, it is at most 7; invalid colours draw as WHITE, the default.
enum Color : int {
  BLACK = 0,
  RED,
  GREEN,
  YELLOW,
  BLUE,
  MAGENTA,
  CYAN,
  WHITE,
};

const Color COLOR_DEFAULT = WHITE;

/// How drawString places a string relative to its position.
enum Justification : int {
  JUSTIFY_LEFT = 0,    ///< first character at x
  JUSTIFY_CENTER = 1,  ///< first character at x - length * 0.5
  JUSTIFY_RIGHT = 2,   ///< last character in the cell just left of x
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
