// Tests of Object: ids, bounded setters, motion, sprites and registration with
// the world. Every case runs in its own process, so ids start at 0 in each.

#include <gtest/gtest.h>

#include <string>

#include <qw/Animation.h>
#include <qw/Event.h>
#include <qw/LogManager.h>
#include <qw/Object.h>
#include <qw/ObjectList.h>
#include <qw/ResourceManager.h>
#include <qw/WorldManager.h>

#include "TestSupport.h"

namespace {

// Two 5 x 3 frames, each shown for one draw.
const char* const TWO_FRAME_SPRITE =
    "2\n5\n3\n1\nred\n"
    "aaaaa\naaaaa\naaaaa\n"
    "bbbbb\nbbbbb\nbbbbb\n";

// Gives each case a running log, resource manager and world. Objects join the world when
// constructed and the world deletes them at shutdown, so the cases create them with new and mostly
// never delete them.
class ObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp() keeps the test body from running, so no case goes on without a
    // log to read.
    ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
    qw::LogManager::getInstance().setFlush(true);
    qw::ResourceManager::getInstance().startUp();
    qw::WorldManager::getInstance().startUp();
  }
  void TearDown() override {
    // The reverse of the start order. Objects may still hold sprites that the resource manager
    // drops when it shuts down, and the log stays open until both are done.
    qw::WorldManager::getInstance().shutDown();  // deletes the objects of the case
    qw::ResourceManager::getInstance().shutDown();
    qw::LogManager::getInstance().shutDown();
  }

  // Compares pointers without following them, so a test can ask about an object it has just
  // deleted.
  static bool inWorld(const qw::Object* p_o) {
    const qw::ObjectList all = qw::WorldManager::getInstance().getAllObjects();
    for (int i = 0; i < all.getCount(); i++) {
      if (all[i] == p_o)
        return true;
    }
    return false;
  }

  // The corner is relative to the object, not a place in the world: a box of width 5 centred on
  // its object has its corner at x = -2.5. EXPECT_FLOAT_EQ allows for rounding in the last bits.
  static void expectBox(const qw::Box& b, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(b.getCorner().getX(), x);
    EXPECT_FLOAT_EQ(b.getCorner().getY(), y);
    EXPECT_FLOAT_EQ(b.getHorizontal(), w);
    EXPECT_FLOAT_EQ(b.getVertical(), h);
  }

  // As a member it is built before SetUp() and destroyed after TearDown(), so the directory
  // outlasts the managers that use files in it.
  qwtest::ScopedWorkDir m_dir{false};
};

// Kept first so that it also holds when the whole binary runs in one process.
TEST_F(ObjectTest, IdsStartAtZeroAndAreConsecutive) {
  qw::Object* a = new qw::Object;
  qw::Object* b = new qw::Object;
  EXPECT_EQ(a->getId(), 0);
  EXPECT_EQ(b->getId(), 1);

  delete b;  // ids are not reused
  qw::Object* c = new qw::Object;
  EXPECT_EQ(c->getId(), 2);

  c->setId(40);
  EXPECT_EQ(c->getId(), 40);
  // Ids 0, 1 and 2 have been given out, so the counter stands at 3. Neither the deletion of b nor
  // the 40 set on c changes that.
  EXPECT_EQ((new qw::Object)->getId(), 3);  // setId does not move the counter
}

TEST_F(ObjectTest, Defaults) {
  const qw::Object* o = new qw::Object;
  EXPECT_EQ(o->getType(), "Object");
  EXPECT_EQ(o->getPosition().getX(), 0.0f);
  EXPECT_EQ(o->getPosition().getY(), 0.0f);
  EXPECT_EQ(o->getSpeed(), 0.0f);
  EXPECT_EQ(o->getDirection().getX(), 0.0f);
  EXPECT_EQ(o->getDirection().getY(), 0.0f);
  EXPECT_EQ(o->getCollisionResponse(), qw::BLOCK);
  EXPECT_TRUE(o->registersCollisions());
  EXPECT_EQ(o->getAltitude(), 2);
  EXPECT_EQ(o->getAnimation().getSprite(), nullptr);
  expectBox(o->getBox(), -0.5f, -0.5f, 1.0f, 1.0f);
}

