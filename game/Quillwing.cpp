/*
 * Supplies the type name on which sequence matching and colour sprites depend.
 */
#include "Quillwing.h"

Quillwing::Quillwing() {
  setType("Quillwing");
  setSprite("Quillwing");
}
