// Tests of WorldManager, driven as the game loop drives it: events go out
// through onEvent, then update() deletes and moves, then draw() draws. Probe
// objects record the events they get, their draws and their destruction.
// The world is the display's 128 x 48 cells; no window is needed.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <qw/Event.h>
#include <qw/EventCollision.h>
#include <qw/EventKeyboard.h>
#include <qw/EventMouse.h>
#include <qw/EventOut.h>
#include <qw/EventStep.h>
#include <qw/LogManager.h>
#include <qw/Object.h>
#include <qw/ObjectList.h>
#include <qw/WorldManager.h>

#include "TestSupport.h"

namespace {

// One event as a probe received it.
struct Seen {
  std::string type;
  qw::Object* p_obj1 = nullptr;  // collision events only
  qw::Object* p_obj2 = nullptr;
  qw::Vector where;     // collision position
  qw::Vector position;  // the receiver's own position while it handled the event
};

// Kept outside the probes and keyed by id, because a probe is gone by the time its destruction is
// checked. Looking up an id with no entry yet gives 0.
std::map<int, int> g_destroyed;  // id -> destructor calls
std::vector<int> g_drawn;        // ids in the order draw() reached them
std::vector<int> g_handled;      // ids in the order their handlers ran

// Stands in for a game object. What it went through is split in two: `seen` belongs to the probe
// and can be read only while it lives, whereas the global records outlast it and also show the
// order between probes.
class Probe : public qw::Object {
 public:
  explicit Probe(qw::Vector position = qw::Vector(10, 10),
                 qw::CollisionResponse response = qw::BLOCK) {
    setType("Probe");
    setPosition(position);
    setCollisionResponse(response);
  }
  // The base part still exists while this body runs, so getId() is valid here. A second deletion
  // would push the count to 2 instead of passing unnoticed.
  ~Probe() override { g_destroyed[getId()]++; }

  // Copies what the event holds, with the receiver's position at that moment, before `react` gets
  // its turn. A reaction that moves or marks the probe therefore cannot alter the record.
  int eventHandler(const qw::Event* p_e) override {
    Seen s;
    s.type = p_e->getType();
    s.position = getPosition();
    // The type string is checked before the cast, because only a collision event has the two
    // objects and a position to read.
    if (s.type == qw::COLLISION_EVENT) {
      const auto* p_c = static_cast<const qw::EventCollision*>(p_e);
      s.p_obj1 = p_c->getObject1();
      s.p_obj2 = p_c->getObject2();
      s.where = p_c->getPosition();
    }
    seen.push_back(s);
    g_handled.push_back(getId());
    // Most probes have no reaction, and calling an empty std::function would throw.
    if (react)
      react(this, p_e);
    // onEvent adds up what the handlers return, so 1 here turns its result into the number of
    // probes reached.
    return 1;
  }

  int draw() override {
    g_drawn.push_back(getId());
    return 0;
  }

  int count(const std::string& type) const {
    return static_cast<int>(
        std::count_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.type == type; }));
  }

  std::vector<Seen> seen;
  // Runs after recording, like a game handler reacting to the event.
  std::function<void(Probe*, const qw::Event*)> react;
};

qw::WorldManager& world() {
  return qw::WorldManager::getInstance();
}

// Compares addresses only, so the object itself is not read through the pointer.
bool inWorld(const qw::Object* p_o) {
  const qw::ObjectList all = world().getAllObjects();
  for (int i = 0; i < all.getCount(); i++) {
    if (all[i] == p_o)
      return true;
  }
  return false;
}

// As a vector the list can be compared with an expected one in a single check, which covers the
// order of the entries as well as their number.
std::vector<qw::Object*> entries(const qw::ObjectList& list) {
  std::vector<qw::Object*> out;
  for (int i = 0; i < list.getCount(); i++)
    out.push_back(list[i]);
  return out;
}

bool wasDrawn(int id) {
  return std::find(g_drawn.begin(), g_drawn.end(), id) != g_drawn.end();
}

// Deletes everything through the world, as the loop would.
void clearWorld() {
  // Marking alone deletes nothing; the update() at the end carries it out. Tests that loop over
  // cases call this so that leftovers of one row cannot collide with or be counted in the next.
  const qw::ObjectList all = world().getAllObjects();
  for (int i = 0; i < all.getCount(); i++)
    world().markForDelete(all[i]);
  world().update();
}

