// Tests of Insect, Bee, Butterfly and Quillwing: construction, colour names
// and coloured sprites, the click test and pinning, and the answers to "slow",
// "unslow" and "qw::out".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <qw/EventMouse.h>
#include <qw/EventOut.h>
#include <qw/EventStep.h>
#include <qw/LogManager.h>
#include <qw/ResourceManager.h>
#include <qw/Sprite.h>
#include <qw/WorldManager.h>
#include <qw/utility.h>

#include "Bee.h"
#include "Butterfly.h"
#include "EventClear.h"
#include "EventPin.h"
#include "EventSlow.h"
#include "EventUnslow.h"
#include "GameTestSupport.h"
#include "Insect.h"
#include "PinBoard.h"
#include "Quillwing.h"
#include "Score.h"
#include "Slower.h"

namespace {

// Plain sprites of different sizes, so the box tells which file was read.
const char* const BUTTERFLY_FILE = "1\n5\n2\n4\nwhite\n(\\|/)\n(/|\\)\n";
// The 3 x 1 shape gives the quillwing its 3 x 1 box, and the coordinates in the click table below
// are worked out from it. A change of width or height here means working out that table again.
const char* const QUILLWING_FILE = "1\n3\n1\n3\nwhite\n>#<\n";
const char* const BEE_FILE = "1\n3\n1\n2\nyellow\n<8>\n";

// Records the game events it receives, in order.
class Probe : public qw::Object {
 public:
  // Constructing a probe is enough to make it receive what is sent through the world; the tests
  // never register it. The IGNORE response keeps it out of collisions with the insects, whose
  // response is OVERLAP.
  Probe() {
    setType("Probe");
    setCollisionResponse(qw::IGNORE);
  }
  // Returns 0 for every event, so the probe only watches and never claims to have handled
  // anything.
  int eventHandler(const qw::Event* p_e) override {
    const std::string type = p_e->getType();
    // The type string has to match before the cast below, because static_cast does not check that
    // the event really is an EventPin.
    if (type == PIN_EVENT)
      pins.push_back(static_cast<const EventPin*>(p_e)->getPinnedInsect());
    if (type == SLOW_EVENT) {
      slows++;
      // This line gives the arrival of "slow" a place in the log, so a test can compare it through
      // logIndex() with lines written by other objects.
      qw::LogManager::getInstance().writeLog(qw::DEBUG, "Probe got slow");
    }
    return 0;
  }
  // Plain pointers that may outlive their insects. The tests compare them but do not follow them,
  // and the click test clears the list before each case.
  std::vector<Insect*> pins;
  int slows = 0;
};

using gametest::countOfType;
using gametest::mouseEvent;

// Loading sprites is left to each test instead of SetUp(), because some tests need a sprite file
// or label to be missing.
class InsectTest : public gametest::GameTest {
 protected:
  // The game's plain sprites, and the kinds' files under tarrowen/sprites/.
  void loadSprites() {
    // Call this before creating insects: a kind looks up its plain sprite by label while it is
    // being constructed, so one built earlier would stay without it. The files must also stay at
    // these paths, since the coloured sprites are read from them later.
    qw::ResourceManager& resources = qw::ResourceManager::getInstance();
    resources.loadSprite(dir.writeFile("tarrowen/sprites/butterfly.txt", BUTTERFLY_FILE),
                         "Butterfly");
    resources.loadSprite(dir.writeFile("tarrowen/sprites/quillwing.txt", QUILLWING_FILE),
                         "Quillwing");
    resources.loadSprite(dir.writeFile("tarrowen/sprites/bee.txt", BEE_FILE), "Bee");
  }
};

TEST_F(InsectTest, KindsAreBuiltWithTypeSpriteAndDefaults) {
  loadSprites();
  struct Case {
    Insect* p_insect;
    const char* type;
  };
  // The insects are created with new and never deleted by the test; each one is known to the world
  // from its construction on.
  const Case cases[] = {
      {new Insect, "Insect"},
      {new Bee, "Bee"},
      {new Butterfly, "Butterfly"},
      {new Quillwing, "Quillwing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(c.p_insect->getType(), c.type);
    // An insect that is not moved stays at (64, 24). Later tests rely on this when they press
    // there without calling setPosition().
    EXPECT_EQ(c.p_insect->getPosition().getX(), 64.0f);
    EXPECT_EQ(c.p_insect->getPosition().getY(), 24.0f);
    EXPECT_EQ(c.p_insect->getCollisionResponse(), qw::OVERLAP);
    EXPECT_EQ(c.p_insect->getAltitude(), 2);
    EXPECT_EQ(c.p_insect->getSpeed(), 0.0f);
    EXPECT_TRUE(c.p_insect->isPinnable());
    EXPECT_FALSE(c.p_insect->getPinned());
  }
  // The base class chooses no sprite, so its animation holds null even though the three kinds'
  // sprites are loaded.
  EXPECT_EQ(cases[0].p_insect->getAnimation().getSprite(), nullptr);
  EXPECT_EQ(cases[1].p_insect->getAnimation().getSpriteLabel(), "Bee");
  EXPECT_EQ(cases[2].p_insect->getAnimation().getSpriteLabel(), "Butterfly");
  EXPECT_EQ(cases[3].p_insect->getAnimation().getSpriteLabel(), "Quillwing");
  // 5 by 2 is the size in the butterfly file, which shows that the box follows the sprite that was
  // set.
  EXPECT_EQ(cases[2].p_insect->getBox().getHorizontal(), 5.0f);
  EXPECT_EQ(cases[2].p_insect->getBox().getVertical(), 2.0f);
}

TEST_F(InsectTest, ColorNames) {
  struct Case {
    qw::Color color;
    const char* name;
  };
  // Six colours have a name. Black and white are real colours without one, and 9 and -1 check that
  // values outside the named ones also end in "unknown" instead of failing.
  const Case cases[] = {
      {qw::RED, "red"},           {qw::GREEN, "green"},     {qw::YELLOW, "yellow"},
      {qw::BLUE, "blue"},         {qw::MAGENTA, "magenta"}, {qw::CYAN, "cyan"},
      {qw::BLACK, "unknown"},     {qw::WHITE, "unknown"},   {qw::Color(9), "unknown"},
      {qw::Color(-1), "unknown"},
  };
  Insect* p_insect = new Butterfly;
  for (const Case& c : cases) {
    p_insect->setColor(c.color);
    EXPECT_EQ(p_insect->getColor(), c.color);
    EXPECT_EQ(p_insect->getColorAsString(), c.name) << "colour " << int(c.color);
  }
}

TEST_F(InsectTest, ColorSpriteIsLoadedOnceFromTheKindsFileAndShared) {
  loadSprites();
  qw::ResourceManager& resources = qw::ResourceManager::getInstance();

  Insect* p_red_butterfly = new Butterfly;
  // The colour has to be set before useColorSprite(), which builds the label from the kind in
  // lower case, the word "color" and the colour's name: Butterfly and RED give
  // "butterflycolorred".
  p_red_butterfly->setColor(qw::RED);
  p_red_butterfly->useColorSprite();
  qw::Sprite* p_sprite = resources.getSprite("butterflycolorred");
  ASSERT_NE(p_sprite, nullptr);
  // The file itself says white, so red here shows that the colour was applied to the loaded sprite
  // and not read from the file.
  EXPECT_EQ(p_sprite->getColor(), qw::RED);
  EXPECT_EQ(p_sprite->getWidth(), 5);
  EXPECT_EQ(p_red_butterfly->getAnimation().getSprite(), p_sprite);
  EXPECT_EQ(p_red_butterfly->getBox().getHorizontal(), 5.0f);
  // The plain sprite keeps its own colour.
  EXPECT_EQ(resources.getSprite("Butterfly")->getColor(), qw::WHITE);

  // A second kind, so that a label or path fixed to the butterfly would be noticed: the width must
  // now be 3, not 5.
  Insect* p_cyan_quillwing = new Quillwing;
  p_cyan_quillwing->setColor(qw::CYAN);
  p_cyan_quillwing->useColorSprite();
  qw::Sprite* p_quill_sprite = resources.getSprite("quillwingcolorcyan");
  ASSERT_NE(p_quill_sprite, nullptr);
  EXPECT_EQ(p_quill_sprite->getColor(), qw::CYAN);
  EXPECT_EQ(p_quill_sprite->getWidth(), 3);
  EXPECT_EQ(p_cyan_quillwing->getAnimation().getSpriteLabel(), "quillwingcolorcyan");

  // Same kind and colour as the first butterfly, so the label already exists. The sprite must be
  // the very same object, which the pointer comparison checks, and not an equal copy.
  Insect* p_second = new Butterfly;
  p_second->setColor(qw::RED);
  p_second->useColorSprite();
  EXPECT_EQ(p_second->getAnimation().getSprite(), p_sprite);

  // One load line for two butterflies proves the reuse. The test's own getSprite() calls come
  // after the load and succeed, so they add nothing to the count of misses checked next.
  const std::string load_line =
      "qw::ResourceManager::loadSprite() - Loading sprite with label 'butterflycolorred' from "
      "file 'tarrowen/sprites/butterfly.txt'.";
  EXPECT_EQ(qwtest::logCount(load_line), 1);
  // The first look-up of a new label misses, and says so.
  EXPECT_EQ(qwtest::logCount("qw::ResourceManager::getSprite() - Could not find loaded Sprite "
                             "with label 'butterflycolorred'."),
            1);
}

TEST_F(InsectTest, ColorSpriteFallsBackToThePlainSpriteWhenTheFileIsMissing) {
  qw::ResourceManager& resources = qw::ResourceManager::getInstance();
  // The plain sprite is read from another folder, so the label "Butterfly" exists while
  // tarrowen/sprites/butterfly.txt, from which the coloured one would be loaded, does not.
  resources.loadSprite(dir.writeFile("plain/butterfly.txt", BUTTERFLY_FILE), "Butterfly");
  Insect* p_insect = new Butterfly;
  p_insect->setColor(qw::GREEN);
  p_insect->useColorSprite();
  // The coloured label was never loaded, so setting it is ignored and the sprite chosen at
  // construction stays in place.
  EXPECT_EQ(p_insect->getAnimation().getSpriteLabel(), "Butterfly");
  EXPECT_EQ(resources.getSprite("Butterfly")->getColor(), qw::WHITE);
  EXPECT_TRUE(qwtest::logHas(
      "qw::Object::setSprite() - Sprite with label butterflycolorgreen not found. Ignoring."));
}

// A quillwing at (20, 10) with a 3 x 1 box covers x 18.5..21.5, y 9.5..10.5;
// the click box reaches half a cell beyond the pointer.
TEST_F(InsectTest, PressPinsWhenTheClickBoxTouchesTheInsect) {
  loadSprites();
  struct Case {
    float x, y;
    qw::EventMouseAction action;
    qw::Mouse::Button button;
    bool pins;
  };
  // A pointer at x 22.0 has a click box from 21.5 to 22.5, which meets the insect's edge at 21.5,
  // and touching counts. At 22.1 the box starts at 21.6 and misses. At (18, 9) only the corner
  // (18.5, 9.5) is shared. The last rows show that any button pins, but only on a press.
  const Case cases[] = {
      {20.0f, 10.0f, qw::BUTTON_PRESSED, qw::Mouse::LEFT, true},
      {22.0f, 10.0f, qw::BUTTON_PRESSED, qw::Mouse::LEFT, true},   // touches the right edge
      {22.1f, 10.0f, qw::BUTTON_PRESSED, qw::Mouse::LEFT, false},  // just beyond
      {18.0f, 9.0f, qw::BUTTON_PRESSED, qw::Mouse::LEFT, true},    // touches a corner
      {17.9f, 10.0f, qw::BUTTON_PRESSED, qw::Mouse::LEFT, false},  // beyond the left edge
      {20.0f, 8.9f, qw::BUTTON_PRESSED, qw::Mouse::LEFT, false},   // above
      {20.0f, 11.0f, qw::BUTTON_PRESSED, qw::Mouse::LEFT, true},   // touches the bottom edge
      {20.0f, 11.2f, qw::BUTTON_PRESSED, qw::Mouse::LEFT, false},
      {20.0f, 10.0f, qw::BUTTON_PRESSED, qw::Mouse::RIGHT, true},
      {20.0f, 10.0f, qw::BUTTON_PRESSED, qw::Mouse::MIDDLE, true},
      {20.0f, 10.0f, qw::BUTTON_RELEASED, qw::Mouse::LEFT, false},
      {20.0f, 10.0f, qw::MOVED, qw::Mouse::UNDEFINED_MOUSE_BUTTON, false},
  };
  Probe* p_probe = new Probe;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mouse (" << c.x << ", " << c.y << ") action " << c.action
                                    << " button " << c.button);
    // Each case needs a new insect, because one that is already pinned ignores further presses.
    Insect* p_insect = new Quillwing;
    p_insect->setPosition(qw::Vector(20.0f, 10.0f));
    p_probe->pins.clear();
    const qw::EventMouse e = mouseEvent(c.x, c.y, c.action, c.button);
    EXPECT_EQ(p_insect->eventHandler(&e), c.pins ? 1 : 0);
    EXPECT_EQ(p_insect->getPinned(), c.pins);
    // ASSERT, not EXPECT: with an empty list, reading pins[0] below would be out of bounds.
    ASSERT_EQ(p_probe->pins.size(), c.pins ? 1u : 0u);
    if (c.pins) {
      EXPECT_EQ(p_probe->pins[0], p_insect);
    }
    // Marking alone does not remove the insect; the update that follows does, so cases do not pile
    // up in the world.
    world.markForDelete(p_insect);
    world.update();
  }
}

