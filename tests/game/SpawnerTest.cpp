// Tests of Spawner: the step's random test, the order of the draws of a spawn
// (replayed from the same seed), the frequency after clears and the slow
// multiplier.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <qw/EventMouse.h>
#include <qw/EventStep.h>
#include <qw/LogManager.h>
#include <qw/ObjectList.h>
#include <qw/ResourceManager.h>
#include <qw/WorldManager.h>

#include "Bee.h"
#include "Butterfly.h"
#include "EventClear.h"
#include "EventSlow.h"
#include "EventUnslow.h"
#include "GameRandom.h"
#include "GameTestSupport.h"
#include "Insect.h"
#include "Quillwing.h"
#include "Spawner.h"

namespace {

// What spawnInsect() should make, worked out from the same draws.
struct Spawn {
  // Type name as getType() reports it: "Bee", "Butterfly" or "Quillwing".
  std::string type;
  // Drawn for a bee as well, though the tests compare it only for the other two kinds.
  qw::Color color = qw::WHITE;
  // Velocity as drawn, before the slow multiplier is applied.
  float x = 0.0f;
  float y = 0.0f;
  // Number of tries needed, so that a test can pick a seed whose first values were rejected.
  int x_draws = 0;
  int y_draws = 0;
};

// Replays the draws of one spawn from the generator's current state.
Spawn replaySpawn() {
  Spawn s;
  // Drawn first but used last: it decides between a bee and the other kinds once velocity and
  // colour are drawn.
  const int k = gameRand();
  do {
    // Maps a draw to -1.4 to 1.4: 0 gives -1.4 and 32767 gives 32767 / 11702.5 - 1.4 = 1.4. A draw
    // of 16384 lands near 0, is rejected by the loop and costs another draw.
    s.x = static_cast<float>(gameRand()) / 11702.5f - 1.4f;
    s.x_draws++;
  } while (s.x > -0.4f && s.x < 0.4f);
  do {
    // Same scheme for a range of -0.9 to 0.9. Exactly -0.4 or 0.4 would be kept, since the
    // rejected range excludes its ends.
    s.y = static_cast<float>(gameRand()) / 18203.888671875f - 0.9f;
    s.y_draws++;
  } while (s.y > -0.4f && s.y < 0.4f);
  s.color = INSECT_COLORS[gameRand() % INSECT_COLOR_COUNT];
  // A bee needs no further draw, so its spawn uses one draw fewer than that of the other kinds.
  if (k % 17 == 0) {
    s.type = "Bee";
  } else {
    // Even means Butterfly here, the reverse of the kind draw in a Sequence.
    s.type = gameRand() % 2 == 0 ? "Butterfly" : "Quillwing";
  }
  return s;
}

// The first seed from 1 on whose spawn satisfies `want`.
unsigned seedWhere(const std::function<bool(const Spawn&)>& want) {
  for (unsigned seed = 1; seed < 100000; seed++) {
    // Leaves the generator advanced, so callers seed again before spawning.
    seedGameRandom(seed);
    if (want(replaySpawn()))
      return seed;
  }
  ADD_FAILURE() << "no seed found";
  return 1;
}

// Formats with two placeholders leave `c` over, which printf functions ignore.
std::string format(const char* fmt, double a, double b, double c = 0.0) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, fmt, a, b, c);
  return buffer;
}

// The result is grouped by type, so its last entry is not necessarily the newest insect.
qw::ObjectList insects() {
  qw::WorldManager& world = qw::WorldManager::getInstance();
  qw::ObjectList all;
  for (const char* type : {"Bee", "Butterfly", "Quillwing"}) {
    const qw::ObjectList some = world.getAllObjectsOfType(type);
    for (int i = 0; i < some.getCount(); i++)
      all.insert(some[i]);
  }
  return all;
}

