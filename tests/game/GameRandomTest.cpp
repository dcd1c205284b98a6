// Tests of gameRand(): the game's random numbers come from the engine's
// shared source, so a recorded seed gives the recorded game.

#include <gtest/gtest.h>

#include <vector>

#include <qw/Random.h>

#include "GameRandom.h"

namespace {

std::vector<int> draws(unsigned seed, int n) {
  seedGameRandom(seed);
  std::vector<int> values;
  for (int i = 0; i < n; i++)
    values.push_back(gameRand());
  return values;
}

TEST(GameRandomTest, DrawsFromTheEnginesSharedSource) {
  // The engine's documented sequence for seed 1.
  EXPECT_EQ(draws(1, 5), (std::vector<int>{16838, 5758, 10113, 17515, 31051}));
  // Seeding the engine's source seeds the game's.
  qw::sharedRandom().setSeed(99);
  const int first = gameRand();
  EXPECT_EQ(first, draws(99, 1)[0]);
  EXPECT_EQ(qw::sharedRandom().getSeed(), 99u);
}

TEST(GameRandomTest, SameSeedReplaysTheSameValues) {
  EXPECT_EQ(draws(7, 100), draws(7, 100));
  EXPECT_NE(draws(7, 100), draws(8, 100));
}

}  // namespace
