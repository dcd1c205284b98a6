/*
 * Implements the system's time source on the monotonic clock and nanosleep, as one shared
 * instance.
 */
#include <cerrno>
#include <ctime>

#include <qw/Clock.h>
#include <qw/TimeSource.h>

namespace qw {

namespace {

class SystemTimeSource : public TimeSource {
 public:
  long long now() const override { return monotonicMicroseconds(); }

  void sleep(long long us) override {
    timespec request{};
    request.tv_sec = static_cast<time_t>(us / 1000000LL);
    request.tv_nsec = static_cast<long>((us % 1000000LL) * 1000LL);
    timespec remaining{};
    // A signal ends nanosleep early with EINTR; sleeping again for what remains keeps the full
    // duration.
    while (nanosleep(&request, &remaining) == -1 && errno == EINTR)
      request = remaining;
  }
};

}  // namespace

TimeSource& systemTimeSource() {
  // Never destroyed: usable from any static destructor.
  static SystemTimeSource* p_source = new SystemTimeSource;
  return *p_source;
}

}  // namespace qw
