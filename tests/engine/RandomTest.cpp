// Tests of qw::Random: its numbers are fixed by its algorithm, not by the
// platform, so a recorded seed replays the same game everywhere.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <qw/Random.h>

namespace {

std::vector<int> draws(qw::Random& r, int n) {
  std::vector<int> values;
  for (int i = 0; i < n; i++)
    values.push_back(r.next());
  return values;
}

// The first values of the documented recurrence, worked out by hand from
// state = state * 1103515245 + 12345 (mod 2^32), value = (state >> 16) & 32767.
TEST(RandomTest, GivesTheDocumentedSequence) {
  const struct {
    unsigned seed;
    std::vector<int> first;
  } cases[] = {
      {1, {16838, 5758, 10113, 17515, 31051, 5627, 23010, 7419, 16212, 4086}},
      {0, {0, 21468, 9988, 22117, 3498}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    qw::Random r(c.seed);
    EXPECT_EQ(draws(r, static_cast<int>(c.first.size())), c.first);
  }
}

TEST(RandomTest, TheLargestSeedWrapsAsUnsignedArithmeticDoes) {
  qw::Random r(4294967295u);
  std::uint32_t state = 4294967295u;
  for (int i = 0; i < 1000; i++) {
    state = static_cast<std::uint32_t>(state * 1103515245ull + 12345u);
    ASSERT_EQ(r.next(), static_cast<int>((state >> 16) & 32767)) << "draw " << i;
  }
}

TEST(RandomTest, ValuesFillTheRangeEvenly) {
  qw::Random r(12345);
  int lowest = qw::RANDOM_MAX, highest = 0, upper_half = 0;
  for (int i = 0; i < 200000; i++) {
    const int v = r.next();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, qw::RANDOM_MAX);
    lowest = std::min(lowest, v);
    highest = std::max(highest, v);
    upper_half += v >= 16384;
  }
  EXPECT_LT(lowest, 10);
  EXPECT_GT(highest, 32757);
  EXPECT_NEAR(upper_half, 100000, 2000);
}

TEST(RandomTest, SetSeedStartsTheSequenceAgain) {
  qw::Random r(7);
  const std::vector<int> first = draws(r, 50);
  r.setSeed(7);
  EXPECT_EQ(draws(r, 50), first);
  EXPECT_EQ(r.getSeed(), 7u);
  r.setSeed(8);
  EXPECT_NE(draws(r, 50), first);
}

}  // namespace
