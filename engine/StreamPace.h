#pragma once

#include <cstdint>

namespace qw {

// Tells whether an audio device takes a stream's frames as it plays them or
// much faster, as a device that has failed without saying so does (it marks
// every buffer played at once, and the stream would decode its file without
// pause). The stream reports each chunk it decodes for the audio module with
// the time on a monotonic clock, in seconds; the count starts again after
// restart().
class StreamPace {
 public:
  // How many times faster than real time counts as too fast, and how many
  // seconds of audio the device may take ahead before the rate counts (SFML
  // 2's music reads three one-second buffers when it starts).
  static constexpr double MAX_SPEED = 4.0;
  static constexpr double READ_AHEAD_S = 5.0;

  explicit StreamPace(unsigned int sample_rate) : m_sample_rate(sample_rate) {}

  // Forgets what was taken: the next chunk starts the count.
  void restart() { m_started = false; }

  // Counts `frames` handed over at `now_s`. False when the frames taken
  // since the start of the count are more than MAX_SPEED times what has
  // played in that time plus READ_AHEAD_S seconds' worth.
  bool take(std::uint64_t frames, double now_s);

  // Seconds of audio taken since the start of the count.
  double takenSeconds() const;

 private:
  unsigned int m_sample_rate;
  bool m_started = false;
  double m_start_s = 0.0;
  std::uint64_t m_frames = 0;
};

}  // namespace qw