class SpawnerTest : public gametest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    qw::ResourceManager& resources = qw::ResourceManager::getInstance();
    dir.writeFile("tarrowen/sprites/butterfly.txt", "1\n5\n2\n4\nwhite\n(\\|/)\n(/|\\)\n");
    dir.writeFile("tarrowen/sprites/quillwing.txt", "1\n3\n1\n3\nwhite\n>#<\n");
    // Only the bee's sprite is loaded under its label here. The other two files are just written,
    // so there is no plain "Butterfly" sprite, which the sound order test relies on.
    resources.loadSprite(dir.writeFile("tarrowen/sprites/bee.txt", "1\n3\n1\n2\nyellow\n<8>\n"),
                         "Bee");
  }

  // Spawns once from `seed` and checks the insect against the replayed draws.
  void expectSpawnMatchesReplay(unsigned seed, float multiplier) {
    seedGameRandom(seed);
    const Spawn expected = replaySpawn();
    // The draw that should follow a spawn. If spawnInsect() makes one draw too many or too few,
    // the generator gives another value afterwards.
    const int next_draw = gameRand();

    Spawner* p_spawner = new Spawner;
    p_spawner->setPosition(qw::Vector(30.0f, 32.0f));
    if (multiplier != 1.0f) {
      // The slow event sets the multiplier to 0.5, so that is the only value other than 1 a caller
      // can pass.
      const EventSlow slow;
      p_spawner->eventHandler(&slow);
    }
    // Counted as a difference, because one test calls this helper several times in the same world.
    const int before = insects().getCount();
    seedGameRandom(seed);
    p_spawner->spawnInsect();
    // Has to be the first draw after the spawn, or the comparison loses its meaning.
    EXPECT_EQ(gameRand(), next_draw) << "spawnInsect() made a different number of draws";

    const qw::ObjectList made = insects();
    ASSERT_EQ(made.getCount(), before + 1);
    qw::Object* p_o = made[made.getCount() - 1];
    // The newest insect is the one with the highest id, wherever its type puts it in the list.
    for (int i = 0; i < made.getCount(); i++) {
      if (made[i]->getId() > p_o->getId())
        p_o = made[i];
    }
    auto* p_insect = dynamic_cast<Insect*>(p_o);
    ASSERT_NE(p_insect, nullptr);
    EXPECT_EQ(p_insect->getType(), expected.type);
    EXPECT_EQ(p_insect->getPosition().getX(), 30.0f);
    EXPECT_EQ(p_insect->getPosition().getY(), 32.0f);
    // A small tolerance absorbs the rounding of the float multiplication.
    EXPECT_NEAR(p_insect->getVelocity().getX(), expected.x * multiplier, 1e-5);
    EXPECT_NEAR(p_insect->getVelocity().getY(), expected.y * multiplier, 1e-5);
    if (expected.type == "Bee") {
      EXPECT_EQ(p_insect->getAnimation().getSpriteLabel(), "Bee");
    } else {
      EXPECT_EQ(p_insect->getColor(), expected.color);
      const std::string prefix = expected.type == "Butterfly" ? "butterfly" : "quillwing";
      EXPECT_EQ(p_insect->getAnimation().getSpriteLabel(),
                prefix + "color" + p_insect->getColorAsString());
    }
    // The first line logs the velocity as drawn, the second the velocity after the multiplier. In
    // a slow period they differ by a factor of 2.
    EXPECT_TRUE(qwtest::logHas(
        format("Spawner initial insect velocity was (%f, %f)", expected.x, expected.y)));
    EXPECT_TRUE(qwtest::logHas(
        format("Spawner made an insect with direction (%f, %f) from slow multipler %f",
               expected.x * multiplier, expected.y * multiplier, multiplier)));
  }
};

TEST_F(SpawnerTest, StartsAtTheDisplayCentreWithItsDefaults) {
  Spawner* p_spawner = new Spawner;
  EXPECT_EQ(p_spawner->getType(), "Spawner");
  EXPECT_EQ(p_spawner->getPosition().getX(), 64.0f);
  EXPECT_EQ(p_spawner->getPosition().getY(), 24.0f);
  EXPECT_EQ(p_spawner->getCollisionResponse(), qw::IGNORE);
  EXPECT_EQ(p_spawner->getSpawnFrequency(), 400);
  // A countdown of 0 makes the first step spawn.
  EXPECT_EQ(p_spawner->getSpawnCountdown(), 0);
  EXPECT_EQ(p_spawner->getSlowMultiplier(), 1.0f);
  const qw::EventMouse mouse;
  EXPECT_EQ(p_spawner->eventHandler(&mouse), 0);
}

// The step spawns when countdown - 1 <= r mod frequency, r being its one draw.
TEST_F(SpawnerTest, StepSpawnsWhenTheCountdownReachesTheDrawnRemainder) {
  struct Case {
    unsigned seed;
    int frequency;
    int countdown_offset;  // countdown = r mod frequency + offset, before the step
    bool spawns;
  };
  const Case cases[] = {
      {11, 400, 1, true},   // countdown - 1 == remainder: <= holds
      {11, 400, 2, false},  // one more: no spawn
      {23, 400, 0, true},   // below the remainder
      {23, 400, 100, false}, {37, 7, 1, true},
      {37, 7, 2, false},     {41, 1, 1, true},  // frequency 1: remainder 0, countdown 1 -> 0
      {41, 1, 5, false},
  };
  // One Spawner serves all cases, since each sets both frequency and countdown before its step.
  Spawner* p_spawner = new Spawner;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << " frequency " << c.frequency
                                    << " offset " << c.countdown_offset);
    seedGameRandom(c.seed);
    const int r = gameRand();
    // The draw is looked at in advance to place the countdown around it. With r = 10 and frequency
    // 7 the remainder is 3: a countdown of 4 drops to 3 and spawns, a countdown of 5 drops to 4
    // and doesn't.
    const int countdown = r % c.frequency + c.countdown_offset;
    p_spawner->setSpawnFrequency(c.frequency);
    p_spawner->setSpawnCountdown(countdown);
    const int before = insects().getCount();

    // Seeded again so that the step draws the same r.
    seedGameRandom(c.seed);
    const qw::EventStep step;
    EXPECT_EQ(p_spawner->eventHandler(&step), 1);
    EXPECT_EQ(insects().getCount(), before + (c.spawns ? 1 : 0));
    // A spawn sets the countdown back to the frequency; otherwise the step just takes one off.
    EXPECT_EQ(p_spawner->getSpawnCountdown(), c.spawns ? c.frequency : countdown - 1);
  }
}

