#pragma once

#include <string>

#include <qw/Box.h>
#include <qw/Vector.h>
#include <qw/detail/SaveMacros.h>

namespace qw {

class Sprite;

/// Per-object playing state over a shared sprite: which frame shows and how
/// many draws it has had. A plain value; the sprite is not owned.
class Animation {
 public:
  Animation();

  /// Not null. Copies the sprite's label and restarts at frame 0.
  void setSprite(Sprite* p_new_sprite);
  Sprite* getSprite() const;

  /// Renames this animation and the shared sprite itself (the resource manager
  /// then finds it under the new name). WARNING and no change without sprite.
  void setSpriteLabel(std::string new_label);
  std::string getSpriteLabel() const;

  /// Accepted for 0 <= index < frame count; otherwise a WARNING, index kept.
  void setFrameIndex(int new_index);
  int getFrameIndex() const;
  void setSlowdownCount(int new_slowdown_count);
  int getSlowdownCount() const;

  /// The sprite's width x height centred on (0, 0), relative to the object's
  /// position; a unit box and a WARNING without sprite.
  Box getBox() const;

  /// Draws the current frame centred on `position`, then advances: each frame
  /// shows for `slowdown` draws and the frames wrap. -1 with a WARNING line
  /// without sprite.
  int draw(Vector position);

 private:
  Sprite* m_p_sprite = nullptr;
  std::string m_name;
  int m_index = 0;
  int m_slowdown_count = 0;
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
