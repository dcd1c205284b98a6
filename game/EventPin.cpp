/*
 * Tags the event with PIN_EVENT and holds a plain insect pointer, null until one is given.
 */
#include "EventPin.h"

EventPin::EventPin() {
  setType(PIN_EVENT);
}

EventPin::EventPin(Insect* p_insect) : m_p_pinned_insect(p_insect) {
  setType(PIN_EVENT);
}

void EventPin::setPinnedInsect(Insect* p_insect) {
  m_p_pinned_insect = p_insect;
}

Insect* EventPin::getPinnedInsect() const {
  return m_p_pinned_insect;
}
