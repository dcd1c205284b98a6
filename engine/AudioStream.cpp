/*
 * Feeds SFML's sound stream from an AudioFile, one chunk ahead of playback. open() prepares file,
 * buffers and pace, then onGetData() hands out chunks while onSeek() and onLoop() reposition the
 * file. These callbacks share their state under m_mutex. A failure sets m_failed, which makes
 * later onGetData() and restartPass() calls refuse until the next open().
 */
#include "AudioStream.h"

#include <chrono>
#include <utility>

#include <qw/LogManager.h>

namespace qw {

namespace {

double monotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

#if SFML_VERSION_MAJOR >= 3
std::vector<sf::SoundChannel> channelMapFor(unsigned int channel_count) {
  using C = sf::SoundChannel;
  switch (channel_count) {
    case 1:
      return {C::Mono};
    case 2:
      return {C::FrontLeft, C::FrontRight};
    case 4:
      return {C::FrontLeft, C::FrontRight, C::BackLeft, C::BackRight};
    case 6:
      return {C::FrontLeft,           C::FrontRight, C::FrontCenter,
              C::LowFrequencyEffects, C::BackLeft,   C::BackRight};
    case 7:
      return {C::FrontLeft,  C::FrontRight, C::FrontCenter, C::LowFrequencyEffects,
              C::BackCenter, C::SideLeft,   C::SideRight};
    case 8:
      return {C::FrontLeft, C::FrontRight, C::FrontCenter, C::LowFrequencyEffects,
              C::BackLeft,  C::BackRight,  C::SideLeft,    C::SideRight};
    default:
      return {};
  }
}
#endif

AudioStream::~AudioStream() {
  // The audio module's thread calls this object's functions: it ends first.
  stop();
}

bool AudioStream::open(const std::string& filename, std::string& error) {
  // Called before m_mutex is taken: stopping can wait for or call the stream's callbacks, which
  // lock the same non-recursive mutex.
  stop();
  unsigned int channels = 0;
  unsigned int rate = 0;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_file.open(filename) || !m_file.probe()) {
      error = m_file.getError();
      m_file.close();
      return false;
    }
    channels = m_file.getChannelCount();
    rate = m_file.getSampleRate();
    m_filename = filename;
    // A quarter of a second, 11026 frames at 44100 Hz. The added 1 keeps the chunk from being
    // empty at rates below 4.
    m_chunk_frames = rate / 4 + 1;
    m_current.assign(m_chunk_frames * channels, 0);
    m_ahead.assign(m_chunk_frames * channels, 0);
    m_ahead_frames = 0;
    m_have_ahead = false;
    m_pass_frames = 0;
    m_pace = StreamPace(rate);
    m_failed = false;
  }
#if SFML_VERSION_MAJOR >= 3
  initialize(channels, rate, channelMapFor(channels));
#else
  initialize(channels, rate);
#endif
  return true;
}

double AudioStream::getDurationSeconds() const {
  const unsigned int rate = m_file.getSampleRate();
  return rate == 0 ? 0.0 : static_cast<double>(m_file.getFrameCount()) / rate;
}

std::size_t AudioStream::readChunk(std::vector<std::int16_t>& into) {
  return m_file.read(into.data(), m_chunk_frames);
}

void AudioStream::fail(const std::string& why) {
  // The exchange lets only the first failure through to the log.
  if (m_failed.exchange(true))
    return;
  LogManager::getInstance().writeLog(WARNING, "qw::Music - Stopping the music of '%s': %s.",
                                     m_filename.c_str(), why.c_str());
}

bool AudioStream::onGetData(Chunk& data) {
  std::lock_guard<std::mutex> lock(m_mutex);
  data.samples = nullptr;
  data.sampleCount = 0;
  if (m_failed || !m_file.isOpen())
    return false;
  // True at the start of a pass and after a seek, when nothing has been read ahead yet.
  if (!m_have_ahead) {
    m_ahead_frames = readChunk(m_ahead);
    m_have_ahead = true;
  }
  // Swapping hands over the chunk read ahead without copying it. m_ahead is then refilled, while
  // m_current must stay untouched until the next call because the data returned points into it.
  std::swap(m_current, m_ahead);
  const std::size_t frames = m_ahead_frames;
  m_ahead_frames = frames > 0 ? readChunk(m_ahead) : 0;
  if (frames == 0) {
    // No frames in the whole pass means that looping would go round without ever playing; after
    // some frames it is simply the end.
    if (m_pass_frames == 0) {
      const std::string& error = m_file.getError();
      fail(error.empty() ? "the file yields no samples" : "the decoder fails: " + error);
    }
    return false;
  }
  m_pass_frames += frames;
  if (!m_pace.take(frames, monotonicSeconds())) {
    fail("the audio device takes samples far faster than they play");
    return false;
  }
  data.samples = m_current.data();
  data.sampleCount = frames * m_file.getChannelCount();
  // False can come with samples: 25000 frames at 44100 Hz go out as 11026, 11026 and 2948, and the
  // third call already reports the end.
  return m_ahead_frames > 0;
}

void AudioStream::onSeek(sf::Time time_offset) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_file.isOpen())
    return;
  const std::int64_t us = time_offset.asMicroseconds();
  // Multiplying before dividing keeps the fraction of a second: 1500000 us at 44100 Hz is frame
  // 66150. Negative times go to frame 0.
  const std::uint64_t frame =
      us <= 0 ? 0 : static_cast<std::uint64_t>(us) * m_file.getSampleRate() / 1000000u;
  if (!m_file.seek(frame))
    fail(m_file.getError());
  // The chunk read ahead belongs to the old position and must not be played.
  m_have_ahead = false;
  m_pass_frames = 0;
  m_pace.restart();
}

bool AudioStream::restartPass() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_failed)
    return false;
  if (!m_file.seek(0)) {
    fail(m_file.getError());
    return false;
  }
  // Unlike onSeek(), this leaves m_pace running, so the pace is measured across the passes of a
  // looping file.
  m_have_ahead = false;
  m_pass_frames = 0;
  return true;
}

#if SFML_VERSION_MAJOR >= 3
std::optional<std::uint64_t> AudioStream::onLoop() {
  if (!restartPass())
    return std::nullopt;
  return 0;
}
#else
sf::Int64 AudioStream::onLoop() {
  if (!restartPass())
    return NoLoop;
  return 0;
}
#endif

}  // namespace qw