TEST_F(InsectTest, PinnedAndDisplayInsectsIgnorePresses) {
  loadSprites();
  Probe* p_probe = new Probe;
  Insect* p_pinned = new Butterfly;
  Insect* p_display = new Quillwing;
  // A display insect differs from the others only by this flag. It stands at the same default
  // position, so the press does hit its box and the flag alone must stop the pin.
  p_display->setPinnable(false);
  const qw::EventMouse press = mouseEvent(64.0f, 24.0f);

  EXPECT_EQ(p_pinned->eventHandler(&press), 1);
  ASSERT_EQ(p_probe->pins.size(), 1u);
  // The second press must return 0 and send no second pin event, or the same insect would take two
  // slots on a board.
  EXPECT_EQ(p_pinned->eventHandler(&press), 0);
  EXPECT_EQ(p_probe->pins.size(), 1u);

  EXPECT_EQ(p_display->eventHandler(&press), 0);
  EXPECT_FALSE(p_display->getPinned());
  EXPECT_EQ(p_probe->pins.size(), 1u);
}

TEST_F(InsectTest, OnePressOverTwoInsectsPinsBothInWorldOrder) {
  loadSprites();
  PinBoard* p_board = new PinBoard;
  // The order of creation is the order in which the world hands out the press, and so the order on
  // the board: butterfly first, quillwing second.
  Insect* p_first = new Butterfly;
  Insect* p_second = new Quillwing;
  Insect* p_elsewhere = new Butterfly;
  p_elsewhere->setPosition(qw::Vector(10.0f, 10.0f));

  const qw::EventMouse press = mouseEvent(64.0f, 24.0f);
  // Sent through the world and not to one handler, so each insect tests the press for itself and
  // the board gets the resulting pin events by the same route.
  world.onEvent(&press);

  const qw::ObjectList pinned = p_board->getPinnedBugs();
  ASSERT_EQ(pinned.getCount(), 2);
  EXPECT_EQ(pinned[0], p_first);
  EXPECT_EQ(pinned[1], p_second);
  EXPECT_TRUE(p_first->getPinned());
  EXPECT_TRUE(p_second->getPinned());
  EXPECT_FALSE(p_elsewhere->getPinned());
}

