// Tests of StreamPace: a stream's frames taken at the pace they play pass,
// far faster (a device that failed without saying so) they do not.

#include <gtest/gtest.h>

#include <vector>

#include "StreamPace.h"

namespace {

TEST(StreamPaceTest, TakingFarFasterThanPlayingFails) {
  struct Take {
    std::uint64_t frames;
    double at_s;
  };
  struct Case {
    const char* name;
    std::vector<Take> takes;
    bool last_ok;  // what the last take answers; every earlier one is true
  };
  // 1000 Hz: a chunk of 250 frames plays for a quarter of a second.
  const Case cases[] = {
      {"in real time", {{250, 0.0}, {250, 0.25}, {250, 0.5}, {250, 0.75}, {250, 10.0}}, true},
      {"three buffers of a second at the start", {{1000, 5.0}, {1000, 5.0}, {1000, 5.0}}, true},
      {"five seconds ahead, at once", {{2500, 1.0}, {2500, 1.0}, {1, 1.0}}, false},
      {"four times real time", {{250, 0.0}, {4000, 1.0}, {250, 1.5}}, true},
      {"ten times real time",
       {{250, 0.0}, {2500, 0.25}, {2500, 0.5}, {2500, 0.75}, {2500, 1.0}},
       false},
      {"a pause, then real time", {{250, 0.0}, {250, 60.0}, {250, 60.25}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qw::StreamPace pace(1000);
    for (std::size_t i = 0; i < c.takes.size(); i++) {
      const bool ok = pace.take(c.takes[i].frames, c.takes[i].at_s);
      EXPECT_EQ(ok, i + 1 < c.takes.size() ? true : c.last_ok) << "take " << i;
    }
  }
}

TEST(StreamPaceTest, RestartForgetsWhatWasTaken) {
  qw::StreamPace pace(1000);
  EXPECT_TRUE(pace.take(5000, 0.0));
  EXPECT_FALSE(pace.take(1000, 0.1));
  pace.restart();
  EXPECT_TRUE(pace.take(5000, 7.0));
  EXPECT_DOUBLE_EQ(pace.takenSeconds(), 5.0);
  EXPECT_TRUE(pace.take(250, 7.25));
}

}  // namespace
