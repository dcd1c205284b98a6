/*
 * Shows its picture for a limited time by counting steps and then marking itself for deletion.
 */
#include "SoldTag.h"

#include <qw/EventStep.h>
#include <qw/WorldManager.h>

SoldTag::SoldTag() {
  setType("SoldTag");
  setSprite("SoldTag");
  setPosition(qw::Vector(10.0f, 10.0f));
  setCollisionResponse(qw::IGNORE);
}

int SoldTag::getTimeToLive() const {
  return m_time_to_live;
}

int SoldTag::eventHandler(const qw::Event* p_e) {
  if (p_e->getType() != qw::STEP_EVENT)
    return 0;
  m_time_to_live--;
  // The hundredth step brings 1 down to 0 and ends it.
  if (m_time_to_live <= 0)
    qw::WorldManager::getInstance().markForDelete(this);
  return 1;
}