TEST_F(ObjectTest, RegistersOnConstructionAndLeavesOnDestruction) {
  qw::Object* a = new qw::Object;
  qw::Object* b = new qw::Object;
  EXPECT_TRUE(inWorld(a));
  EXPECT_TRUE(inWorld(b));
  // The exact count also catches an object registered twice, which inWorld() alone would not
  // notice. It relies on the world holding nothing else at the start of a case.
  EXPECT_EQ(qw::WorldManager::getInstance().getAllObjects().getCount(), 2);

  delete a;
  EXPECT_FALSE(inWorld(a));
  EXPECT_TRUE(inWorld(b));
  EXPECT_EQ(qw::WorldManager::getInstance().getAllObjects().getCount(), 1);
}

TEST_F(ObjectTest, AltitudeAcceptsOnlyZeroToFour) {
  struct Case {
    int value;
    int result;
    int altitude_after;  // starting from 2
  };
  // Refused values must leave the default of 2 in place, hence a new object for each case. The
  // smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int, so negating
  // it would start from a wider type.
  const Case cases[] = {{0, 0, 0},
                        {4, 0, 4},
                        {3, 0, 3},
                        {5, -1, 2},
                        {-1, -1, 2},
                        {100, -1, 2},
                        {-2147483647 - 1, -1, 2}};
  for (const Case& c : cases) {
    qw::Object* o = new qw::Object;
    EXPECT_EQ(o->setAltitude(c.value), c.result) << "altitude " << c.value;
    EXPECT_EQ(o->getAltitude(), c.altitude_after) << "altitude " << c.value;
  }
}

TEST_F(ObjectTest, CollisionResponseAcceptsOnlyTheThreeValues) {
  struct Case {
    int value;
    int result;
    qw::CollisionResponse after;  // starting from OVERLAP
    bool registers;
  };
  const Case cases[] = {{0, 0, qw::BLOCK, true},     {1, 0, qw::OVERLAP, true},
                        {2, 0, qw::IGNORE, false},   {3, -1, qw::OVERLAP, true},
                        {-1, -1, qw::OVERLAP, true}, {1000, -1, qw::OVERLAP, true}};
  for (const Case& c : cases) {
    qw::Object* o = new qw::Object;
    // BLOCK is the default, so starting from OVERLAP tells a refused value that keeps the old
    // response from one that resets it.
    ASSERT_EQ(o->setCollisionResponse(qw::OVERLAP), 0);
    EXPECT_EQ(o->setCollisionResponse(qw::CollisionResponse(c.value)), c.result)
        << "response " << c.value;
    EXPECT_EQ(o->getCollisionResponse(), c.after) << "response " << c.value;
    EXPECT_EQ(o->registersCollisions(), c.registers) << "response " << c.value;
  }
}

TEST_F(ObjectTest, VelocitySplitsIntoDirectionAndSpeed) {
  qw::Object* o = new qw::Object;
  o->setPosition(qw::Vector(10, 10));
  // The length of (3, 4) is 5, which becomes the speed, and (0.6, 0.8) the direction. Their
  // product gives (3, 4) back, and the predicted position is (10 + 3, 10 + 4).
  o->setVelocity(qw::Vector(3, 4));
  EXPECT_FLOAT_EQ(o->getDirection().getX(), 0.6f);
  EXPECT_FLOAT_EQ(o->getDirection().getY(), 0.8f);
  EXPECT_FLOAT_EQ(o->getSpeed(), 5.0f);
  EXPECT_FLOAT_EQ(o->getVelocity().getX(), 3.0f);
  EXPECT_FLOAT_EQ(o->getVelocity().getY(), 4.0f);
  EXPECT_FLOAT_EQ(o->predictPosition().getX(), 13.0f);
  EXPECT_FLOAT_EQ(o->predictPosition().getY(), 14.0f);
  // Predicting does not move.
  EXPECT_EQ(o->getPosition().getX(), 10.0f);
  EXPECT_EQ(o->getPosition().getY(), 10.0f);
}

