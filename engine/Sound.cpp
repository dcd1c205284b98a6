#include <dlfcn.h>

#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/System/Err.hpp>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <utility>

#include <qw/LogManager.h>
#include <qw/Sound.h>

#include "AudioCompat.h"
#include "AudioFile.h"

namespace qw {

namespace {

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
}

bool isAudioAvailable() {
  // Without a device every audio call of the library fails and reports it,
  // and a music stream does so from its thread without end: probe once.
  static const bool available = [] {
    routeAlsaErrorsToLog();
    return canOpenAudioDevice();
  }();
  return available;
}

void noteSilentAudio() {
  static bool warned = false;
  if (!warned) {
    warned = true;
    LogManager::getInstance().writeLog(
        WARNING, "qw::Sound - No audio device could be opened. Sounds and music are silent.");
  }
}

Sound::Sound() = default;

Sound::~Sound() {
  // The voice refers to the buffer: it goes first.
  m_p_sound.reset();
}

void Sound::setLabel(std::string new_label) {
  m_label = std::move(new_label);
}

std::string Sound::getLabel() const {
  return m_label;
}

int Sound::loadSound(std::string filename) {
  std::string why;
  try {
    const bool audible = isAudioAvailable();
    if (!audible)
      noteSilentAudio();
    AudioFile file;
    DecodedAudio audio;
    if (!file.open(filename)) {
      why = file.getError();
    } else if (decodeAll(file, MAX_SOUND_SAMPLES, audio, why)) {
      if (!audible)
        return 0;
      // A fresh buffer, so that a failed reload keeps the old sound.
      auto p_buffer = std::make_unique<sf::SoundBuffer>();
      if (loadSamples(*p_buffer, audio.samples.data(), audio.samples.size(), audio.channel_count,
                      audio.sample_rate)) {
        m_p_sound.reset();
        m_p_sound_buffer = std::move(p_buffer);
        m_p_sound = makeVoice(*m_p_sound_buffer);
        return 0;
      }
      why = "the audio module refuses its samples";
    }
  } catch (const std::exception& e) {
    why = std::string("the audio module failed: ") + e.what();
  } catch (...) {
    why = "the audio module failed";
  }
  LogManager& log = LogManager::getInstance();
  log.writeLog(WARNING, "qw::Sound::loadSound() - Cannot decode '%s': %s.", filename.c_str(),
               why.c_str());
  log.writeLog(WARNING, "qw::Sound::loadSound() - Could not load sound file '%s'.",
               filename.c_str());
  return -1;
}

void Sound::play(bool loop) {
  if (m_p_sound) {
    m_p_sound->play();
    setLooping(*m_p_sound, loop);
  }
}

void Sound::stop() {
  if (m_p_sound) {
    m_p_sound->stop();
  }
}

void Sound::pause() {
  if (m_p_sound) {
    m_p_sound->pause();
  }
}

sf::Sound Sound::getSound() const {
  return copyVoice(m_p_sound.get());
}

}  // namespace qw
