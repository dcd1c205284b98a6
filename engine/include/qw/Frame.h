#pragma once

#include <string>

#include <qw/Color.h>
#include <qw/Vector.h>
#include <qw/detail/SaveMacros.h>

namespace qw {

/// One picture: width x height characters stored row after row, top row first,
/// with nothing between rows. An empty string marks a frame that cannot be
/// drawn. A plain value, copied freely.
///
/// The characters are bytes (the string's, each drawn with drawCh()), or, in a
/// frame made of code points, one Unicode code point per cell (drawn with
/// drawCell()); the string of such a frame is their UTF-8.
class Frame {
 public:
  Frame();
  Frame(int new_width, int new_height, std::string frame_str);
  /// A frame of code points, one per cell.
  Frame(int new_width, int new_height, std::u32string code_points);

  void setWidth(int new_width);
  int getWidth() const;
  void setHeight(int new_height);
  int getHeight() const;
  /// Makes the frame one of bytes: `new_frame_str`'s, one per cell.
  void setString(std::string new_frame_str);
  std::string getString() const;
  /// Makes the frame one of code points, one per cell; the string becomes
  /// their UTF-8 (a code point that is not a Unicode scalar value is encoded
  /// as U+FFFD).
  void setCodePoints(std::u32string code_points);
  /// The cells' code points in a frame of code points; empty in one of bytes.
  const std::u32string& getCodePoints() const;
  /// Whether the frame holds code points (else bytes).
  bool hasCodePoints() const;

  /// Draws every character (spaces too, so the frame is opaque) centred on
  /// `position`, in `color` on the display's background colour: column x lands
  /// at position.x + x - width / 2 (integer halves).
  /// Rows and columns too far outside the window to paint any of its pixels
  /// are left out, so a frame costs the part of it that may show, however
  /// large it is. A string shorter than width x height draws only the
  /// characters it holds. 0, or -1 with an ERROR line for an empty frame.
  int draw(Vector position, Color color) const;

 private:
  int m_width = 0;
  int m_height = 0;
  std::string m_frame_str;
  std::u32string m_code_points;  ///< empty in a frame of bytes
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
