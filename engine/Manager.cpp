/*
 * Keeps the started flag and type name that managers share, and passes an event to the world's
 * objects. The base startUp() and shutDown() only flip the flag; LogManager calls them after its
 * file is opened or closed. onEvent() returns how many handlers it called.
 */
#include <qw/Manager.h>
#include <qw/Object.h>
#include <qw/ObjectList.h>
#include <qw/WorldManager.h>

namespace qw {

Manager::Manager() = default;
Manager::~Manager() = default;

int Manager::startUp() {
  m_is_started = true;
  return 0;
}

void Manager::shutDown() {
  m_is_started = false;
}

bool Manager::isStarted() const {
  return m_is_started;
}
std::string Manager::getType() const {
  return m_type;
}
void Manager::setType(std::string new_type) {
  m_type = std::move(new_type);
}

int Manager::onEvent(const Event* p_event) const {
  // A copy: handlers may create objects, which then miss this event.
  const ObjectList objects = WorldManager::getInstance().getAllObjects();
  const int count = objects.getCount();
  for (int i = 0; i < count; i++)
    objects[i]->eventHandler(p_event);
  return count;
}

}  // namespace qw