TEST_F(SpawnerTest, NewSpawnerSpawnsOnItsFirstStepAndFrequencyOneOnEveryStep) {
  seedGameRandom(5);
  Spawner* p_spawner = new Spawner;
  const qw::EventStep step;
  // The countdown goes from 0 to -1, which is below any remainder, so this spawn doesn't depend on
  // the seed.
  p_spawner->eventHandler(&step);
  EXPECT_EQ(insects().getCount(), 1);
  EXPECT_EQ(p_spawner->getSpawnCountdown(), 400);

  // Changing the frequency leaves the running countdown at 400, so the next 20 steps spawn
  // nothing.
  p_spawner->setSpawnFrequency(1);
  for (int i = 0; i < 20; i++)
    p_spawner->eventHandler(&step);
  // The remainder by 1 is 0: a spawn is due once the countdown has run down.
  EXPECT_EQ(insects().getCount(), 1);
  // From 1 the countdown drops to 0, spawns and returns to 1. Each of the 20 steps therefore adds
  // an insect: 1 + 20 = 21.
  p_spawner->setSpawnCountdown(1);
  for (int i = 0; i < 20; i++)
    p_spawner->eventHandler(&step);
  EXPECT_EQ(insects().getCount(), 21);
}

TEST_F(SpawnerTest, SpawnFollowsTheDrawOrder) {
  // One seed for each kind, one with a rejected x and one with at least two rejected y values, so
  // both retry loops are exercised.
  const unsigned seeds[] = {
      seedWhere([](const Spawn& s) { return s.type == "Bee"; }),
      seedWhere([](const Spawn& s) { return s.type == "Butterfly"; }),
      seedWhere([](const Spawn& s) { return s.type == "Quillwing"; }),
      seedWhere([](const Spawn& s) { return s.x_draws > 1 && s.type != "Bee"; }),
      seedWhere([](const Spawn& s) { return s.y_draws > 2 && s.type != "Bee"; }),
  };
  for (unsigned seed : seeds) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    expectSpawnMatchesReplay(seed, 1.0f);
  }
}

// The sound comes after the draws of the velocity and the colour and before
// the insect is made; the velocity lines come after the insect.
TEST_F(SpawnerTest, SpawnSoundComesBeforeTheInsect) {
  // Neither the sound nor the plain butterfly sprite is loaded, so both lookups leave a log line,
  // and the order of these lines shows the order of the steps.
  Spawner* p_spawner = new Spawner;
  const unsigned seed = seedWhere([](const Spawn& s) { return s.type == "Butterfly"; });
  seedGameRandom(seed);
  const Spawn expected = replaySpawn();
  seedGameRandom(seed);
  p_spawner->spawnInsect();

  const int sound = gametest::logIndex(
      "qw::ResourceManager::getSound() - Could not find loaded Sound with label 'BugSpawn'.");
  // No plain "Butterfly" sprite is loaded: the new butterfly's constructor says so.
  const int made = gametest::logIndex(
      "qw::Object::setSprite() - Sprite with label Butterfly not found. Ignoring.");
  const int velocity = gametest::logIndex(
      format("Spawner initial insect velocity was (%f, %f)", expected.x, expected.y));
  ASSERT_GE(sound, 0);
  ASSERT_GE(made, 0);
  EXPECT_LT(sound, made);
  // `made` is known to be 0 or more here, so a missing velocity line with a negative index fails
  // as well.
  EXPECT_LT(made, velocity);
}