// Gives each test a started log and world with empty records. Probes made by a test are left to
// the world, which deletes them in shutDown(), so tests free none of them.
class WorldManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_destroyed.clear();
    g_drawn.clear();
    g_handled.clear();
    // The log comes first because the world writes its start message to it. A failed ASSERT here
    // keeps the test body from running.
    ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
    // Some tests look for log lines while the log is still open, so a line must not wait in a
    // buffer.
    qw::LogManager::getInstance().setFlush(true);
    ASSERT_EQ(world().startUp(), 0);
  }
  void TearDown() override {
    // Some tests stop the world themselves. The log is shut down last because stopping the world
    // still writes a message.
    if (world().isStarted())
      world().shutDown();
    qw::LogManager::getInstance().shutDown();
  }

  // As a member it is built before SetUp() and destroyed after TearDown(), so the directory
  // outlasts the log that is open in between.
  qwtest::ScopedWorkDir m_dir{false};
};

TEST_F(WorldManagerTest, MarkedInStepOrInputHandlerIsDeletedBeforeDraw) {
  struct Case {
    std::string name;
    std::shared_ptr<qw::Event> event;
  };
  // Shared pointers to the base type let three different kinds of event sit in one table. The
  // keyboard and mouse events need their fields set first, so they are made outside it.
  auto key = std::make_shared<qw::EventKeyboard>();
  key->setKey(qw::Keyboard::Q);
  key->setKeyboardAction(qw::KEY_PRESSED);
  auto mouse = std::make_shared<qw::EventMouse>();
  mouse->setMouseAction(qw::BUTTON_PRESSED);
  const Case cases[] = {
      {"step", std::make_shared<qw::EventStep>(0)}, {"keyboard", key}, {"mouse", mouse}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_drawn.clear();
    Probe* p_victim = new Probe;
    // The reaction captures the row by reference. That holds because the victim is deleted before
    // the loop goes on to the next row.
    p_victim->react = [&](Probe* p_self, const qw::Event* p_e) {
      if (p_e->getType() == c.event->getType())
        world().markForDelete(p_self);
    };
    // Far away from the victim and never marked: it shows that the update removes only what was
    // marked.
    Probe* p_bystander = new Probe(qw::Vector(50, 20));
    // The id is saved now, since the victim can no longer be asked for it after update().
    const int victim = p_victim->getId();

    // Both probes return 1, so a sum of 2 means that each got the event once.
    EXPECT_EQ(world().onEvent(c.event.get()), 2);
    EXPECT_EQ(g_destroyed[victim], 0);  // marking does not delete
    EXPECT_TRUE(inWorld(p_victim));

    world().update();
    EXPECT_EQ(g_destroyed[victim], 1);
    EXPECT_EQ(world().getAllObjects().getCount(), 1);
    world().draw();
    EXPECT_FALSE(wasDrawn(victim));
    EXPECT_TRUE(wasDrawn(p_bystander->getId()));
    clearWorld();
  }
}

TEST_F(WorldManagerTest, MarkedObjectStaysActiveUntilNextUpdateAndIsDeletedOnce) {
  Probe* p_o = new Probe;
  p_o->setVelocity(qw::Vector(1, 0));
  const int id = p_o->getId();
  EXPECT_EQ(world().markForDelete(p_o), 0);
  // Marking twice is accepted and reports success both times, but it must not end in two deletions
  // of the same object.
  EXPECT_EQ(world().markForDelete(p_o), 0);

  // Still receives events and is still drawn.
  const qw::EventStep step(0);
  world().onEvent(&step);
  EXPECT_EQ(p_o->count(qw::STEP_EVENT), 1);
  world().draw();
  EXPECT_TRUE(wasDrawn(id));
  EXPECT_EQ(g_destroyed[id], 0);

  world().update();
  EXPECT_EQ(g_destroyed[id], 1);
  EXPECT_TRUE(world().getAllObjects().isEmpty());
  world().update();  // the deletion list was emptied
  EXPECT_EQ(g_destroyed[id], 1);
}

