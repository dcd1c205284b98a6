#pragma once

#include <qw/Event.h>
#include <qw/Vector.h>
#include <qw/detail/SaveMacros.h>

namespace qw {

class Object;

inline const std::string COLLISION_EVENT = "qw::collision";

/// Object 1 is the mover, object 2 the object it runs into, and the position
/// the place object 1 is being moved to. Delivered to both objects.
class EventCollision : public Event {
 public:
  EventCollision();
  EventCollision(Object* p_o1, Object* p_o2, Vector p);

  void setObject1(Object* p_new_o1);
  Object* getObject1() const;
  void setObject2(Object* p_new_o2);
  Object* getObject2() const;
  void setPosition(Vector new_pos);
  Vector getPosition() const;

 private:
  Vector m_pos;
  Object* m_p_obj1 = nullptr;
  Object* m_p_obj2 = nullptr;
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
