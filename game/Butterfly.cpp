/*
 * Sets the type string by which GameOver finds butterflies to remove.
 */
#include "Butterfly.h"

Butterfly::Butterfly() {
  setType("Butterfly");
  setSprite("Butterfly");
}