TEST_F(WorldManagerTest, MarkedInCollisionOrOutHandlerIsStillDrawnThatStep) {
  struct Case {
    std::string event_type;
    qw::Vector from;
    qw::Vector velocity;
  };
  // In the first row the mover heads for (11, 10), where the wall stands. In the second it goes
  // from the right bound at 128 to 129, far from the wall, and so gets only the out event.
  const Case cases[] = {
      {qw::COLLISION_EVENT, qw::Vector(10, 10), qw::Vector(1, 0)},  // into the wall
      {qw::OUT_EVENT, qw::Vector(128, 10), qw::Vector(1, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event_type);
    g_drawn.clear();
    new Probe(qw::Vector(11, 10));  // the wall
    Probe* p_mover = new Probe(c.from);
    p_mover->setVelocity(c.velocity);
    p_mover->react = [&](Probe* p_self, const qw::Event* p_e) {
      if (p_e->getType() == c.event_type)
        world().markForDelete(p_self);
    };
    const int id = p_mover->getId();

    // Collision and out events arise while update() moves objects, which is after it has worked
    // off the deletions. A mark made in such a handler therefore waits for the next update, with a
    // draw in between.
    world().update();
    // The mover is read through its pointer here, which is valid only because the deletion has not
    // happened yet.
    ASSERT_EQ(p_mover->count(c.event_type), 1);
    world().draw();
    EXPECT_TRUE(wasDrawn(id));
    EXPECT_EQ(g_destroyed[id], 0);

    world().update();
    EXPECT_EQ(g_destroyed[id], 1);
    clearWorld();
  }
}

TEST_F(WorldManagerTest, BlockAgainstBlockStopsTheMoveAndTellsBoth) {
  Probe* p_mover = new Probe(qw::Vector(10, 10));
  Probe* p_wall = new Probe(qw::Vector(11, 10));

  // moveObject is called directly, without velocity or update(), so that its result can be seen:
  // -1 for a blocked move, 0 for one that went through.
  EXPECT_EQ(world().moveObject(p_mover, qw::Vector(11, 10)), -1);
  EXPECT_EQ(p_mover->getPosition().getX(), 10.0f);
  EXPECT_EQ(p_mover->getPosition().getY(), 10.0f);

  ASSERT_EQ(p_mover->seen.size(), 1u);
  ASSERT_EQ(p_wall->seen.size(), 1u);
  // Both sides get the same event, with the mover as first object even in the one the wall
  // receives. A handler must compare with itself to learn which of the two it is.
  for (const Probe* p : {p_mover, p_wall}) {
    const Seen& s = p->seen[0];
    EXPECT_EQ(s.type, qw::COLLISION_EVENT);
    EXPECT_EQ(s.p_obj1, p_mover);
    EXPECT_EQ(s.p_obj2, p_wall);
    EXPECT_EQ(s.where.getX(), 11.0f);  // where the mover was going
    EXPECT_EQ(s.where.getY(), 10.0f);
  }
  EXPECT_EQ(p_mover->seen[0].position.getX(), 10.0f);  // not moved while handling
  EXPECT_EQ(g_handled, (std::vector<int>{p_mover->getId(), p_wall->getId()}));  // mover first
}

TEST_F(WorldManagerTest, CollisionResponsesDecideEventsAndBlocking) {
  // A mover at (10, 10) with velocity (1, 0) runs into an object at (11, 10).
  struct Case {
    qw::CollisionResponse mover, other;
    float mover_x_after;
    int mover_events, other_events;
  };
  // Only BLOCK against BLOCK holds the mover at x = 10. OVERLAP on either side lets it pass to 11
  // but still tells both, and IGNORE on either side means no events and no stop.
  const Case cases[] = {
      {qw::BLOCK, qw::BLOCK, 10, 1, 1},   {qw::BLOCK, qw::OVERLAP, 11, 1, 1},
      {qw::OVERLAP, qw::BLOCK, 11, 1, 1}, {qw::OVERLAP, qw::OVERLAP, 11, 1, 1},
      {qw::IGNORE, qw::BLOCK, 11, 0, 0},  {qw::IGNORE, qw::OVERLAP, 11, 0, 0},
      {qw::BLOCK, qw::IGNORE, 11, 0, 0},  {qw::OVERLAP, qw::IGNORE, 11, 0, 0},
      {qw::IGNORE, qw::IGNORE, 11, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mover " << c.mover << ", other " << c.other);
    Probe* p_mover = new Probe(qw::Vector(10, 10), c.mover);
    Probe* p_other = new Probe(qw::Vector(11, 10), c.other);
    p_mover->setVelocity(qw::Vector(1, 0));

    world().update();
    EXPECT_EQ(p_mover->getPosition().getX(), c.mover_x_after);
    EXPECT_EQ(p_mover->count(qw::COLLISION_EVENT), c.mover_events);
    EXPECT_EQ(p_other->count(qw::COLLISION_EVENT), c.other_events);
    // Being hit does not push the other object, whatever the responses are.
    EXPECT_EQ(p_other->getPosition().getX(), 11.0f);
    clearWorld();
  }
}

TEST_F(WorldManagerTest, EveryObstacleGetsItsEventEvenAfterTheMoveIsBlocked) {
  Probe* p_mover = new Probe(qw::Vector(10, 10));
  // The mover's target (11, 10) touches all three obstacles. The first already blocks the move, so
  // stopping the search there would leave the other two without their event.
  std::vector<Probe*> obstacles = {new Probe(qw::Vector(11, 10)),
                                   new Probe(qw::Vector(11, 10.5f), qw::OVERLAP),
                                   new Probe(qw::Vector(11.5f, 10))};
  p_mover->setVelocity(qw::Vector(1, 0));

  world().update();
  EXPECT_EQ(p_mover->getPosition().getX(), 10.0f);
  EXPECT_EQ(p_mover->count(qw::COLLISION_EVENT), 3);
  for (size_t i = 0; i < obstacles.size(); i++) {
    EXPECT_EQ(obstacles[i]->count(qw::COLLISION_EVENT), 1) << "obstacle " << i;
    // The probe gets only collision events here, so entry i of `seen` belongs to the i-th
    // obstacle.
    EXPECT_EQ(p_mover->seen[i].p_obj2, obstacles[i]);  // in world order
  }
  // Each pair in turn, the mover before the obstacle.
  const int mover = p_mover->getId();
  EXPECT_EQ(g_handled, (std::vector<int>{mover, obstacles[0]->getId(), mover, obstacles[1]->getId(),
                                         mover, obstacles[2]->getId()}));
}

TEST_F(WorldManagerTest, IgnoreObjectMovesThroughOthersSilently) {
  Probe* p_ghost = new Probe(qw::Vector(10, 10), qw::IGNORE);
  Probe* p_block = new Probe(qw::Vector(11, 10));
  // The ghost moves first, to (11, 10), so the runner's target (12, 10) touches ghost and block
  // alike, each 1 away in x. Only the block counts: one event, and the runner stays at y = 11.
  Probe* p_runner = new Probe(qw::Vector(12, 11));
  p_ghost->setVelocity(qw::Vector(1, 0));    // onto the block
  p_runner->setVelocity(qw::Vector(0, -1));  // onto the block and the ghost

  world().update();
  EXPECT_EQ(p_ghost->getPosition().getX(), 11.0f);
  EXPECT_TRUE(p_ghost->seen.empty());
  EXPECT_EQ(p_runner->getPosition().getY(), 11.0f);  // blocked by the block only
  ASSERT_EQ(p_runner->count(qw::COLLISION_EVENT), 1);
  EXPECT_EQ(p_runner->seen[0].p_obj2, p_block);
}

TEST_F(WorldManagerTest, OutEventWhenReferencePointLeavesTheWorld) {
  struct Case {
    float from_x, from_y, to_x, to_y;
    int out_events;
  };
  // An event is due only when the move starts inside and ends outside, and the bounds 0, 128 and
  // 48 themselves count as inside. So 128 to 128.25 gives one, 128.25 to 128.5 gives none, and
  // leaving on both axes at once still gives just one.
  const Case cases[] = {
      {128, 10, 128.25f, 10, 1},                         // right edge is inside, just past is out
      {128.25f, 10, 128.5f, 10, 0},                      // already out
      {127.5f, 10, 128, 10, 0},                          // onto the bound: still inside
      {10, 0, 10, -0.1f, 1},                             // top edge
      {0, 10, -0.25f, 10, 1},                            // left edge
      {10, 48, 10, 48.5f, 1},                            // bottom edge
      {10, 47.5f, 10, 48, 0},       {-1, 10, 0, 10, 0},  // coming back in
      {130, 10, 127, 10, 0},        {127.9f, 47.9f, 128.4f, 48.4f, 1},  // out on both axes at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.from_x << ", " << c.from_y << ") -> (" << c.to_x
                                    << ", " << c.to_y << ")");
    // IGNORE keeps collisions out of the record, so whatever the probe sees must come from the
    // bounds.
    Probe* p_o = new Probe(qw::Vector(c.from_x, c.from_y), qw::IGNORE);
    // The velocity is the whole way from start to target, so a single update makes the move.
    p_o->setVelocity(qw::Vector(c.to_x - c.from_x, c.to_y - c.from_y));

    world().update();
    EXPECT_EQ(p_o->count(qw::OUT_EVENT), c.out_events);
    EXPECT_EQ(p_o->seen.size(), static_cast<size_t>(c.out_events));  // nothing else
    if (!p_o->seen.empty()) {
      EXPECT_EQ(p_o->seen[0].position.getX(), c.from_x);  // still at the old position
      EXPECT_EQ(p_o->seen[0].position.getY(), c.from_y);
    }
    // The target is reached by subtracting and adding floats, which may round, hence the small
    // margin.
    EXPECT_NEAR(p_o->getPosition().getX(), c.to_x, 1e-4);
    EXPECT_NEAR(p_o->getPosition().getY(), c.to_y, 1e-4);
    clearWorld();
  }
}

TEST_F(WorldManagerTest, NotANumberCoordinateIsNeitherInsideNorOutside) {
  // Only a coordinate beyond a bound takes the object out; not-a-number is
  // beyond none, and a position with one is not inside either.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float from_x, from_y, to_x, to_y;
    int out_events;
  };
  // From (10, 10) to (NaN, -1) y is beyond the top bound, so the event comes in spite of x. From
  // (NaN, 10) to (200, 10) the target is outside, but the start does not count as inside, so there
  // was nothing to leave.
  const Case cases[] = {
      {10, 10, nan, 10, 0},  {10, 10, 10, nan, 0},  {10, 10, nan, nan, 0},
      {10, 10, nan, -1, 1},  {10, 10, 200, nan, 1},  // the other coordinate is out
      {nan, 10, 200, 10, 0}, {10, nan, 10, -1, 0},   // not inside before the move
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.from_x << ", " << c.from_y << ") -> (" << c.to_x
                                    << ", " << c.to_y << ")");
    Probe* p_o = new Probe(qw::Vector(c.from_x, c.from_y), qw::IGNORE);
    // The target is handed over directly, which keeps not-a-number out of any velocity arithmetic.
    // The move succeeds with 0 even for such a position.
    EXPECT_EQ(world().moveObject(p_o, qw::Vector(c.to_x, c.to_y)), 0);
    EXPECT_EQ(p_o->count(qw::OUT_EVENT), c.out_events);
    clearWorld();
  }
}

