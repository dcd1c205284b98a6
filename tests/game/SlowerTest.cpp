// Tests of Slower and of the slow period as the loop drives it: step event
// first, then input (a bee press), then the world update.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <qw/EventMouse.h>
#include <qw/EventStep.h>
#include <qw/LogManager.h>
#include <qw/ResourceManager.h>
#include <qw/WorldManager.h>

#include "Bee.h"
#include "Butterfly.h"
#include "EventPin.h"
#include "EventSlow.h"
#include "EventUnslow.h"
#include "GameRandom.h"
#include "GameTestSupport.h"
#include "Insect.h"
#include "PinBoard.h"
#include "Quillwing.h"
#include "Slower.h"
#include "Spawner.h"

namespace {

const char* const UNSLOW_LINE = "Sent an Unslow event";

// Notes the step in which each "unslow" arrives.
class UnslowProbe : public qw::Object {
 public:
  UnslowProbe() {
    setType("UnslowProbe");
    setCollisionResponse(qw::IGNORE);
  }
  int eventHandler(const qw::Event* p_e) override {
    if (p_e->getType() == qw::STEP_EVENT) {
      step = static_cast<const qw::EventStep*>(p_e)->getStepCount();
    } else if (p_e->getType() == UNSLOW_EVENT) {
      unslow_steps.push_back(step);
    }
    return 0;
  }
  int step = -1;
  std::vector<int> unslow_steps;
};

class SlowerTest : public gametest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    p_probe = new UnslowProbe;
    p_slower = new Slower;
  }

  // One loop step: the step event, then the press of a new bee if asked,
  // then the world update.
  void runStep(int n, bool click_bee = false) {
    const qw::EventStep step(n);
    world.onEvent(&step);
    if (click_bee) {
      Bee* p_bee = new Bee;
      p_bee->setPosition(qw::Vector(100.0f, 40.0f));
      const qw::EventMouse press = gametest::mouseEvent(100.0f, 40.0f);
      world.onEvent(&press);
    }
    world.update();
  }

  UnslowProbe* p_probe = nullptr;
  Slower* p_slower = nullptr;
};

TEST_F(SlowerTest, IsInvisibleAndIdleUntilSlowed) {
  EXPECT_EQ(p_slower->getType(), "Slower");
  EXPECT_EQ(p_slower->getSlowCountdown(), -1);
  EXPECT_EQ(p_slower->getAnimation().getSprite(), nullptr);
  EXPECT_EQ(p_slower->getAltitude(), 2);
  EXPECT_EQ(p_slower->getCollisionResponse(), qw::BLOCK);
  const EventUnslow unslow;
  const qw::EventMouse mouse;
  EXPECT_EQ(p_slower->eventHandler(&unslow), 0);
  EXPECT_EQ(p_slower->eventHandler(&mouse), 0);

  const std::size_t lines_before = qwtest::logMessages().size();
  for (int n = 0; n < 100; n++) {
    runStep(n);
    // Drawn every step like any object: it shows nothing and says nothing.
    EXPECT_EQ(p_slower->draw(), 0);
  }
  EXPECT_EQ(p_slower->getSlowCountdown(), -1);
  EXPECT_TRUE(p_probe->unslow_steps.empty());
  EXPECT_EQ(qwtest::logMessages().size(), lines_before);
}

// Drawn through the world in every step of a slow period, it still counts
// and sends exactly one "unslow", and logs only that.
TEST_F(SlowerTest, DrawingLeavesTheCountAndTheLogAlone) {
  world.markForDelete(p_probe);
  world.update();
  const std::size_t lines_before = qwtest::logMessages().size();
  const EventSlow slow;
  world.onEvent(&slow);
  for (int n = 0; n < 40; n++) {
    const qw::EventStep step(n);
    world.onEvent(&step);
    world.draw();
  }
  EXPECT_EQ(p_slower->getSlowCountdown(), -1);
  const std::vector<std::string> lines = qwtest::logMessages();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(lines_before),
                                     lines.end()),
            std::vector<std::string>{UNSLOW_LINE});
}

