/*
 * Turns a slow event into a timed period by counting engine steps and broadcasting unslow at its
 * end. Another slow during the count starts it afresh.
 */
#include "Slower.h"

#include <qw/EventStep.h>
#include <qw/LogManager.h>
#include <qw/WorldManager.h>

#include "EventSlow.h"
#include "EventUnslow.h"

namespace {

// "slow" restarts the count here; the "unslow" goes out on the step after it
// reaches 0.
const int SLOW_STEPS = 33;
// Lies below the counting range 33 to 0, so idle steps neither count nor send.
const int IDLE = -1;

}  // namespace

Slower::Slower() {
  setType("Slower");
}

int Slower::getSlowCountdown() const {
  return m_slow_countdown;
}

int Slower::draw() {
  return 0;
}

int Slower::eventHandler(const qw::Event* p_e) {
  const std::string type = p_e->getType();
  if (type == SLOW_EVENT) {
    m_slow_countdown = SLOW_STEPS;
    return 1;
  }
  if (type == qw::STEP_EVENT) {
    if (m_slow_countdown == 0) {
      EventUnslow unslow;
      qw::WorldManager::getInstance().onEvent(&unslow);
      qw::LogManager::getInstance().writeLog(qw::DEBUG, "Sent an Unslow event");
      // Without this the next step would find 0 and send another unslow.
      m_slow_countdown = IDLE;
    } else if (m_slow_countdown != IDLE) {
      m_slow_countdown--;
    }
    return 1;
  }
  return 0;
}