TEST_F(WorldManagerTest, LeavingAgainAfterComingBackGivesANewOutEvent) {
  Probe* p_o = new Probe(qw::Vector(127, 10));
  struct Leg {
    float speed;  // along +x
    int steps;
    // A running total, since the same probe goes through all legs and its record is not cleared
    // between them.
    int out_total;
  };
  const Leg legs[] = {{0.5f, 2, 0},   // to 128: on the bound
                      {0.5f, 3, 1},   // to 129.5: out once, then further out
                      {-1.0f, 2, 1},  // back to 127.5
                      {1.0f, 1, 2}};  // out again at 128.5
  for (const Leg& leg : legs) {
    // The direction stays +x throughout; the negative speed of the third leg is what brings the
    // probe back, from 129.5 to 127.5 in two steps.
    p_o->setDirection(qw::Vector(1, 0));
    p_o->setSpeed(leg.speed);
    for (int i = 0; i < leg.steps; i++)
      world().update();
    EXPECT_EQ(p_o->count(qw::OUT_EVENT), leg.out_total) << "at x " << p_o->getPosition().getX();
  }
  EXPECT_TRUE(inWorld(p_o));  // the world neither deletes nor stops it
}

TEST_F(WorldManagerTest, BlockedMoveMakesNoOutTest) {
  Probe* p_mover = new Probe(qw::Vector(128, 10));
  // A blocking object on the target. Without it the move from 128 to 128.5 would cross the right
  // bound and give an out event.
  new Probe(qw::Vector(128.5f, 10));
  p_mover->setVelocity(qw::Vector(0.5f, 0));

  world().update();
  EXPECT_EQ(p_mover->getPosition().getX(), 128.0f);
  EXPECT_EQ(p_mover->count(qw::COLLISION_EVENT), 1);
  EXPECT_EQ(p_mover->count(qw::OUT_EVENT), 0);
}

