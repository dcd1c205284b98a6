/*
 * Reacts to a press, a slow event or leaving the world; each of the three marks the bee for
 * deletion, and the first two score through beeScore() before that.
 */
#include "Bee.h"

#include <qw/EventMouse.h>
#include <qw/EventOut.h>
#include <qw/LogManager.h>
#include <qw/ObjectList.h>
#include <qw/WorldManager.h>

#include "EventSlow.h"
#include "PlaySound.h"
#include "Score.h"

Bee::Bee() {
  setType("Bee");
  setSprite("Bee");
}

int Bee::eventHandler(const qw::Event* p_e) {
  const std::string type = p_e->getType();
  qw::WorldManager& world = qw::WorldManager::getInstance();
  if (type == qw::MOUSE_EVENT) {
    if (!isPressedOn(p_e))
      return 0;
    playSound("PinBug");
    EventSlow slow;
    // Each bee reached scores in its own SLOW_EVENT branch: with three bees in the world, one
    // press gives 3 × 15 + 15 = 60.
    world.onEvent(&slow);
    qw::LogManager::getInstance().writeLog(qw::DEBUG, "Sent a SlowEvent");
    beeScore();
    world.markForDelete(this);
    return 1;
  }
  if (type == SLOW_EVENT) {
    beeScore();
    world.markForDelete(this);
    return 1;
  }
  if (type == qw::OUT_EVENT) {
    world.markForDelete(this);
    return 1;
  }
  return 0;
}

void Bee::beeScore() {
  const qw::ObjectList scores = qw::WorldManager::getInstance().getAllObjectsOfType("Score");
  if (scores.isEmpty())
    return;
  auto* p_score = dynamic_cast<Score*>(scores[0]);
  if (p_score != nullptr)
    p_score->updateScore(15);
}