TEST_F(ObjectTest, ZeroVelocityNeverMovesUntilDirectionIsSet) {
  qw::Object* o = new qw::Object;
  o->setPosition(qw::Vector(5, 6));
  o->setVelocity(qw::Vector(3, 4));
  // A zero vector has no length to divide by. The stored direction has to be exactly (0, 0): a NaN
  // from 0 / 0 would spread into every position predicted from it.
  o->setVelocity(qw::Vector(0, 0));
  EXPECT_EQ(o->getSpeed(), 0.0f);
  EXPECT_EQ(o->getDirection().getX(), 0.0f);
  EXPECT_EQ(o->getDirection().getY(), 0.0f);

  o->setSpeed(2.0f);  // no direction: still stands
  EXPECT_EQ(o->predictPosition().getX(), 5.0f);
  EXPECT_EQ(o->predictPosition().getY(), 6.0f);

  // The speed of 2 set earlier was kept, so the direction alone sets the object going: 5 + 1 x 2 =
  // 7.
  o->setDirection(qw::Vector(1, 0));
  EXPECT_FLOAT_EQ(o->predictPosition().getX(), 7.0f);
  EXPECT_FLOAT_EQ(o->predictPosition().getY(), 6.0f);
}

TEST_F(ObjectTest, DirectionIsNormalisedAndKeepsSpeed) {
  struct Case {
    float dx, dy;
    float ex, ey;  // stored direction
  };
  // Vectors shorter than 1 are stretched as longer ones are shrunk: (-0.5, 0) becomes (-1, 0). The
  // zero vector stays zero.
  const Case cases[] = {
      {0, -2, 0, -1}, {5, 0, 1, 0}, {3, 4, 0.6f, 0.8f}, {0, 0, 0, 0}, {-0.5f, 0, -1, 0}};
  for (const Case& c : cases) {
    qw::Object* o = new qw::Object;
    // Set before the direction to show that the length of the vector passed to setDirection() does
    // not reach the speed, unlike with setVelocity().
    o->setSpeed(1.5f);
    o->setDirection(qw::Vector(c.dx, c.dy));
    EXPECT_FLOAT_EQ(o->getDirection().getX(), c.ex) << c.dx << "," << c.dy;
    EXPECT_FLOAT_EQ(o->getDirection().getY(), c.ey) << c.dx << "," << c.dy;
    EXPECT_EQ(o->getSpeed(), 1.5f);
  }
}

TEST_F(ObjectTest, PredictPositionFollowsDirectionTimesSpeed) {
  struct Case {
    float x, y, dx, dy, speed;
    float px, py;
  };
  // Each prediction is position + unit direction x speed. For the fourth case (3, 4) is first
  // scaled to (0.6, 0.8), times 10 is (6, 8), and added to (1, 1) gives (7, 9).
  const Case cases[] = {
      {0, 0, 1, 0, 0.5f, 0.5f, 0},  // half a cell per step
      {10, 10, 0, 1, -2, 10, 8},    // a negative speed moves against the direction
      {4, 4, -1, 0, 0, 4, 4},       // speed 0 stays
      {1, 1, 3, 4, 10, 7, 9},       // direction (0.6, 0.8) x 10
      {127, 47, 1, 1, 0, 127, 47},  // any direction with no speed
  };
  for (const Case& c : cases) {
    qw::Object* o = new qw::Object;
    o->setPosition(qw::Vector(c.x, c.y));
    o->setDirection(qw::Vector(c.dx, c.dy));
    o->setSpeed(c.speed);
    EXPECT_FLOAT_EQ(o->predictPosition().getX(), c.px);
    EXPECT_FLOAT_EQ(o->predictPosition().getY(), c.py);
  }
}

TEST_F(ObjectTest, TypePositionAndBoxRoundTrip) {
  qw::Object* o = new qw::Object;
  o->setType("Bee");
  o->setPosition(qw::Vector(-3.5f, 200.0f));  // no bounds test
  o->setBox(qw::Box(qw::Vector(-1, -2), 2, 4));
  EXPECT_EQ(o->getType(), "Bee");
  EXPECT_EQ(o->getPosition().getX(), -3.5f);
  EXPECT_EQ(o->getPosition().getY(), 200.0f);
  expectBox(o->getBox(), -1, -2, 2, 4);
}

