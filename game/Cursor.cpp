/*
 * Moves the pointer with the mouse and swaps its sprite as the left button goes down and up.
 */
#include "Cursor.h"

#include <qw/EventMouse.h>

#include "DisplayCentre.h"
#include "PlaySound.h"

Cursor::Cursor() {
  setType("Cursor");
  setSprite("NeutralCursor");
  setAltitude(qw::MAX_ALTITUDE);
  setCollisionResponse(qw::IGNORE);
  setPosition(displayCentre());
}

int Cursor::eventHandler(const qw::Event* p_e) {
  if (p_e->getType() != qw::MOUSE_EVENT)
    return 0;
  // The type check above is what makes this static_cast valid.
  const qw::EventMouse* p_mouse = static_cast<const qw::EventMouse*>(p_e);

  if (p_mouse->getMouseAction() == qw::MOVED) {
    setPosition(p_mouse->getMousePosition());
    return 1;
  }
  // Moves are dealt with before this test, so the pointer follows the mouse whatever button the
  // event names.
  if (p_mouse->getMouseButton() != qw::Mouse::LEFT)
    return 0;
  if (p_mouse->getMouseAction() == qw::BUTTON_PRESSED) {
    playSound("ClickPin");
    setSprite("ClickedCursor");
    return 1;
  }
  if (p_mouse->getMouseAction() == qw::BUTTON_RELEASED) {
    setSprite("NeutralCursor");
    return 1;
  }
  return 0;
}
