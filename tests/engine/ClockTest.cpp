// Tests of Clock (on a test's time source, exactly, and on the system's
// monotonic clock) and of the system time source.

#include <gtest/gtest.h>

#include <ctime>

#include <qw/Clock.h>
#include <qw/TimeSource.h>

#include "FakeTimeSource.h"

namespace {

long long systemMonotonicUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Seconds are multiplied as long long, and nanoseconds are rounded down: 2 s and 1500999 ns give
  // 2001500.
  return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

TEST(ClockTest, DeltaRestartsAndSplitDoesNot) {
  qwtest::FakeTimeSource source;
  qw::Clock clock(source);
  EXPECT_EQ(clock.split(), 0);
  source.advance(5000);
  EXPECT_EQ(clock.split(), 5000);
  EXPECT_EQ(clock.split(), 5000);
  source.advance(60000);
  // The earlier split() calls did not move the start, so both advances add up: 5000 + 60000.
  EXPECT_EQ(clock.delta(), 65000);  // since construction
  EXPECT_EQ(clock.split(), 0);
  source.advance(7);
  EXPECT_EQ(clock.split(), 7);
  EXPECT_EQ(clock.delta(), 7);  // since the previous delta()
  EXPECT_EQ(clock.delta(), 0);
  source.sleep(250);
  EXPECT_EQ(clock.delta(), 250);
}

TEST(ClockTest, ReadsTheMonotonicClockInMicroseconds) {
  // The unary plus turns the lambda into a plain function pointer, giving both list entries the
  // one type the loop needs.
  for (long long (*p_read)() :
       {&qw::monotonicMicroseconds, +[] { return qw::systemTimeSource().now(); }}) {
    const long long before = systemMonotonicUs();
    const long long reading = p_read();
    const long long after = systemMonotonicUs();
    // The reading must lie between two taken around it. Equality is allowed, as all three may fall
    // in the same microsecond.
    EXPECT_LE(before, reading);
    EXPECT_LE(reading, after);
  }
}

TEST(ClockTest, SystemClockOnlyMovesForward) {
  qw::Clock clock;
  long long previous = clock.split();
  EXPECT_GE(previous, 0);
  for (int i = 0; i < 1000; i++) {
    const long long split = clock.split();
    ASSERT_GE(split, previous);
    previous = split;
  }
  // Measured from the same start as the splits, and read later, so it cannot be below the last of
  // them.
  const long long delta = clock.delta();
  EXPECT_GE(delta, previous);
  for (int i = 0; i < 1000; i++)
    ASSERT_GE(clock.delta(), 0);
}

TEST(ClockTest, SystemSleepLastsAtLeastItsRequest) {
  const long long requests[] = {1, 300, 5000, 60000};
  for (long long us : requests) {
    SCOPED_TRACE(us);
    qw::Clock clock;
    qw::systemTimeSource().sleep(us);
    // Only a lower bound is checked, since the system may wake a sleeper late. Reading with
    // split() keeps the start for the delta() below.
    const long long slept = clock.split();
    EXPECT_GE(slept, us);
    EXPECT_GE(clock.delta(), slept);
  }
}

}  // namespace
