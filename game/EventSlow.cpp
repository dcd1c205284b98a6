/*
 * Carries no data of its own; handlers recognise it by type.
 */
#include "EventSlow.h"

EventSlow::EventSlow() {
  setType(SLOW_EVENT);
}
