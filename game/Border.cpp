#include "Border.h"

#include "DisplayManager.h"

Border::Border() {
  setType("Border");
  setSprite("Border");
  setAltitude(2);
  setCollisionResponse(qw::IGNORE);
  const qw::DisplayManager& display = qw::DisplayManager::getInstance();
  setPosition(qw::Vector(static_cast<float>(display.getHorizontal()) * 0.5f,
                         static_cast<float>(display.getVertical()) * 0.5f));
}

int Border::eventHandler(const qw::Event* /*p_e*/) {
  return 0;
}