TEST_F(WorldManagerTest, StandingObjectsAreNeverTestedForCollisions) {
  // Two BLOCK objects on the same cell: a move to where they stand would hit.
  Probe* p_a = new Probe(qw::Vector(20, 20));
  Probe* p_b = new Probe(qw::Vector(20, 20));
  p_a->setDirection(qw::Vector(1, 0));  // speed 0
  // Movement needs both a speed and a direction. With either one missing the object stands still,
  // and update() makes no move for it and so no collision test.
  p_b->setSpeed(3.0f);                  // no direction
  for (int i = 0; i < 3; i++)
    world().update();
  EXPECT_TRUE(p_a->seen.empty());
  EXPECT_TRUE(p_b->seen.empty());
  EXPECT_EQ(p_b->getPosition().getX(), 20.0f);

  // The same objects do collide once one of them moves.
  p_a->setSpeed(0.25f);
  // Now a heads for (20.25, 20), which still overlaps b. It is the mover of the only pair tested,
  // so each probe gets one event.
  world().update();
  EXPECT_EQ(p_a->count(qw::COLLISION_EVENT), 1);
  EXPECT_EQ(p_b->count(qw::COLLISION_EVENT), 1);
}

TEST_F(WorldManagerTest, LaterMoversSeeEarlierMoversAtTheirNewPositions) {
  // a moves first, onto b's old place; b then moves onto a's new one.
  Probe* p_a = new Probe(qw::Vector(10, 10), qw::OVERLAP);
  // a goes to 11, which is 0.8 from b at 11.8: the first collision. b then goes to 11.3, only 0.3
  // from a's new place: the second. Measured against a's old place at 10 it would be 1.3 away,
  // with no hit.
  Probe* p_b = new Probe(qw::Vector(11.8f, 10), qw::OVERLAP);
  p_a->setVelocity(qw::Vector(1, 0));
  p_b->setVelocity(qw::Vector(-0.5f, 0));

  world().update();
  ASSERT_EQ(p_a->count(qw::COLLISION_EVENT), 2);
  ASSERT_EQ(p_b->count(qw::COLLISION_EVENT), 2);
  EXPECT_EQ(p_a->seen[0].p_obj1, p_a);
  EXPECT_EQ(p_a->seen[1].p_obj1, p_b);
  EXPECT_EQ(p_b->seen[1].position.getX(), 11.8f);  // b not yet moved while handling
  EXPECT_EQ(p_b->seen[1].p_obj2, p_a);
}

