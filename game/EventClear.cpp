/*
 * Hands the completed sequence to handlers of CLEAR_EVENT as a list.
 */
#include "EventClear.h"

EventClear::EventClear(qw::ObjectList sequence) : m_sequence(sequence) {
  setType(CLEAR_EVENT);
}

qw::ObjectList EventClear::getSequence() const {
  return m_sequence;
}
