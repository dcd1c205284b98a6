/*
 * Carries a mouse action, a button and a position. The constructor sets only the type; the input
 * manager fills in the position in cells and sets no button for a move.
 */
#include <qw/EventMouse.h>

namespace qw {

EventMouse::EventMouse() {
  setType(MOUSE_EVENT);
}

void EventMouse::setMouseButton(Mouse::Button new_button) {
  m_mouse_button = new_button;
}

Mouse::Button EventMouse::getMouseButton() const {
  return m_mouse_button;
}

void EventMouse::setMouseAction(EventMouseAction new_action) {
  m_mouse_action = new_action;
}

EventMouseAction EventMouse::getMouseAction() const {
  return m_mouse_action;
}

void EventMouse::setMousePosition(Vector new_position) {
  m_mouse_xy = new_position;
}

Vector EventMouse::getMousePosition() const {
  return m_mouse_xy;
}

}  // namespace qw
