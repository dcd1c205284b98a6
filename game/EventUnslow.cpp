/*
 * A bare signal: the type string is all it sets.
 */
#include "EventUnslow.h"

EventUnslow::EventUnslow() {
  setType(UNSLOW_EVENT);
}
