// Tests of Clock and the monotonic microsecond reading.

#include <gtest/gtest.h>

#include <ctime>

#include <qw/Clock.h>

namespace {

void sleepMs(long ms) {
  timespec t{0, ms * 1000000L};
  nanosleep(&t, nullptr);
}

long long systemMonotonicUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

TEST(ClockTest, ReadsTheMonotonicClockInMicroseconds) {
  const long long before = systemMonotonicUs();
  const long long reading = qw::monotonicMicroseconds();
  const long long after = systemMonotonicUs();
  EXPECT_LE(before, reading);
  EXPECT_LE(reading, after);
}

TEST(ClockTest, SplitDoesNotRestart) {
  qw::Clock clock;
  sleepMs(5);
  const long long first = clock.split();
  const long long second = clock.split();
  EXPECT_GE(first, 5000);
  EXPECT_GE(second, first);
  sleepMs(5);
  EXPECT_GE(clock.split(), first + 5000);
}

TEST(ClockTest, DeltaMeasuresSincePreviousDelta) {
  qw::Clock clock;
  sleepMs(60);
  const long long since_construction = clock.delta();
  EXPECT_GE(since_construction, 60000);
  EXPECT_LT(since_construction, 60000 + 200000);  // generous for loaded machines

  // delta() restarted the clock: the next reading covers only the new sleep.
  sleepMs(5);
  const long long split = clock.split();
  const long long delta = clock.delta();
  EXPECT_GE(split, 5000);
  EXPECT_LT(split, since_construction);
  EXPECT_GE(delta, split);
  EXPECT_LT(clock.split(), delta);
}

TEST(ClockTest, BackToBackDeltasAreSmallAndNonNegative) {
  qw::Clock clock;
  clock.delta();
  for (int i = 0; i < 1000; i++) {
    const long long d = clock.delta();
    ASSERT_GE(d, 0);
    ASSERT_LT(d, 100000);
  }
}

}  // namespace
