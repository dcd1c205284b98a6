#pragma once

#include <string>

#include <qw/Manager.h>
#include <qw/ObjectList.h>
#include <qw/Vector.h>
#include <qw/detail/SaveMacros.h>

namespace qw {

class Object;

/// Owns every game object: hands out lists of them, deletes the marked ones at
/// the start of update(), moves every object by its velocity with collision and
/// out-of-world events, and draws by altitude 0 to 4. The world is the window in
/// cells, bounds included.
class WorldManager : public Manager {
 public:
  static WorldManager& getInstance();

  WorldManager(const WorldManager&) = delete;
  WorldManager& operator=(const WorldManager&) = delete;

  int startUp() override;
  /// Deletes every remaining object.
  void shutDown() override;

  /// Called by the Object constructor / destructor.
  int insertObject(Object* p_o);
  int removeObject(Object* p_o);

  /// Every object in the world, in world order. Objects marked for deletion
  /// are in it until the next update() deletes them.
  ObjectList getAllObjects() const;
  /// Exact, case-sensitive match of getType(), in world order. Objects marked
  /// for deletion are still returned until the next update() deletes them
  /// (the third phase of a loop step): a handler that marks an object and
  /// then looks objects up finds it, so test a flag of your own if it matters.
  ObjectList getAllObjectsOfType(std::string type) const;

  /// Deletes the object at the start of the next update(); until then it
  /// stays in the world, receives events and is drawn. Marking twice is
  /// harmless. Returns 0.
  int markForDelete(Object* p_o);

  /// Objects other than p_o that take part in collisions and whose world box
  /// meets the box p_o would have at `where`.
  ObjectList getCollisions(const Object* p_o, Vector where) const;
  /// Moves p_o to `where`, sending collision events (and an out event when it
  /// leaves the world). -1 when two BLOCK objects stop the move.
  int moveObject(Object* p_o, Vector where);

  /// Deletion pass, then movement pass.
  void update();
  /// Every object draws itself, altitude 0 first.
  void draw();

 private:
  WorldManager();

  ObjectList m_updates;
  ObjectList m_deletions;
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
