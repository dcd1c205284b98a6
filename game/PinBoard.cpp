/*
 * Holds the pinned insects in pin order and turns that order into screen slots. A pin event
 * appends its insect, stops it and places it in the next free slot; a clear event cuts insects off
 * the newest end. The board keeps only pointers, and removal goes through the world's deletion
 * marks.
 */
#include "PinBoard.h"

#include <algorithm>

#include <qw/DisplayManager.h>
#include <qw/LogManager.h>
#include <qw/WorldManager.h>

#include "EventClear.h"
#include "EventPin.h"
#include "GameOver.h"
#include "Insect.h"
#include "PlaySound.h"

PinBoard::PinBoard() {
  setType("PinBoard");
  setSprite("PinBoard");
  setAltitude(3);
  setCollisionResponse(qw::IGNORE);
  const qw::DisplayManager& display = qw::DisplayManager::getInstance();
  setPosition(qw::Vector(static_cast<float>(display.getHorizontal()) - 12.0f,
                         static_cast<float>(display.getVertical()) * 0.5f));
}

qw::ObjectList PinBoard::getPinnedBugs() const {
  return m_pinned_bugs;
}
int PinBoard::getCapacity() const {
  return m_capacity;
}

int PinBoard::eventHandler(const qw::Event* p_e) {
  const std::string type = p_e->getType();
  qw::LogManager& log = qw::LogManager::getInstance();
  const float x = getPosition().getX();

  if (type == PIN_EVENT) {
    Insect* p_insect = static_cast<const EventPin*>(p_e)->getPinnedInsect();
    // Inserted before counting, so n is the insect's one-based slot: the first lands at y 5, the
    // second at 11, the eighth at 47.
    m_pinned_bugs.insert(p_insect);
    p_insect->setVelocity(qw::Vector(0.0f, 0.0f));
    const int n = m_pinned_bugs.getCount();
    p_insect->setPosition(qw::Vector(x, static_cast<float>(6 * n - 1)));
    log.writeLog(qw::DEBUG,
                 "PinBoard::eventHandler(): Insect with object id %d, type %s, color %s was "
                 "pinned. Placing it at Pin Board slot %d.",
                 p_insect->getId(), p_insect->getType().c_str(),
                 p_insect->getColorAsString().c_str(), n);
    p_insect->setAltitude(4);
    if (n == m_capacity) {
      log.writeLog(qw::DEBUG,
                   "PinBoard::eventHandler(): The Pin Board overflowed! Transitioning to Game "
                   "Over.");
      playSound("GameOver");
      new GameOver;
    }
    return 1;
  }

  if (type == CLEAR_EVENT) {
    const int m = m_pinned_bugs.getCount();
    // A full board has already started the game over, so a clear leaves it as it stands.
    if (m >= m_capacity)
      return 1;
    const int k = static_cast<const EventClear*>(p_e)->getSequence().getCount();
    // A clear longer than the board takes what the board holds.
    const int first = std::max(m - k, 0);
    qw::ObjectList kept;
    for (int i = 0; i < m; i++) {
      // Only the pin handler fills the list, with insects.
      auto* p_insect = static_cast<Insect*>(m_pinned_bugs[i]);
      // With five pinned and a clear of three, first is 2: indexes 0 and 1 stay, 2 to 4 go. With
      // two pinned and a clear of six, first is 0 and both go.
      if (i < first) {
        kept.insert(p_insect);
        continue;
      }
      log.writeLog(qw::DEBUG,
                   "PinBoard::eventHandler(): Removing pinned bug with object id %d, type %s, "
                   "color %s at board index %d.",
                   p_insect->getId(), p_insect->getType().c_str(),
                   p_insect->getColorAsString().c_str(), i);
      qw::WorldManager::getInstance().markForDelete(p_insect);
    }
    m_pinned_bugs = kept;
    for (int i = 0; i < m_pinned_bugs.getCount(); i++) {
      // Index i corresponds to slot i + 1, so 5 + 6i gives the same row as 6n - 1 in the pin
      // handler.
      m_pinned_bugs[i]->setPosition(qw::Vector(x, static_cast<float>(5 + 6 * i)));
    }
    playSound("ClearSequence");
    return 1;
  }

  return 0;
}