TEST_F(WorldManagerTest, MoveSetsTargetEvenIfHandlerMovedTheObject) {
  Probe* p_mover = new Probe(qw::Vector(10, 10), qw::OVERLAP);
  new Probe(qw::Vector(11, 10), qw::OVERLAP);
  // The handler runs in the middle of moveObject, before the position is set.
  p_mover->react = [](Probe* p_self, const qw::Event*) { p_self->setPosition(qw::Vector(0, 0)); };
  // The target is written as an absolute position after the events, so the (0, 0) set by the
  // handler is lost and the mover ends at (11, 10).
  EXPECT_EQ(world().moveObject(p_mover, qw::Vector(11, 10)), 0);
  EXPECT_EQ(p_mover->getPosition().getX(), 11.0f);
  EXPECT_EQ(p_mover->getPosition().getY(), 10.0f);
}

TEST_F(WorldManagerTest, ObjectsCreatedDuringMovementPassMoveInThatPass) {
  Probe* p_spawned = nullptr;
  // Made first, so it moves first, and its step from 128 to 129 raises the out event while the
  // walker still waits for its turn.
  Probe* p_leaver = new Probe(qw::Vector(128, 5), qw::IGNORE);
  Probe* p_walker = new Probe(qw::Vector(20, 20), qw::IGNORE);
  p_leaver->setVelocity(qw::Vector(1, 0));
  p_walker->setVelocity(qw::Vector(0, 1));
  p_leaver->react = [&](Probe*, const qw::Event* p_e) {
    if (p_e->getType() == qw::OUT_EVENT) {
      // The constructor puts the new probe into the world while update() is going through its
      // objects. The pass must neither skip the walker nor move anything twice because of it.
      p_spawned = new Probe(qw::Vector(60, 20), qw::IGNORE);
      p_spawned->setVelocity(qw::Vector(0, 1));
    }
  };

  world().update();
  ASSERT_NE(p_spawned, nullptr);
  EXPECT_EQ(p_spawned->getPosition().getY(), 21.0f);  // moved once, in the same pass
  EXPECT_EQ(p_walker->getPosition().getY(), 21.0f);   // every object once
  EXPECT_EQ(p_leaver->getPosition().getX(), 129.0f);
}

