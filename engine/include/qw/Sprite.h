#pragma once

#include <string>
#include <vector>

#include <qw/Color.h>
#include <qw/Frame.h>
#include <qw/Vector.h>
#include <qw/detail/SaveMacros.h>

namespace qw {

/// A labelled sequence of equally sized frames, drawn in one colour, each frame
/// shown for `slowdown` draws (0 freezes the animation). Owned by the resource
/// manager; animations only point at it, so it must outlive every object that
/// shows it. Never copied.
class Sprite {
 public:
  /// Holds at most max_frames frames. Storage grows as frames are added, so a
  /// huge max_frames costs nothing up front.
  explicit Sprite(int max_frames);
  ~Sprite();

  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  void setWidth(int new_width);
  int getWidth() const;
  void setHeight(int new_height);
  int getHeight() const;
  int getFrameCount() const;
  void setColor(Color new_color);
  Color getColor() const;
  void setLabel(std::string new_label);
  std::string getLabel() const;
  void setSlowdown(int new_sprite_slowdown);
  int getSlowdown() const;

  /// Appends a copy. The first frame fixes the sprite's size. -1 with an ERROR
  /// line when full, -1 with a WARNING line when the size differs.
  int addFrame(Frame new_frame);
  /// A copy of the frame, or an empty frame when out of range (no log).
  Frame getFrame(int frame_number) const;
  /// Draws the frame in the sprite's colour; -1 with an ERROR line when the
  /// number is outside 0 .. frame count - 1.
  int draw(int frame_number, Vector position) const;

 private:
  int m_width = 0;
  int m_height = 0;
  int m_max_frame_count;
  Color m_color = COLOR_DEFAULT;
  std::string m_label;
  int m_slowdown = 1;
  std::vector<Frame> m_frames;
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
