/*
 * Sets up a picture that ignores collisions and leaves every event unhandled.
 */
#include "Border.h"

#include "DisplayCentre.h"

Border::Border() {
  setType("Border");
  setSprite("Border");
  setAltitude(2);
  setCollisionResponse(qw::IGNORE);
  setPosition(displayCentre());
}

int Border::eventHandler(const qw::Event* /*p_e*/) {
  return 0;
}
