/*
 * Holds the list of live objects and does the world's part of a game step. update() first deletes
 * the objects queued by markForDelete(), then passes each changed predicted position to
 * moveObject(), which collects overlaps through getCollisions(), sends the events and stores the
 * new position unless the move is blocked. draw() goes over the same list by altitude. shutDown()
 * deletes whatever is still listed.
 */
#include <qw/DisplayManager.h>
#include <qw/EventCollision.h>
#include <qw/EventOut.h>
#include <qw/LogManager.h>
#include <qw/Object.h>
#include <qw/WorldManager.h>
#include <qw/utility.h>

namespace qw {

namespace {

// The world's size in cells: x runs from 0 to horizontal, y from 0 to
// vertical, both bounds included.
Vector worldSize() {
  const DisplayManager& display = DisplayManager::getInstance();
  return Vector(static_cast<float>(display.getHorizontal()),
                static_cast<float>(display.getVertical()));
}

// Both edges count as inside: with 128 columns, x = 128 is inside and x = 128.5 is not.
bool isInsideWorld(Vector p) {
  const Vector size = worldSize();
  return p.getX() >= 0.0f && p.getX() <= size.getX() && p.getY() >= 0.0f && p.getY() <= size.getY();
}

// Not the negation of isInsideWorld: a not-a-number coordinate is neither.
bool isOutsideWorld(Vector p) {
  const Vector size = worldSize();
  return p.getX() < 0.0f || p.getX() > size.getX() || p.getY() < 0.0f || p.getY() > size.getY();
}

}  // namespace

WorldManager::WorldManager() {
  setType("WorldManager");
}

WorldManager& WorldManager::getInstance() {
  static WorldManager instance;
  return instance;
}

int WorldManager::startUp() {
  if (isStarted()) {
    LogManager::getInstance().writeLog(INFO, "WorldManager is already started.");
    return 0;
  }
  Manager::startUp();
  LogManager::getInstance().writeLog(INFO, "WorldManager is started up.");
  return 0;
}

void WorldManager::shutDown() {
  if (!isStarted()) {
    LogManager::getInstance().writeLog(INFO, "WorldManager is already shut down.");
    return;
  }
  LogManager::getInstance().writeLog(INFO, "WorldManager is shutting down.");
  // Each destructor removes its object from m_updates, so walk a copy.
  const ObjectList all = m_updates;
  for (int i = 0; i < all.getCount(); i++) {
    Object* p_o = all[i];
    if (p_o != nullptr)
      delete p_o;
  }
  // Marked objects that were listed are gone by now, so their queued pointers must not reach a
  // later update().
  m_deletions.clear();
  Manager::shutDown();
}

// An object already listed is skipped; a second entry would make shutDown() delete it twice.
int WorldManager::insertObject(Object* p_o) {
  for (int i = 0; i < m_updates.getCount(); i++) {
    if (m_updates[i] == p_o)
      return 0;
  }
  m_updates.insert(p_o);
  return 0;
}

int WorldManager::removeObject(Object* p_o) {
  return m_updates.remove(p_o);
}

ObjectList WorldManager::getAllObjects() const {
  return m_updates;
}

ObjectList WorldManager::getAllObjectsOfType(std::string type) const {
  ObjectList found;
  for (int i = 0; i < m_updates.getCount(); i++) {
    if (m_updates[i]->getType() == type)
      found.insert(m_updates[i]);
  }
  return found;
}

// Only queues the object: it stays listed until update() runs its deletion pass. Marking it again
// adds nothing, so that pass cannot delete it twice.
int WorldManager::markForDelete(Object* p_o) {
  for (int i = 0; i < m_deletions.getCount(); i++) {
    if (m_deletions[i] == p_o)
      return 0;
  }
  m_deletions.insert(p_o);
  return 0;
}

// Tests the box `p_o` would have at `where`, not the one it has now, and leaves out objects that
// don't register collisions.
ObjectList WorldManager::getCollisions(const Object* p_o, Vector where) const {
  ObjectList collisions;
  const Box moved = getWorldBox(p_o, where);
  for (int i = 0; i < m_updates.getCount(); i++) {
    Object* p_other = m_updates[i];
    if (p_other == p_o)
      continue;
    if (boxesIntersect(moved, getWorldBox(p_other)) && p_other->registersCollisions())
      collisions.insert(p_other);
  }
  return collisions;
}

int WorldManager::moveObject(Object* p_o, Vector where) {
  if (p_o->registersCollisions()) {
    const ObjectList collisions = getCollisions(p_o, where);
    bool blocked = false;
    // Every colliding object gets its event, even once the move is blocked.
    for (int i = 0; i < collisions.getCount(); i++) {
      Object* p_other = collisions[i];
      const EventCollision c(p_o, p_other, where);
      p_o->eventHandler(&c);
      p_other->eventHandler(&c);
      // Both sides must be BLOCK to stop the move. The responses are read after both handlers ran,
      // so a change made there counts.
      if (p_o->getCollisionResponse() == BLOCK && p_other->getCollisionResponse() == BLOCK)
        blocked = true;
    }
    if (blocked)
      return -1;
  }

  // Sent only on crossing from inside to outside, so an object that moves on out there gets no
  // further event. The handler runs before setPosition() and still sees the old position.
  if (isOutsideWorld(where) && isInsideWorld(p_o->getPosition())) {
    const EventOut out;
    p_o->eventHandler(&out);
  }

  p_o->setPosition(where);
  return 0;
}

void WorldManager::update() {
  // Deletion pass over a copy: each destructor edits m_updates.
  const ObjectList doomed = m_deletions;
  for (int i = 0; i < doomed.getCount(); i++) {
    Object* p_o = doomed[i];
    if (p_o != nullptr)
      delete p_o;
  }
  m_deletions.clear();

  // Movement pass. The count is read again for every object, so objects that
  // handlers create during the pass are moved in it too.
  for (int i = 0; i < m_updates.getCount(); i++) {
    Object* p_o = m_updates[i];
    const Vector target = p_o->predictPosition();
    const Vector current = p_o->getPosition();
    // An object at rest starts no move and so no collision events, though others can still run
    // into it.
    if (target.getX() == current.getX() && target.getY() == current.getY())
      continue;
    moveObject(p_o, target);
  }
}

void WorldManager::draw() {
  // Lower altitudes are drawn first, so higher ones cover them; within one altitude, list order
  // decides. An altitude outside 0..MAX_ALTITUDE is not drawn.
  for (int altitude = 0; altitude <= MAX_ALTITUDE; altitude++) {
    for (int i = 0; i < m_updates.getCount(); i++) {
      Object* p_o = m_updates[i];
      if (p_o->getAltitude() == altitude)
        p_o->draw();
    }
  }
}

}  // namespace qw