TEST_F(InsectTest, SlowHalvesAndUnslowDoublesTheSpeed) {
  Insect* p_moving = new Butterfly;
  // (0.6, -0.8) has length 1, so the speed starts at 1 and goes 0.5, 0.25 and back to 0.5, while
  // the direction must come through unchanged.
  p_moving->setVelocity(qw::Vector(0.6f, -0.8f));
  Insect* p_still = new Quillwing;
  const EventSlow slow;
  const EventUnslow unslow;

  EXPECT_EQ(p_moving->eventHandler(&slow), 1);
  EXPECT_FLOAT_EQ(p_moving->getSpeed(), 0.5f);
  EXPECT_FLOAT_EQ(p_moving->getDirection().getX(), 0.6f);
  EXPECT_FLOAT_EQ(p_moving->getDirection().getY(), -0.8f);
  p_moving->eventHandler(&slow);
  EXPECT_FLOAT_EQ(p_moving->getSpeed(), 0.25f);
  EXPECT_EQ(p_moving->eventHandler(&unslow), 1);
  EXPECT_FLOAT_EQ(p_moving->getSpeed(), 0.5f);

  p_still->eventHandler(&slow);
  p_still->eventHandler(&unslow);
  // Halving and doubling zero gives exactly zero, so no tolerance is needed here.
  EXPECT_EQ(p_still->getSpeed(), 0.0f);
}

