/*
 * Weighs the seconds of audio handed over against the time passed since the first chunk.
 */
#include "StreamPace.h"

namespace qw {

bool StreamPace::take(std::uint64_t frames, double now_s) {
  if (!m_started) {
    m_started = true;
    m_start_s = now_s;
    m_frames = 0;
  }
  m_frames += frames;
  const double elapsed_s = now_s > m_start_s ? now_s - m_start_s : 0.0;
  // After 1 s, up to 1 * 4 + 2 = 6 s may be taken.
  return takenSeconds() <= elapsed_s * MAX_SPEED + READ_AHEAD_S;
}

double StreamPace::takenSeconds() const {
  return m_sample_rate == 0 ? 0.0 : static_cast<double>(m_frames) / m_sample_rate;
}

}  // namespace qw
