/*
 * Releases insects at random intervals with random kind, colour and velocity. Step events drive
 * the countdown that triggers a spawn, clear events shorten the interval, and slow and unslow set
 * the factor applied to each new velocity. Insects already flying handle slow and unslow
 * themselves, so the factor here only concerns those made in the meantime.
 */
#include "Spawner.h"

#include <algorithm>

#include <qw/EventStep.h>
#include <qw/LogManager.h>

#include "Bee.h"
#include "Butterfly.h"
#include "DisplayCentre.h"
#include "EventClear.h"
#include "EventSlow.h"
#include "EventUnslow.h"
#include "GameRandom.h"
#include "Insect.h"
#include "PlaySound.h"
#include "Quillwing.h"

namespace {

// The step's random test takes a remainder of the frequency.
const int MIN_SPAWN_FREQUENCY = 1;

}  // namespace

Spawner::Spawner() {
  setType("Spawner");
  setSprite("Spawner");
  setCollisionResponse(qw::IGNORE);
  setPosition(displayCentre());
}

void Spawner::setSpawnFrequency(int spawn_frequency) {
  m_spawn_frequency = std::max(spawn_frequency, MIN_SPAWN_FREQUENCY);
}
int Spawner::getSpawnFrequency() const {
  return m_spawn_frequency;
}
void Spawner::setSpawnCountdown(int spawn_countdown) {
  m_spawn_countdown = spawn_countdown;
}
int Spawner::getSpawnCountdown() const {
  return m_spawn_countdown;
}
float Spawner::getSlowMultiplier() const {
  return m_slow_multiplier;
}

void Spawner::spawnInsect() {
  const int k = gameRand();

  // Neither component may be slower than 0.4 cells per step.
  float x = 0.0f;
  do {
    // A draw of 0 gives -1.4; one of 16384 gives almost 0 and is drawn again; one of 23405 gives
    // 0.6 and is kept.
    x = static_cast<float>(gameRand()) / 11702.5f - 1.4f;
  } while (x > -0.4f && x < 0.4f);
  float y = 0.0f;
  do {
    y = static_cast<float>(gameRand()) / 18203.888671875f - 0.9f;
  } while (y > -0.4f && y < 0.4f);

  const qw::Color color = INSECT_COLORS[gameRand() % INSECT_COLOR_COUNT];

  playSound("BugSpawn");

  Insect* p_insect = nullptr;
  if (k % 17 == 0) {
    p_insect = new Bee;
  } else {
    if (gameRand() % 2 == 0) {
      p_insect = new Butterfly;
    } else {
      p_insect = new Quillwing;
    }
    p_insect->setColor(color);
    p_insect->useColorSprite();
  }
  p_insect->setPosition(getPosition());

  qw::LogManager& log = qw::LogManager::getInstance();
  qw::Vector velocity(x, y);
  log.writeLog(qw::DEBUG, "Spawner initial insect velocity was (%f, %f)", velocity.getX(),
               velocity.getY());
  // During a slow period this halves the start velocity, so the doubling on unslow brings the new
  // insect to full speed as well.
  velocity.scale(m_slow_multiplier);
  log.writeLog(qw::DEBUG, "Spawner made an insect with direction (%f, %f) from slow multipler %f",
               velocity.getX(), velocity.getY(), m_slow_multiplier);
  p_insect->setVelocity(velocity);
}

int Spawner::eventHandler(const qw::Event* p_e) {
  const std::string type = p_e->getType();
  if (type == qw::STEP_EVENT) {
    m_spawn_countdown--;
    const int r = gameRand();
    // From a countdown of 0 the first step reaches -1 and spawns at once. After a reset to 400,
    // the next step has 399 and spawns only on remainder 399; the chance grows until 0, where a
    // spawn is certain.
    if (m_spawn_countdown <= r % m_spawn_frequency) {
      spawnInsect();
      m_spawn_countdown = m_spawn_frequency;
    }
    return 1;
  }
  if (type == CLEAR_EVENT) {
    // One eighth comes off and the fraction is dropped: 400 becomes 350, then 306.25 becomes 306.
    const double lowered = m_spawn_frequency - 0.125 * m_spawn_frequency;
    // 34 clears would bring it to 0, where the step's remainder is undefined.
    m_spawn_frequency = std::max(static_cast<int>(lowered), MIN_SPAWN_FREQUENCY);
    qw::LogManager::getInstance().writeLog(
        qw::INFO,
        "Spawner::eventHandler(): Sequence cleared. Increasing Spawner spawn frequency. Spawn "
        "frequency is now %d",
        m_spawn_frequency);
    return 1;
  }
  if (type == SLOW_EVENT) {
    m_slow_multiplier = 0.5f;
    return 1;
  }
  if (type == UNSLOW_EVENT) {
    m_slow_multiplier = 1.0f;
    return 1;
  }
  return 0;
}