TEST_F(ObjectTest, SetSpriteWithMissingLabelWarnsAndKeepsUnitBox) {
  qw::Object* o = new qw::Object;
  EXPECT_EQ(o->setSprite("Nowhere"), -1);
  EXPECT_TRUE(
      qwtest::logHas("qw::Object::setSprite() - Sprite with label Nowhere not found. "
                     "Ignoring."));
  // The level is checked apart from the text, as logHas() is given only the message.
  EXPECT_EQ(qwtest::logLevelOf("qw::Object::setSprite() - Sprite with label Nowhere not found. "
                               "Ignoring."),
            "WARNING");
  EXPECT_EQ(o->getAnimation().getSprite(), nullptr);
  expectBox(o->getBox(), -0.5f, -0.5f, 1.0f, 1.0f);
}

TEST_F(ObjectTest, SetSpriteTakesSpriteAndCentredBox) {
  m_dir.writeFile("box.txt", TWO_FRAME_SPRITE);
  ASSERT_EQ(qw::ResourceManager::getInstance().loadSprite("box.txt", "Box"), 0);

  qw::Object* o = new qw::Object;
  EXPECT_EQ(o->setSprite("Box"), 0);
  EXPECT_EQ(o->getAnimation().getSprite(), qw::ResourceManager::getInstance().getSprite("Box"));
  EXPECT_EQ(o->getAnimation().getSpriteLabel(), "Box");
  // The box comes from the sprite's size in cells: 5 x 3 puts the corner at (-5/2, -3/2) from the
  // object.
  expectBox(o->getBox(), -2.5f, -1.5f, 5.0f, 3.0f);

  // A later miss (labels are case-sensitive) keeps sprite and box.
  EXPECT_EQ(o->setSprite("box"), -1);
  EXPECT_TRUE(
      qwtest::logHas("qw::Object::setSprite() - Sprite with label box not found. "
                     "Ignoring."));
  EXPECT_EQ(o->getAnimation().getSpriteLabel(), "Box");
  expectBox(o->getBox(), -2.5f, -1.5f, 5.0f, 3.0f);
}

TEST_F(ObjectTest, SetAnimationCopiesAnimationAndBox) {
  m_dir.writeFile("box.txt", TWO_FRAME_SPRITE);
  ASSERT_EQ(qw::ResourceManager::getInstance().loadSprite("box.txt", "Box"), 0);
  qw::Animation animation;
  animation.setSprite(qw::ResourceManager::getInstance().getSprite("Box"));
  // An index other than 0 shows that the animation's state is taken over along with its sprite.
  animation.setFrameIndex(1);

  qw::Object* o = new qw::Object;
  o->setAnimation(animation);
  EXPECT_EQ(o->getAnimation().getFrameIndex(), 1);
  expectBox(o->getBox(), -2.5f, -1.5f, 5.0f, 3.0f);

  animation.setFrameIndex(0);  // the object holds its own copy
  EXPECT_EQ(o->getAnimation().getFrameIndex(), 1);
}

TEST_F(ObjectTest, DrawRunsTheAnimation) {
  m_dir.writeFile("box.txt", TWO_FRAME_SPRITE);
  ASSERT_EQ(qw::ResourceManager::getInstance().loadSprite("box.txt", "Box"), 0);
  qw::Object* o = new qw::Object;
  ASSERT_EQ(o->setSprite("Box"), 0);

  // Slowdown 1: every draw advances one frame, wrapping after the second.
  EXPECT_EQ(o->draw(), 0);
  // The first draw moves the index from 0 to 1. The second would move it to 2, which is past the
  // last of the two frames, so it returns to 0.
  EXPECT_EQ(o->getAnimation().getFrameIndex(), 1);
  EXPECT_EQ(o->draw(), 0);
  EXPECT_EQ(o->getAnimation().getFrameIndex(), 0);
}

TEST_F(ObjectTest, DrawWithoutSpriteWarnsEveryTime) {
  qw::Object* o = new qw::Object;
  EXPECT_EQ(o->draw(), -1);
  EXPECT_EQ(o->draw(), -1);
  // Two draws, two lines: the warning is not held back after its first appearance.
  EXPECT_EQ(qwtest::logCount("qw::Animation::draw() - Animation has no sprite. Cannot draw."), 2);
}

TEST_F(ObjectTest, BaseHandlerIgnoresEvents) {
  qw::Object* o = new qw::Object;
  const qw::Event e;
  EXPECT_EQ(o->eventHandler(&e), 0);
}

}  // namespace
