#pragma once

#include <string>

#include <qw/Color.h>
#include <qw/Vector.h>
#include <qw/detail/SaveMacros.h>

namespace qw {

/// One picture: width x height characters stored row after row, top row first,
/// with nothing between rows. An empty string marks a frame that cannot be
/// drawn. A plain value, copied freely.
class Frame {
 public:
  Frame();
  Frame(int new_width, int new_height, std::string frame_str);

  void setWidth(int new_width);
  int getWidth() const;
  void setHeight(int new_height);
  int getHeight() const;
  void setString(std::string new_frame_str);
  std::string getString() const;

  /// Draws every character (spaces too, so the frame is opaque) centred on
  /// `position`: column x lands at position.x + x - width / 2 (integer halves).
  /// Rows and columns too far outside the window to paint any of its pixels
  /// are left out, so a frame costs the part of it that may show, however
  /// large it is. A string shorter than width x height draws only the
  /// characters it holds. 0, or -1 with an ERROR line for an empty frame.
  int draw(Vector position, Color color) const;

 private:
  int m_width = 0;
  int m_height = 0;
  std::string m_frame_str;
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
