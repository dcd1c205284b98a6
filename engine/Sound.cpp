#include <dlfcn.h>

#include <SFML/Audio/InputSoundFile.hpp>
#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/Config.hpp>
#include <SFML/System/Err.hpp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include <qw/Sound.h>

#if SFML_VERSION_MAJOR >= 3
#include <SFML/Audio/PlaybackDevice.hpp>
#else
#include <AL/alc.h>
#endif

#include <qw/LogManager.h>

#include "Mp3Reader.h"

namespace qw {

namespace {

// The MP3 readers of SFML itself trust the length the file's header frame
// gives and refuse a file cut short; the engine's own decoder keeps the
// frames it holds.
bool loadMp3Samples(const std::string& filename, sf::SoundBuffer& buffer) {
  Mp3Samples mp3;
  if (!decodeMp3File(filename, mp3))
    return false;
#if SFML_VERSION_MAJOR >= 3
  const std::vector<sf::SoundChannel> channels =
      mp3.channel_count == 1 ? std::vector<sf::SoundChannel>{sf::SoundChannel::Mono}
                             : std::vector<sf::SoundChannel>{sf::SoundChannel::FrontLeft,
                                                             sf::SoundChannel::FrontRight};
  return buffer.loadFromSamples(mp3.samples.data(), mp3.samples.size(), mp3.channel_count,
                                mp3.sample_rate, channels);
#else
  return buffer.loadFromSamples(mp3.samples.data(), mp3.samples.size(), mp3.channel_count,
                                mp3.sample_rate);
#endif
}

// ALSA writes its errors to the standard error stream itself (looking for a
// sound card that is not there, say): they go into the log instead.
void logAlsaError(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/,
                  const char* format, ...) {
  char message[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  LogManager::getInstance().writeLog(WARNING, "ALSA: %s", message);
}

// Installs logAlsaError in the ALSA library the audio backends load, if it is
// there; the library stays loaded, so the handler stays in place.
void routeAlsaErrorsToLog() {
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  void* p_alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NODELETE);
  if (p_alsa == nullptr)
    return;
  auto p_set_handler =
      reinterpret_cast<int (*)(Handler)>(dlsym(p_alsa, "snd_lib_error_set_handler"));
  if (p_set_handler != nullptr)
    p_set_handler(logAlsaError);
}

}  // namespace

void prepareAudio() {
  // Function-local statics are destroyed in the reverse order of their
  // construction: making the error stream now, before the resource manager,
  // keeps it alive while the manager's destructor releases the audio.
  static_cast<void>(sf::err());
  registerMp3Reader();
}

bool isAudioAvailable() {
  // Without a device every audio call of the library fails and reports it,
  // and a music stream does so from its thread without end: probe once.
  static const bool available = [] {
    routeAlsaErrorsToLog();
#if SFML_VERSION_MAJOR >= 3
    return sf::PlaybackDevice::getDefaultDevice().has_value();
#else
    // OpenAL Soft also writes its own errors to the standard error stream
    // unless told otherwise before its first call (a setting from outside
    // wins).
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    ALCdevice* p_device = alcOpenDevice(nullptr);
    if (p_device == nullptr)
      return false;
    alcCloseDevice(p_device);
    return true;
#endif
  }();
  return available;
}

bool checkSilentAudioFile(const std::string& filename) {
  static bool warned = false;
  if (!warned) {
    warned = true;
    LogManager::getInstance().writeLog(
        WARNING, "qw::Sound - No audio device could be opened. Sounds and music are silent.");
  }
  sf::InputSoundFile file;
  return file.openFromFile(filename);
}

Sound::Sound() = default;

Sound::~Sound() {
  // The voice refers to the buffer: it goes first.
  delete m_p_sound;
  m_p_sound = nullptr;
}

void Sound::setLabel(std::string new_label) {
  m_label = std::move(new_label);
}

std::string Sound::getLabel() const {
  return m_label;
}

int Sound::loadSound(std::string filename) {
  registerMp3Reader();
  if (!isAudioAvailable()) {
    if (!checkSilentAudioFile(filename)) {
      LogManager::getInstance().writeLog(
          WARNING, "qw::Sound::loadSound() - Could not load sound file '%s'.", filename.c_str());
      return -1;
    }
    return 0;
  }
  // Decode into a fresh buffer, so a failed reload keeps the old sound.
  std::unique_ptr<sf::SoundBuffer> p_buffer(new sf::SoundBuffer());
  if (!p_buffer->loadFromFile(filename) && !loadMp3Samples(filename, *p_buffer)) {
    LogManager::getInstance().writeLog(
        WARNING, "qw::Sound::loadSound() - Could not load sound file '%s'.", filename.c_str());
    return -1;
  }
  delete m_p_sound;
  m_p_sound = nullptr;
  m_p_sound_buffer = std::move(p_buffer);
  m_p_sound = new sf::Sound(*m_p_sound_buffer);
  return 0;
}

void Sound::play(bool loop) {
  if (m_p_sound != nullptr) {
    m_p_sound->play();
#if SFML_VERSION_MAJOR >= 3
    m_p_sound->setLooping(loop);
#else
    m_p_sound->setLoop(loop);
#endif
  }
}

void Sound::stop() {
  if (m_p_sound != nullptr) {
    m_p_sound->stop();
  }
}

void Sound::pause() {
  if (m_p_sound != nullptr) {
    m_p_sound->pause();
  }
}

sf::Sound Sound::getSound() const {
  if (m_p_sound != nullptr)
    return *m_p_sound;
#if SFML_VERSION_MAJOR >= 3
  // A voice always has a buffer here: an empty one for a silent sound.
  static const sf::SoundBuffer empty;
  return sf::Sound(empty);
#else
  return sf::Sound();
#endif
}

}  // namespace qw
