#pragma once

#include <qw/Event.h>
#include <qw/Vector.h>
#include <qw/detail/SaveMacros.h>

namespace qw {

inline const std::string MOUSE_EVENT = "qw::mouse";

namespace Mouse {
enum Button : int {
  UNDEFINED_MOUSE_BUTTON = -1,
  LEFT = 0,
  RIGHT = 1,
  MIDDLE = 2,
};
}  // namespace Mouse

enum EventMouseAction : int {
  UNDEFINED_MOUSE_ACTION = -1,
  BUTTON_PRESSED = 0,
  BUTTON_RELEASED = 1,
  MOVED = 2,
};

/// A button press or release (with the pointer position) or a pointer move
/// (button UNDEFINED_MOUSE_BUTTON). Positions are in world cells.
class EventMouse : public Event {
 public:
  EventMouse();

  void setMouseButton(Mouse::Button new_button);
  Mouse::Button getMouseButton() const;
  void setMouseAction(EventMouseAction new_action);
  EventMouseAction getMouseAction() const;
  void setMousePosition(Vector new_position);
  Vector getMousePosition() const;

 private:
  Mouse::Button m_mouse_button = Mouse::UNDEFINED_MOUSE_BUTTON;
  EventMouseAction m_mouse_action = UNDEFINED_MOUSE_ACTION;
  Vector m_mouse_xy;
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
