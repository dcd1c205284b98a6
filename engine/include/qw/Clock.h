#pragma once

namespace qw {

// Measures elapsed time on the monotonic clock, in microseconds.
class Clock {
 public:
  // Starts measuring from now.
  Clock();

  // Microseconds since the previous delta() (or construction); restarts.
  long long delta();

  // Microseconds since the previous delta() (or construction); changes nothing.
  long long split() const;

 private:
  long long m_previous_time;
};

// The monotonic clock in microseconds (seconds * 1e6 + nanoseconds / 1000).
long long monotonicMicroseconds();

}  // namespace qw
