#include "Cursor.h"

#include "DisplayManager.h"
#include "EventMouse.h"
#include "ResourceManager.h"
#include "Sound.h"

Cursor::Cursor() {
  setType("Cursor");
  setSprite("NeutralCursor");
  setAltitude(qw::MAX_ALTITUDE);
  setCollisionResponse(qw::IGNORE);
  const qw::DisplayManager& display = qw::DisplayManager::getInstance();
  setPosition(qw::Vector(static_cast<float>(display.getHorizontal()) * 0.5f,
                         static_cast<float>(display.getVertical()) * 0.5f));
}

int Cursor::eventHandler(const qw::Event* p_e) {
  if (p_e->getType() != qw::MOUSE_EVENT)
    return 0;
  const qw::EventMouse* p_mouse = static_cast<const qw::EventMouse*>(p_e);

  if (p_mouse->getMouseAction() == qw::MOVED) {
    setPosition(p_mouse->getMousePosition());
    return 1;
  }
  if (p_mouse->getMouseButton() != qw::Mouse::LEFT)
    return 0;
  if (p_mouse->getMouseAction() == qw::BUTTON_PRESSED) {
    qw::Sound* p_sound = qw::ResourceManager::getInstance().getSound("ClickPin");
    if (p_sound != nullptr)
      p_sound->play(false);
    setSprite("ClickedCursor");
    return 1;
  }
  if (p_mouse->getMouseAction() == qw::BUTTON_RELEASED) {
    setSprite("NeutralCursor");
    return 1;
  }
  return 0;
}
