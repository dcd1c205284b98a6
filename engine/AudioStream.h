#pragma once

#include <SFML/Audio/SoundStream.hpp>
#include <SFML/Config.hpp>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "AudioFile.h"
#include "StreamPace.h"

#if SFML_VERSION_MAJOR >= 3
#include <SFML/Audio/SoundChannel.hpp>
#endif

namespace qw {

#if SFML_VERSION_MAJOR >= 3
// The speaker of each interleaved channel, for a playable channel count.
std::vector<sf::SoundChannel> channelMapFor(unsigned int channel_count);
#endif

// Music streamed from its file through AudioFile while it plays. The audio
// module's thread pulls chunks of a quarter of a second. The stream stops for
// good, and logs one WARNING saying why, when a pass over the file yields no
// samples (the file was cut or replaced, or the decoder fails from its start)
// or when the device takes samples far faster than they play (a device that
// failed without saying so, which would keep the thread decoding without a
// pause). Audio from a damaged part ends a pass early, as the end of the file
// does.
class AudioStream : public sf::SoundStream {
 public:
  AudioStream() = default;
  ~AudioStream() override;

  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  // Opens and checks the file and readies the stream for it; stops a stream
  // already playing. False with the reason in `error`.
  bool open(const std::string& filename, std::string& error);

  // Whether the stream stopped itself because of a failure (until the next
  // open).
  bool hasFailed() const { return m_failed; }
  // Seconds the file lasts, as its header promises.
  double getDurationSeconds() const;

 protected:
  bool onGetData(Chunk& data) override;
  void onSeek(sf::Time time_offset) override;
#if SFML_VERSION_MAJOR >= 3
  std::optional<std::uint64_t> onLoop() override;
#else
  sf::Int64 onLoop() override;
#endif

 private:
  // Reads the next chunk into `into`; the frames read.
  std::size_t readChunk(std::vector<std::int16_t>& into);
  // Marks the stream failed and logs why (once).
  void fail(const std::string& why);
  // Whether the pass that just ended may be followed by another one.
  bool restartPass();

  std::mutex m_mutex;
  AudioFile m_file;
  std::string m_filename;
  std::size_t m_chunk_frames = 0;
  // The chunk handed over last and the one after it, read ahead so that the
  // end of a pass travels with its last samples.
  std::vector<std::int16_t> m_current;
  std::vector<std::int16_t> m_ahead;
  std::size_t m_ahead_frames = 0;
  bool m_have_ahead = false;
  std::uint64_t m_pass_frames = 0;
  StreamPace m_pace{1};
  std::atomic<bool> m_failed{false};
};

}  // namespace qw
