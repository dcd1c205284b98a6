/*
 * Carries the two objects of a collision and the place where they met. The objects are held as
 * plain pointers that nothing here deletes, so they must stay alive while the event is handled.
 */
#include <qw/EventCollision.h>

namespace qw {

EventCollision::EventCollision() {
  setType(COLLISION_EVENT);
}

EventCollision::EventCollision(Object* p_o1, Object* p_o2, Vector p)
    : m_pos(p), m_p_obj1(p_o1), m_p_obj2(p_o2) {
  setType(COLLISION_EVENT);
}

void EventCollision::setObject1(Object* p_new_o1) {
  m_p_obj1 = p_new_o1;
}

Object* EventCollision::getObject1() const {
  return m_p_obj1;
}

void EventCollision::setObject2(Object* p_new_o2) {
  m_p_obj2 = p_new_o2;
}

Object* EventCollision::getObject2() const {
  return m_p_obj2;
}

void EventCollision::setPosition(Vector new_pos) {
  m_pos = new_pos;
}

Vector EventCollision::getPosition() const {
  return m_pos;
}

}  // namespace qw