TEST_F(InsectTest, LeavingTheWorldRemovesTheInsect) {
  loadSprites();
  Insect* p_butterfly = new Butterfly;
  // One step takes the butterfly from x 127.5 to 128.5 and the bee from y 0.5 to -0.5, so both
  // cross an edge in the first update.
  p_butterfly->setPosition(qw::Vector(127.5f, 10.0f));
  p_butterfly->setVelocity(qw::Vector(1.0f, 0.0f));
  Insect* p_bee = new Bee;
  p_bee->setPosition(qw::Vector(10.0f, 0.5f));
  p_bee->setVelocity(qw::Vector(0.0f, -1.0f));

  world.update();  // both cross the edge: out events
  EXPECT_EQ(countOfType("Butterfly"), 1);
  EXPECT_EQ(countOfType("Bee"), 1);
  // The out event only marks an insect for deletion, which is why both still count after the first
  // update and are gone after this one.
  world.update();
  EXPECT_EQ(countOfType("Butterfly"), 0);
  EXPECT_EQ(countOfType("Bee"), 0);

  const qw::EventOut out;
  EXPECT_EQ((new Butterfly)->eventHandler(&out), 1);
}

// Between the update in which an insect leaves the world and the one that
// deletes it comes a step of input. A press on what still shows of it at the
// edge must not pin it, or the board would keep a pointer to a deleted insect.
TEST_F(InsectTest, InsectThatLeftTheWorldCannotBePinned) {
  loadSprites();
  PinBoard* p_board = new PinBoard;
  Insect* p_leaving = new Butterfly;
  p_leaving->setPosition(qw::Vector(127.5f, 10.0f));
  p_leaving->setVelocity(qw::Vector(1.0f, 0.0f));
  world.update();  // out, now at x 128.5: its 5-cell box still covers columns 126 and 127
  // Being unpinnable from the moment it leaves is what protects the board: the insect still exists
  // and still receives events until the next update.
  EXPECT_FALSE(p_leaving->isPinnable());

  // The butterfly's box runs from x 126 to 131 and from y 9 to 11, so this press, reaching from
  // 126.5 to 127.5, would hit it if position alone decided.
  const qw::EventMouse press = mouseEvent(127.0f, 10.0f);
  world.onEvent(&press);
  EXPECT_FALSE(p_leaving->getPinned());
  EXPECT_TRUE(p_board->getPinnedBugs().isEmpty());

  world.update();
  EXPECT_EQ(countOfType("Butterfly"), 0);
  // A clear reads every insect it takes off the board.
  qw::ObjectList one;
  // A plain object will do, because the board goes by how many entries the list has, not by what
  // they are.
  one.insert(new qw::Object);
  const EventClear clear(one);
  EXPECT_EQ(p_board->eventHandler(&clear), 1);
  EXPECT_TRUE(p_board->getPinnedBugs().isEmpty());
}

