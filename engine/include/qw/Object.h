#pragma once

#include <string>

#include <qw/Animation.h>
#include <qw/Box.h>
#include <qw/Vector.h>
#include <qw/detail/SaveMacros.h>

namespace qw {

class Event;

enum CollisionResponse : int {
  BLOCK = 0,    ///< collides; two BLOCK objects stop each other's moves
  OVERLAP = 1,  ///< collides (both get the event) but never stops a move
  IGNORE = 2,   ///< takes part in no collision
};

const int MAX_ALTITUDE = 4;

/// Base of everything in the game world. Create objects with `new` only: the
/// constructor registers the object with the world manager, which owns it from
/// then on and deletes it after markForDelete() or at shut-down. Positions are
/// in cells, speeds in cells per loop step.
class Object {
 public:
  Object();
  virtual ~Object();

  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  void setId(int new_id);
  int getId() const;
  void setType(std::string new_type);
  std::string getType() const;

  /// Set directly, with no collision or bounds test.
  void setPosition(Vector new_pos);
  Vector getPosition() const;

  /// Stores the normalised direction; the speed is unchanged.
  void setDirection(Vector new_direction);
  Vector getDirection() const;
  void setSpeed(float new_speed);
  float getSpeed() const;
  /// Direction = normalised v, speed = |v|.
  void setVelocity(Vector new_velocity);
  Vector getVelocity() const;
  /// Where the next world update moves the object: position + velocity.
  Vector predictPosition() const;

  bool registersCollisions() const;
  /// 0, or -1 and no change outside BLOCK .. IGNORE.
  int setCollisionResponse(CollisionResponse new_response);
  CollisionResponse getCollisionResponse() const;
  /// 0, or -1 and no change outside 0 .. MAX_ALTITUDE.
  int setAltitude(int new_altitude);
  int getAltitude() const;

  /// Looks the label up in the resource manager and takes the sprite's box.
  /// -1 with a WARNING line, and nothing changed, when it is not loaded.
  int setSprite(std::string sprite_label);
  /// Copies the animation and takes its box.
  void setAnimation(Animation new_animation);
  Animation getAnimation() const;
  void setBox(Box new_box);
  Box getBox() const;

  /// 1 when the object acted on the event, else 0. The base ignores all.
  virtual int eventHandler(const Event* p_e);
  /// Draws the animation at the position (and advances it). 0 or -1. The
  /// world calls it for every object every step: an object without a sprite
  /// (an invisible director, one that draws text) must override it, or each
  /// step logs "Animation has no sprite. Cannot draw." (folded into count
  /// lines by the log) and returns -1.
  virtual int draw();

 private:
  static int id_tracker;

  int m_id;
  std::string m_type = "Object";
  Vector m_position;
  Vector m_direction;
  float m_speed = 0.0f;
  CollisionResponse m_collision_response = BLOCK;
  int m_altitude = MAX_ALTITUDE / 2;
  Animation m_animation;
  Box m_box{Vector(-0.5f, -0.5f), 1.0f, 1.0f};
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