TEST_F(SpawnerTest, SlowPeriodHalvesTheVelocityOfNewInsects) {
  Spawner* p_spawner = new Spawner;
  const EventSlow slow;
  const EventUnslow unslow;
  EXPECT_EQ(p_spawner->eventHandler(&slow), 1);
  EXPECT_EQ(p_spawner->getSlowMultiplier(), 0.5f);
  // The multiplier is set, not multiplied: a second slow event leaves it at 0.5 instead of 0.25,
  // and one unslow brings it back to 1.
  p_spawner->eventHandler(&slow);
  EXPECT_EQ(p_spawner->getSlowMultiplier(), 0.5f);
  EXPECT_EQ(p_spawner->eventHandler(&unslow), 1);
  EXPECT_EQ(p_spawner->getSlowMultiplier(), 1.0f);

  expectSpawnMatchesReplay(seedWhere([](const Spawn& s) { return s.type != "Bee"; }), 0.5f);
}

TEST_F(SpawnerTest, NoInsectIsSlowerThanFourTenthsAlongEitherAxis) {
  Spawner* p_spawner = new Spawner;
  seedGameRandom(2024);
  // No world update runs in between, so none of the 300 insects moves or is removed before the
  // check.
  for (int i = 0; i < 300; i++)
    p_spawner->spawnInsect();
  const qw::ObjectList made = insects();
  ASSERT_EQ(made.getCount(), 300);
  for (int i = 0; i < made.getCount(); i++) {
    const qw::Vector v = made[i]->getVelocity();
    EXPECT_GE(std::fabs(v.getX()), 0.4f - 1e-5f);
    EXPECT_LE(std::fabs(v.getX()), 1.4f + 1e-5f);
    EXPECT_GE(std::fabs(v.getY()), 0.4f - 1e-5f);
    EXPECT_LE(std::fabs(v.getY()), 0.9f + 1e-5f);
  }
}

TEST_F(SpawnerTest, ClearsLowerTheFrequencyOfEverySpawnerAndStopAtOne) {
  // The values fit seven eighths of the one before, rounded down and never below 1: 400 gives 350,
  // 350 gives 306.25 and so 306, and 2 gives 1.75 and so 1. The repeated 1s at the end check the
  // floor.
  const int expected[] = {350, 306, 267, 233, 203, 177, 154, 134, 117, 102, 89, 77,
                          67,  58,  50,  43,  37,  32,  28,  24,  21,  18,  15, 13,
                          11,  9,   7,   6,   5,   4,   3,   2,   1,   1,   1,  1};
  Spawner* spawners[] = {new Spawner, new Spawner, new Spawner};
  const EventClear clear{qw::ObjectList()};
  const std::string line =
      "Spawner::eventHandler(): Sequence cleared. Increasing Spawner spawn frequency. Spawn "
      "frequency is now ";
  for (int f : expected) {
    // One event sent through the world reaches all three spawners, hence three log lines for each
    // value.
    world.onEvent(&clear);
    for (Spawner* p_spawner : spawners)
      EXPECT_EQ(p_spawner->getSpawnFrequency(), f);
  }
  for (int f : {350, 306, 2})
    EXPECT_EQ(qwtest::logCount(line + std::to_string(f)), 3) << f;
  // Three spawners times the four 1s in the table. Whole messages are counted, as 177 also begins
  // with 1.
  EXPECT_EQ(qwtest::logCount(line + "1"), 3 * 4);
  EXPECT_EQ(qwtest::logCount(line + "0"), 0);
  // The log file puts the level in front of the message.
  EXPECT_NE(qwtest::readLogFile().find("    INFO: " + line + "350"), std::string::npos);
  EXPECT_EQ(spawners[0]->eventHandler(&clear), 1);
  EXPECT_EQ(spawners[0]->getSpawnCountdown(), 0);  // clears leave the countdown alone

  // At the floor the step still works (no remainder by 0) and spawns when due.
  seedGameRandom(3);
  const qw::EventStep step;
  // At frequency 1 the remainder is 0 and the countdown goes from 0 to -1, so each spawner makes
  // one insect and starts again at 1.
  for (Spawner* p_spawner : spawners) {
    EXPECT_EQ(p_spawner->eventHandler(&step), 1);
    EXPECT_EQ(p_spawner->getSpawnCountdown(), 1);
  }
  EXPECT_EQ(insects().getCount(), 3);
}

TEST_F(SpawnerTest, FrequencySetterKeepsTheFloor) {
  Spawner* p_spawner = new Spawner;
  // Values below 1 are raised to 1, because a step takes a remainder by the frequency.
  p_spawner->setSpawnFrequency(0);
  EXPECT_EQ(p_spawner->getSpawnFrequency(), 1);
  p_spawner->setSpawnFrequency(-3);
  EXPECT_EQ(p_spawner->getSpawnFrequency(), 1);
  p_spawner->setSpawnFrequency(57);
  EXPECT_EQ(p_spawner->getSpawnFrequency(), 57);
}

}  // namespace
