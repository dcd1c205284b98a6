#pragma once

// The audio calls written differently for SFML 2 and SFML 3, gathered here so
// that Sound, Music and AudioStream build on both without a version switch.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace sf {
class InputStream;
class Music;
class Sound;
class SoundBuffer;
}  // namespace sf

namespace qw {

// Whether an audio output device can be opened now. With SFML 2 it also
// keeps OpenAL's own messages off the standard error stream (unless
// ALSOFT_LOGLEVEL is set already).
bool canOpenAudioDevice();

// Fills a buffer with interleaved 16-bit samples of a playable channel count
// (isPlayableChannelCount), the speakers in the usual order of that count.
// False when the audio module refuses them.
bool loadSamples(sf::SoundBuffer& buffer, const std::int16_t* p_samples, std::size_t sample_count,
                 unsigned int channel_count, unsigned int sample_rate);

// A new voice over a buffer, which must outlive it.
std::unique_ptr<sf::Sound> makeVoice(const sf::SoundBuffer& buffer);
// A copy of a voice; without one, a voice that has nothing to play.
sf::Sound copyVoice(const sf::Sound* p_voice);

void setLooping(sf::Sound& voice, bool loop);
void setLooping(sf::Music& music, bool loop);

// Bytes read by the audio module through makeInputStream(). Positions and
// sizes in bytes; -1 for a failure.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to `size` bytes from the position on and moves past them: the
  // bytes copied (fewer at the end or after a failure).
  virtual std::int64_t readBytes(void* p_data, std::int64_t size) = 0;
  // Moves to `position`: the new position.
  virtual std::int64_t seekBytes(std::int64_t position) = 0;
  virtual std::int64_t tellBytes() = 0;
  virtual std::int64_t sizeBytes() = 0;
};

// An input stream of the audio module over a source, which must outlive it.
std::unique_ptr<sf::InputStream> makeInputStream(ByteSource& source);

}  // namespace qw