TEST_F(SlowerTest, UnslowComesOnceInTheThirtyFourthStepAfterTheClick) {
  const int clicked = 5;
  for (int n = 0; n < clicked + 60; n++) {
    runStep(n, n == clicked);
    if (n == clicked) {
      EXPECT_EQ(p_slower->getSlowCountdown(), 33);
    }
    if (n == clicked + 1) {
      EXPECT_EQ(p_slower->getSlowCountdown(), 32);
    }
    if (n == clicked + 33) {
      EXPECT_EQ(p_slower->getSlowCountdown(), 0);
    }
  }
  EXPECT_EQ(p_probe->unslow_steps, std::vector<int>{clicked + 34});
  EXPECT_EQ(qwtest::logCount(UNSLOW_LINE), 1);
  EXPECT_EQ(qwtest::logCount("Sent a SlowEvent"), 1);
  EXPECT_EQ(p_slower->getSlowCountdown(), -1);
}

TEST_F(SlowerTest, SecondClickRestartsTheCount) {
  const int first = 3;
  const int second = first + 20;
  for (int n = 0; n < second + 60; n++)
    runStep(n, n == first || n == second);
  EXPECT_EQ(p_probe->unslow_steps, std::vector<int>{second + 34});
  EXPECT_EQ(qwtest::logCount(UNSLOW_LINE), 1);
}

// Two clicks, one unslow: insects in flight at both end at half speed; one
// spawned in the slow period starts at half and ends at full velocity; pinned
// insects stay at 0 and in place.
TEST_F(SlowerTest, SpeedsFollowTheSlowPeriod) {
  PinBoard* p_board = new PinBoard;
  Insect* p_flying = new Butterfly;
  p_flying->setPosition(qw::Vector(10.0f, 10.0f));
  p_flying->setVelocity(qw::Vector(0.1f, 0.0f));
  Insect* p_pinned = new Quillwing;
  const EventPin pin(p_pinned);
  p_board->eventHandler(&pin);
  const qw::Vector slot = p_pinned->getPosition();
  Spawner* p_spawner = new Spawner;
  p_spawner->setSpawnCountdown(1000000);  // spawns only when told to
  p_spawner->setPosition(qw::Vector(60.0f, 20.0f));

  const int first = 2;
  const int second = 12;
  Insect* p_spawned = nullptr;
  float spawned_speed = 0.0f;
  for (int n = 0; n <= second + 34; n++) {
    runStep(n, n == first || n == second);
    if (n == first) {
      EXPECT_FLOAT_EQ(p_flying->getSpeed(), 0.05f);
    }
    if (n == second) {
      EXPECT_FLOAT_EQ(p_flying->getSpeed(), 0.025f);
      EXPECT_EQ(p_spawner->getSlowMultiplier(), 0.5f);
      // A butterfly or quillwing (k mod 17 != 0) from a replayed seed.
      unsigned seed = 1;
      for (;; seed++) {
        seedGameRandom(seed);
        if (gameRand() % 17 != 0)
          break;
      }
      const int before = world.getAllObjects().getCount();
      seedGameRandom(seed);
      p_spawner->spawnInsect();
      const qw::ObjectList all = world.getAllObjects();
      ASSERT_EQ(all.getCount(), before + 1);
      p_spawned = dynamic_cast<Insect*>(all[all.getCount() - 1]);
      ASSERT_NE(p_spawned, nullptr);
      spawned_speed = p_spawned->getSpeed();
      // The spawner's position is inside the world for 34 steps at this speed.
      p_spawned->setPosition(qw::Vector(64.0f, 24.0f));
    }
  }
  EXPECT_EQ(p_probe->unslow_steps, std::vector<int>{second + 34});
  EXPECT_FLOAT_EQ(p_flying->getSpeed(), 0.05f);
  ASSERT_NE(p_spawned, nullptr);
  EXPECT_FLOAT_EQ(p_spawned->getSpeed(), 2.0f * spawned_speed);
  EXPECT_GE(p_spawned->getSpeed(), 0.56f);
  EXPECT_EQ(p_spawner->getSlowMultiplier(), 1.0f);
  EXPECT_EQ(p_pinned->getSpeed(), 0.0f);
  EXPECT_EQ(p_pinned->getPosition().getX(), slot.getX());
  EXPECT_EQ(p_pinned->getPosition().getY(), slot.getY());
}

TEST_F(SlowerTest, SlowAndStepAnswers) {
  const EventSlow slow;
  const qw::EventStep step;
  EXPECT_EQ(p_slower->eventHandler(&step), 1);  // idle step
  EXPECT_EQ(p_slower->getSlowCountdown(), -1);
  EXPECT_EQ(p_slower->eventHandler(&slow), 1);
  EXPECT_EQ(p_slower->getSlowCountdown(), 33);
  EXPECT_EQ(p_slower->eventHandler(&step), 1);
  EXPECT_EQ(p_slower->getSlowCountdown(), 32);
}

}  // namespace
