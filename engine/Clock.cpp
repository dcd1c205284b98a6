#include <ctime>

#include <qw/Clock.h>

namespace qw {

long long monotonicMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000LL +
         static_cast<long long>(now.tv_nsec) / 1000LL;
}

Clock::Clock() : m_previous_time(monotonicMicroseconds()) {}

long long Clock::delta() {
  const long long now = monotonicMicroseconds();
  const long long elapsed = now - m_previous_time;
  m_previous_time = now;
  return elapsed;
}

long long Clock::split() const {
  return monotonicMicroseconds() - m_previous_time;
}

}  // namespace qw