TEST_F(InsectTest, OtherEventsAreNotActedOn) {
  Insect* p_butterfly = new Butterfly;
  Insect* p_bee = new Bee;
  const qw::EventStep step;
  const EventUnslow unslow;
  const EventPin pin(p_butterfly);
  EXPECT_EQ(p_butterfly->eventHandler(&step), 0);
  // A pin event about the butterfly itself is not its business; it is meant for the board.
  EXPECT_EQ(p_butterfly->eventHandler(&pin), 0);
  EXPECT_EQ(p_bee->eventHandler(&step), 0);
  // A bee does not answer "unslow", while the other kinds return 1 for it.
  EXPECT_EQ(p_bee->eventHandler(&unslow), 0);
  const qw::EventMouse miss = mouseEvent(10.0f, 10.0f);
  EXPECT_EQ(p_bee->eventHandler(&miss), 0);
  // This release is right on top of the bee, unlike the miss above, so only the action keeps it
  // from counting.
  const qw::EventMouse release = mouseEvent(64.0f, 24.0f, qw::BUTTON_RELEASED);
  EXPECT_EQ(p_bee->eventHandler(&release), 0);
  EXPECT_EQ(qwtest::logCount("Sent a SlowEvent"), 0);
}

TEST_F(InsectTest, PressOnABeeScoresEveryBeeSlowsTheRestAndRemovesTheBees) {
  loadSprites();
  Score* p_score = new Score;
  Slower* p_slower = new Slower;
  Probe* p_probe = new Probe;
  Bee* p_clicked = new Bee;
  for (int i = 0; i < 2; i++) {
    Bee* p_other = new Bee;
    // The other bees go to (10, 10) and (20, 10), far from the press at (64, 24), to show that
    // bees which were not hit are scored and removed as well.
    p_other->setPosition(qw::Vector(10.0f + 10.0f * static_cast<float>(i), 10.0f));
    p_other->setVelocity(qw::Vector(0.5f, 0.0f));
  }
  Insect* p_overlapped = new Butterfly;  // under the clicked bee
  p_overlapped->setColor(qw::RED);
  Insect* p_flying = new Quillwing;
  p_flying->setPosition(qw::Vector(30.0f, 30.0f));
  p_flying->setVelocity(qw::Vector(1.0f, 0.0f));
  p_clicked->setVelocity(qw::Vector(0.0f, 0.7f));

  const qw::EventMouse press = mouseEvent(64.0f, 24.0f, qw::BUTTON_PRESSED, qw::Mouse::RIGHT);
  world.onEvent(&press);

  // The total is 60: 15 for each of the three bees, two of which the press did not touch, and 15
  // more.
  EXPECT_EQ(p_score->getScore(), 3 * 15 + 15);
  // Three bees go, but only the clicked one sends "slow". One event per bee would halve the speed
  // of the quillwing three times.
  EXPECT_EQ(p_probe->slows, 1);
  EXPECT_EQ(qwtest::logCount("Sent a SlowEvent"), 1);
  // The clicked bee (before the butterfly in the world) looks up its sound,
  // then sends "slow", then logs.
  const int sound = gametest::logIndex(
      "qw::ResourceManager::getSound() - Could not find loaded Sound with label 'PinBug'.");
  // logIndex() returns -1 for a missing line, and -1 would pass the "less than" check below. With
  // this lower bound, the chain of comparisons also proves that the other two lines exist.
  ASSERT_GE(sound, 0);
  EXPECT_LT(sound, gametest::logIndex("Probe got slow"));
  EXPECT_LT(gametest::logIndex("Probe got slow"), gametest::logIndex("Sent a SlowEvent"));
  EXPECT_EQ(p_slower->getSlowCountdown(), 33);
  // The bee does not use up the press: the butterfly under it gets the same event afterwards and
  // is pinned too.
  EXPECT_TRUE(p_overlapped->getPinned());
  EXPECT_FLOAT_EQ(p_flying->getSpeed(), 0.5f);
  EXPECT_FLOAT_EQ(p_clicked->getSpeed(), 0.7f);  // a bee's speed never changes

  // The bees are only marked while the press is handled; this update takes them out and leaves the
  // other kinds alone.
  world.update();
  EXPECT_EQ(countOfType("Bee"), 0);
  EXPECT_EQ(countOfType("Butterfly"), 1);
  EXPECT_EQ(countOfType("Quillwing"), 1);
}

TEST_F(InsectTest, BeeScoresNothingWithoutAScore) {
  Bee* p_bee = new Bee;
  const qw::EventMouse press = mouseEvent(64.0f, 24.0f);
  // With no Score in the world there is nothing to add points to, but the bee must still handle
  // the press, send "slow" and remove itself.
  EXPECT_EQ(p_bee->eventHandler(&press), 1);
  EXPECT_EQ(qwtest::logCount("Sent a SlowEvent"), 1);
  world.update();
  EXPECT_EQ(countOfType("Bee"), 0);
}

}  // namespace
