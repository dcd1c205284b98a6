#include "Sound.h"

#include <AL/alc.h>

#include <SFML/Audio/InputSoundFile.hpp>
#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/System/Err.hpp>
#include <utility>

#include "LogManager.h"
#include "Mp3Reader.h"

namespace qw {

void prepareAudio() {
  // Function-local statics are destroyed in the reverse order of their
  // construction: making the error stream now, before the resource manager,
  // keeps it alive while the manager's destructor releases the audio.
  sf::err();
  registerMp3Reader();
}

bool isAudioAvailable() {
  // Without a device every audio call of the library fails and reports it,
  // and a music stream does so from its thread without end: probe once.
  static const bool available = [] {
    ALCdevice* p_device = alcOpenDevice(nullptr);
    if (p_device == nullptr)
      return false;
    alcCloseDevice(p_device);
    return true;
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
  if (!p_buffer->loadFromFile(filename)) {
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
    m_p_sound->setLoop(loop);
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
  return m_p_sound != nullptr ? *m_p_sound : sf::Sound();
}

}  // namespace qw
