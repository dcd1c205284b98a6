#pragma once

#include <qw/detail/SaveMacros.h>

namespace qw {

class TimeSource;

/// Measures elapsed time in microseconds, on the system's monotonic clock or
/// on a given time source.
class Clock {
 public:
  /// Starts measuring from now, on the system's monotonic clock.
  Clock();
  /// Starts measuring from now on `source`, which must outlive the clock.
  explicit Clock(const TimeSource& source);

  /// Microseconds since the previous delta() (or construction); restarts.
  long long delta();

  /// Microseconds since the previous delta() (or construction); changes nothing.
  long long split() const;

 private:
  const TimeSource* m_p_source;
  long long m_previous_time;
};

/// The monotonic clock in microseconds (seconds * 1e6 + nanoseconds / 1000).
long long monotonicMicroseconds();

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
