#pragma once

#include <qw/detail/SaveMacros.h>

namespace qw {

/// Where the game loop and its clocks read the time and sleep. The engine uses
/// systemTimeSource() unless a game or a test hands the game manager another
/// (a test's clock that moves only when told, for exact loop arithmetic).
class TimeSource {
 public:
  virtual ~TimeSource() = default;

  /// Microseconds on a monotonic clock; the origin is arbitrary, only
  /// differences mean anything.
  virtual long long now() const = 0;

  /// Sleeps `us` microseconds (only called with us > 0); may sleep longer.
  virtual void sleep(long long us) = 0;
};

/// The system's monotonic clock (seconds * 1e6 + nanoseconds / 1000) and a
/// sleep with sub-millisecond resolution that resumes after signals. Lives as
/// long as the program.
TimeSource& systemTimeSource();

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
