/*
 * Carries the number of a game step, which the game loop passes in as each step begins.
 */
#include <qw/EventStep.h>

namespace qw {

EventStep::EventStep() {
  setType(STEP_EVENT);
}

EventStep::EventStep(int init_step_count) : m_step_count(init_step_count) {
  setType(STEP_EVENT);
}

void EventStep::setStepCount(int new_step_count) {
  m_step_count = new_step_count;
}

int EventStep::getStepCount() const {
  return m_step_count;
}

}  // namespace qw
