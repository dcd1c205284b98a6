/*
 * Carries each audio call in the form that the SFML major version being compiled against expects,
 * chosen by the preprocessor, behind functions whose signatures are the same for both. Samples and
 * voices go straight through to SFML, with a speaker map added for SFML 3. Streamed bytes take the
 * other direction: SFML calls a SourceStream, which passes the request on to a ByteSource. The
 * stream keeps no position or data of its own, so all of that state lives in the source.
 */
#include "AudioCompat.h"

#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/Config.hpp>
#include <SFML/System/InputStream.hpp>
#include <cstdlib>
#include <vector>

#if SFML_VERSION_MAJOR >= 3
#include <SFML/Audio/PlaybackDevice.hpp>
#include <SFML/Audio/SoundChannel.hpp>
#include <optional>
#else
#include <AL/alc.h>
#endif

namespace qw {

namespace {

#if SFML_VERSION_MAJOR >= 3
// The speaker of each interleaved channel, for a playable channel count.
std::vector<sf::SoundChannel> channelMapFor(unsigned int channel_count) {
  using C = sf::SoundChannel;
  // The order must match the interleaving of the samples: with 6 channels, the fourth sample of
  // every frame goes to the low frequency speaker.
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
    // Counts such as 3 or 5 get an empty map, which cannot match the channel count.
    default:
      return {};
  }
}

// SFML 3 form of the stream: sizes are unsigned, and failure is an empty optional instead of -1.
class SourceStream : public sf::InputStream {
 public:
  explicit SourceStream(ByteSource& source) : m_source(source) {}

  std::optional<std::size_t> read(void* p_data, std::size_t size) override {
    return result(m_source.readBytes(p_data, static_cast<std::int64_t>(size)));
  }
  std::optional<std::size_t> seek(std::size_t position) override {
    return result(m_source.seekBytes(static_cast<std::int64_t>(position)));
  }
  std::optional<std::size_t> tell() override { return result(m_source.tellBytes()); }
  std::optional<std::size_t> getSize() override { return result(m_source.sizeBytes()); }

 private:
  // Tests the sign before the cast, since -1 would otherwise turn into a huge size. Zero stays a
  // value, so reading nothing at the end is not reported as a failure.
  static std::optional<std::size_t> result(std::int64_t n) {
    if (n < 0)
      return std::nullopt;
    return static_cast<std::size_t>(n);
  }

  ByteSource& m_source;
};
#else
// SFML 2 form of the stream: it uses signed 64-bit numbers with -1 for failure, as ByteSource
// does, so results pass through unchanged.
class SourceStream : public sf::InputStream {
 public:
  explicit SourceStream(ByteSource& source) : m_source(source) {}

  sf::Int64 read(void* p_data, sf::Int64 size) override { return m_source.readBytes(p_data, size); }
  sf::Int64 seek(sf::Int64 position) override { return m_source.seekBytes(position); }
  sf::Int64 tell() override { return m_source.tellBytes(); }
  sf::Int64 getSize() override { return m_source.sizeBytes(); }

 private:
  ByteSource& m_source;
};
#endif

}  // namespace

bool canOpenAudioDevice() {
#if SFML_VERSION_MAJOR >= 3
  return sf::PlaybackDevice::getDefaultDevice().has_value();
#else
  // OpenAL Soft writes its own errors to the standard error stream unless
  // told otherwise before its first call (a setting from outside wins).
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  // Null asks for the default device. It is opened only as a test and closed again at once.
  ALCdevice* p_device = alcOpenDevice(nullptr);
  if (p_device == nullptr)
    return false;
  alcCloseDevice(p_device);
  return true;
#endif
}

// The sample count covers all channels together: 1000 stereo frames are 2000 samples.
bool loadSamples(sf::SoundBuffer& buffer, const std::int16_t* p_samples, std::size_t sample_count,
                 unsigned int channel_count, unsigned int sample_rate) {
#if SFML_VERSION_MAJOR >= 3
  return buffer.loadFromSamples(p_samples, sample_count, channel_count, sample_rate,
                                channelMapFor(channel_count));
#else
  return buffer.loadFromSamples(p_samples, sample_count, channel_count, sample_rate);
#endif
}

std::unique_ptr<sf::Sound> makeVoice(const sf::SoundBuffer& buffer) {
  return std::make_unique<sf::Sound>(buffer);
}

sf::Sound copyVoice(const sf::Sound* p_voice) {
  if (p_voice != nullptr)
    return *p_voice;
#if SFML_VERSION_MAJOR >= 3
  // A voice always has a buffer: an empty one for a silent sound.
  static const sf::SoundBuffer empty;
  // The buffer is static because a sound keeps a pointer to its buffer, so a local one would leave
  // the returned voice dangling.
  return sf::Sound(empty);
#else
  return sf::Sound();
#endif
}

void setLooping(sf::Sound& voice, bool loop) {
#if SFML_VERSION_MAJOR >= 3
  voice.setLooping(loop);
#else
  voice.setLoop(loop);
#endif
}

void setLooping(sf::Music& music, bool loop) {
#if SFML_VERSION_MAJOR >= 3
  music.setLooping(loop);
#else
  music.setLoop(loop);
#endif
}

std::unique_ptr<sf::InputStream> makeInputStream(ByteSource& source) {
  return std::make_unique<SourceStream>(source);
}

}  // namespace qw
