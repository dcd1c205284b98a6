/*
 * Measures elapsed microseconds against a time source that is only pointed to and so must outlive
 * the clock. delta() restarts the interval, while split() reads it and lets it run on.
 */
#include <ctime>

#include <qw/Clock.h>
#include <qw/TimeSource.h>

namespace qw {

long long monotonicMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // 2 s and 3500 ns give 2000003; the rest below a microsecond is dropped.
  return static_cast<long long>(now.tv_sec) * 1000000LL +
         static_cast<long long>(now.tv_nsec) / 1000LL;
}

Clock::Clock() : Clock(systemTimeSource()) {}

Clock::Clock(const TimeSource& source) : m_p_source(&source), m_previous_time(source.now()) {}

long long Clock::delta() {
  const long long now = m_p_source->now();
  const long long elapsed = now - m_previous_time;
  m_previous_time = now;
  return elapsed;
}

long long Clock::split() const {
  return m_p_source->now() - m_previous_time;
}

}  // namespace qw