TEST_F(WorldManagerTest, ObjectsOfTypeMatchExactly) {
  struct Made {
    std::string type;
    qw::Object* p_o;
  };
  std::vector<Made> made;
  // The names differ only in case or a trailing space where they are close, so a looser match
  // would bring in extra entries.
  for (const char* type : {"Bee", "bee", "Butterfly", "Bee", "BEE", "Bee "}) {
    qw::Object* p_o = new qw::Object;
    p_o->setType(type);
    made.push_back({type, p_o});
  }
  struct Case {
    std::string query;
    std::vector<qw::Object*> expected;
  };
  // Results come in the order of creation, here entries 0 and 3 for "Bee". A mere beginning such
  // as "Be" matches nothing, and neither does a type that no object has.
  const Case cases[] = {
      {"Bee", {made[0].p_o, made[3].p_o}},
      {"bee", {made[1].p_o}},
      {"BEE", {made[4].p_o}},
      {"Butterfly", {made[2].p_o}},
      {"Be", {}},
      {"", {}},
      {"Quillwing", {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(entries(world().getAllObjectsOfType(c.query)), c.expected) << "'" << c.query << "'";
}

TEST_F(WorldManagerTest, CollisionQueryAtTargetExcludesSelfAndIgnoreObjects) {
  // The queried object stands at (10, 10) but is asked about (50, 20).
  Probe* p_self = new Probe(qw::Vector(10, 10));
  Probe* p_near_self = new Probe(qw::Vector(10.5f, 10));
  Probe* p_at_target = new Probe(qw::Vector(50, 20), qw::OVERLAP);
  Probe* p_touching = new Probe(qw::Vector(51, 21));  // corner to corner
  new Probe(qw::Vector(51.1f, 20));                   // just apart
  new Probe(qw::Vector(50, 20), qw::IGNORE);

  // The query goes by the position passed in, not by where the object stands, so the neighbour at
  // 10.5 is missing here. A gap of exactly 1 on both axes touches, a gap of 1.1 does not, and the
  // IGNORE object right on the target is left out.
  EXPECT_EQ(entries(world().getCollisions(p_self, qw::Vector(50, 20))),
            (std::vector<qw::Object*>{p_at_target, p_touching}));

  // Self is never in its own list, even where it stands; its own response is not examined.
  EXPECT_EQ(entries(world().getCollisions(p_self, qw::Vector(10, 10))),
            (std::vector<qw::Object*>{p_near_self}));
  p_self->setCollisionResponse(qw::IGNORE);
  EXPECT_EQ(entries(world().getCollisions(p_self, qw::Vector(10, 10))),
            (std::vector<qw::Object*>{p_near_self}));
  EXPECT_TRUE(world().getCollisions(p_self, qw::Vector(100, 40)).isEmpty());
}

TEST_F(WorldManagerTest, CollisionQueryUsesTheBoxOfEachObject) {
  Probe* p_big = new Probe(qw::Vector(10, 10));
  p_big->setBox(qw::Box(qw::Vector(-2.5f, -1.5f), 5, 3));  // 7.5..12.5 x 8.5..11.5
  Probe* p_o = new Probe(qw::Vector(30, 30));
  struct Case {
    float x, y;
    bool hit;
  };
  // The asking probe's box reaches 0.5 to each side. At x = 13 its left edge is 12.5 and meets the
  // big box, at 13.1 it is 12.6 and misses. At (7, 8) its corner (7.5, 8.5) just meets the big
  // box's corner.
  const Case cases[] = {{13, 10, true},     {13.1f, 10, false}, {10, 12, true},
                        {10, 12.1f, false}, {7, 8, true},       {6.9f, 8, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(world().getCollisions(p_o, qw::Vector(c.x, c.y)).getCount(), c.hit ? 1 : 0)
        << "(" << c.x << ", " << c.y << ")";
  }
}

// Objects on whole cells: with the default 1 x 1 box an object meets its
// eight neighbours (their boxes touch at an edge or corner), so a move to the
// cell beside a BLOCK object is blocked; a box a little smaller than the cell
// meets only what stands on the same cell.
TEST_F(WorldManagerTest, OnTheGridAOneByOneBoxMeetsItsNeighboursAndASmallerOneDoesNot) {
  struct Case {
    const char* name;
    qw::Box box;
    int met_around;        // of the eight neighbours and one object two cells off
    int step_beside_wall;  // moveObject by one cell to the cell next to a wall
  };
  const Case cases[] = {
      {"1 x 1", qw::Box(qw::Vector(-0.5f, -0.5f), 1, 1), 8, -1},
      {"0.9 x 0.9 inside the cell", qw::Box(qw::Vector(-0.45f, -0.45f), 0.9f, 0.9f), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Probe*> around;
    for (int dx = -1; dx <= 1; dx++)
      for (int dy = -1; dy <= 1; dy++)
        if (dx != 0 || dy != 0)
          around.push_back(
              new Probe(qw::Vector(static_cast<float>(10 + dx), static_cast<float>(10 + dy))));
    around.push_back(new Probe(qw::Vector(12, 10)));
    Probe* p_mover = new Probe(qw::Vector(10, 10));
    for (qw::Object* p_o : world().getAllObjects())
      p_o->setBox(c.box);
    EXPECT_EQ(world().getCollisions(p_mover, qw::Vector(10, 10)).getCount(), c.met_around);
    // What stands on the cell itself is met either way.
    Probe* p_on_cell = new Probe(qw::Vector(30, 30));
    p_on_cell->setBox(c.box);
    Probe* p_comer = new Probe(qw::Vector(60, 40));
    p_comer->setBox(c.box);
    EXPECT_EQ(entries(world().getCollisions(p_comer, qw::Vector(30, 30))),
              (std::vector<qw::Object*>{p_on_cell}));

    Probe* p_walker = new Probe(qw::Vector(40, 20));
    p_walker->setBox(c.box);
    Probe* p_wall = new Probe(qw::Vector(42, 20));
    p_wall->setBox(c.box);
    EXPECT_EQ(world().moveObject(p_walker, qw::Vector(41, 20)), c.step_beside_wall);
    EXPECT_EQ(world().moveObject(p_walker, qw::Vector(42, 20)), -1);  // onto the wall
    clearWorld();
  }
}

TEST_F(WorldManagerTest, DrawGoesByAltitudeThenWorldOrder) {
  // Altitude 0 and altitude 2 each occur twice, which tests the order among equals. Counted from
  // 0, the probes should be drawn as 1, 3, 5, 2, 6, 4, 0.
  const int altitudes[] = {4, 0, 2, 0, 3, 1, 2};
  std::vector<std::pair<int, int>> by_altitude;  // (altitude, id)
  for (int altitude : altitudes) {
    Probe* p_o = new Probe;
    ASSERT_EQ(p_o->setAltitude(altitude), 0);
    by_altitude.push_back({altitude, p_o->getId()});
  }
  // The sort must be stable: it keeps probes of one altitude in the order of creation, which is
  // the order the world holds them in.
  std::stable_sort(by_altitude.begin(), by_altitude.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<int> expected;
  for (const auto& entry : by_altitude)
    expected.push_back(entry.second);

  world().draw();
  EXPECT_EQ(g_drawn, expected);
}

TEST_F(WorldManagerTest, InsertIsUniqueAndRemoveReportsAbsence) {
  Probe* p_o = new Probe;
  // Inserting an object that is already there counts as success but must add no second entry, or
  // it would be drawn and deleted twice.
  EXPECT_EQ(world().insertObject(p_o), 0);  // already there from its constructor
  EXPECT_EQ(world().getAllObjects().getCount(), 1);

  EXPECT_EQ(world().removeObject(p_o), 0);
  // Nothing was left to remove, which is reported as -1. The probe itself still exists: removing
  // takes it out of the world without deleting it.
  EXPECT_EQ(world().removeObject(p_o), -1);
  EXPECT_FALSE(inWorld(p_o));
  EXPECT_EQ(world().insertObject(p_o), 0);  // back, so the world deletes it
  EXPECT_TRUE(inWorld(p_o));
}

TEST_F(WorldManagerTest, ShutDownDeletesEveryObjectExactlyOnce) {
  std::vector<int> ids;
  std::vector<Probe*> probes;
  for (int i = 0; i < 5; i++) {
    probes.push_back(new Probe(qw::Vector(static_cast<float>(i), 0)));
    ids.push_back(probes.back()->getId());
  }
  // Marked but not yet deleted when the world shuts down.
  world().markForDelete(probes[1]);
  world().markForDelete(probes[3]);
  // This probe is now marked twice and is also in the world's list. Shutting down must still
  // delete it a single time.
  world().markForDelete(probes[1]);

  world().shutDown();
  EXPECT_FALSE(world().isStarted());
  EXPECT_TRUE(world().getAllObjects().isEmpty());
  for (int id : ids)
    EXPECT_EQ(g_destroyed[id], 1) << "id " << id;
  // Only the world has been stopped; the log is still open and can be searched.
  EXPECT_TRUE(qwtest::logHas("WorldManager is shutting down."));

  // The marks made above point to freed objects by now. An update that still held them would
  // delete those again and raise the counts to 2.
  world().update();  // nothing left to delete twice
  for (int id : ids)
    EXPECT_EQ(g_destroyed[id], 1) << "id " << id;
}

TEST_F(WorldManagerTest, StartAndStopMessages) {
  EXPECT_TRUE(qwtest::logHas("WorldManager is started up."));
  EXPECT_EQ(world().getType(), "WorldManager");
  // Starting a started world succeeds with 0 and only leaves a note in the log. The start message
  // must still be there just once, which shows that the start was not repeated.
  EXPECT_EQ(world().startUp(), 0);
  EXPECT_EQ(qwtest::logCount("WorldManager is already started."), 1);
  EXPECT_EQ(qwtest::logCount("WorldManager is started up."), 1);

  world().shutDown();
  // The second call finds the world stopped and logs that instead of shutting down again, so each
  // of the two messages occurs once.
  world().shutDown();
  EXPECT_EQ(qwtest::logCount("WorldManager is shutting down."), 1);
  EXPECT_EQ(qwtest::logCount("WorldManager is already shut down."), 1);
  for (const char* line : {"WorldManager is started up.", "WorldManager is already started.",
                           "WorldManager is shutting down.", "WorldManager is already shut down."})
    EXPECT_EQ(qwtest::logLevelOf(line), "INFO") << line;
}

TEST_F(WorldManagerTest, ObjectsMadeWhileStoppedStayAcrossStartUp) {
  world().shutDown();
  // An object enters the world's list from its constructor even while the world is stopped.
  // startUp() must keep that list, or the probe would be lost to the world and never deleted by
  // it.
  Probe* p_o = new Probe;
  const int id = p_o->getId();
  EXPECT_TRUE(inWorld(p_o));
  ASSERT_EQ(world().startUp(), 0);
  EXPECT_TRUE(inWorld(p_o));
  EXPECT_EQ(g_destroyed[id], 0);
  // Stopped here and not in TearDown(), so that the deletion can still be checked in the test.
  world().shutDown();
  EXPECT_EQ(g_destroyed[id], 1);
}

}  // namespace
