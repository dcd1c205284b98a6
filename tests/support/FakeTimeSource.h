#pragma once

// A clock for the game loop that moves only when the test advances it or a
// sleep is asked of it, and records every sleep asked for.

#include <cstddef>
#include <utility>
#include <vector>

#include <qw/TimeSource.h>

namespace qwtest {

class FakeTimeSource : public qw::TimeSource {
 public:
  long long now() const override { return m_now; }

  // Moves the clock by the request, plus the next of the oversleeps given to
  // oversleepBy() (0 once they are used up; a negative one undersleeps).
  void sleep(long long us) override {
    sleeps.push_back(us);
    long long extra = 0;
    if (m_next_oversleep < m_oversleeps.size())
      extra = m_oversleeps[m_next_oversleep++];
    m_now += us + extra;
  }

  void advance(long long us) { m_now += us; }
  // The sleeps to come overshoot their request by these amounts, in order.
  void oversleepBy(std::vector<long long> extras) {
    m_oversleeps = std::move(extras);
    m_next_oversleep = 0;
  }

  std::vector<long long> sleeps;  // every request, in microseconds

 private:
  long long m_now = 1000000;  // an arbitrary origin
  std::vector<long long> m_oversleeps;
  std::size_t m_next_oversleep = 0;
};

}  // namespace qwtest
