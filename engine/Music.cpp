/*
 * Plays one music file through an AudioStream or, without audio, still checks the file and finds
 * its length. The constructor makes that choice by creating the stream or leaving m_p_music null.
 * loadMusic() sets m_is_open, which play(), stop() and pause() test before they touch the stream,
 * and the duration, which can be read in both cases.
 */
#include <SFML/Audio/SoundStream.hpp>
#include <SFML/Config.hpp>
#include <exception>
#include <utility>

#include <qw/LogManager.h>
#include <qw/Music.h>
#include <qw/Sound.h>

#include "AudioFile.h"
#include "AudioStream.h"

namespace qw {

Music::Music() {
  if (isAudioAvailable())
    m_p_music.reset(new AudioStream());
}

Music::~Music() = default;

void Music::setLabel(std::string new_label) {
  m_label = std::move(new_label);
}

std::string Music::getLabel() const {
  return m_label;
}

int Music::loadMusic(std::string filename) {
  std::string why;
  bool opened = false;
  double duration_s = 0.0;
  try {
    if (m_p_music) {
      opened = m_p_music->open(filename, why);
      duration_s = m_p_music->getDurationSeconds();
    } else {
      noteSilentAudio();
      AudioFile file;
      opened = file.open(filename) && file.probe();
      why = file.getError();
      // The cast keeps the fraction: 66150 frames at 44100 Hz give 1.5 s. After a failed probe the
      // division is skipped.
      duration_s = opened ? static_cast<double>(file.getFrameCount()) / file.getSampleRate() : 0.0;
    }
  } catch (const std::exception& e) {
    // The exception may come from getDurationSeconds(), after open() has already returned true.
    opened = false;
    why = std::string("the audio module failed: ") + e.what();
  } catch (...) {
    opened = false;
    why = "the audio module failed";
  }
  m_is_open = opened;
  m_duration_s = opened ? duration_s : 0.0;
  if (!opened) {
    LogManager& log = LogManager::getInstance();
    log.writeLog(WARNING, "qw::Music::loadMusic() - Cannot decode '%s': %s.", filename.c_str(),
                 why.c_str());
    log.writeLog(WARNING,
                 "qw::Music::loadMusic() - Could not associate music buffer with file '%s'.",
                 filename.c_str());
    return -1;
  }
  return 0;
}

void Music::play(bool loop) {
  // A stream that failed stays stopped until the next load.
  if (!m_p_music || !m_is_open || m_p_music->hasFailed())
    return;
#if SFML_VERSION_MAJOR >= 3
  m_p_music->setLooping(loop);
#else
  m_p_music->setLoop(loop);
#endif
  m_p_music->play();
}

void Music::stop() {
  if (m_p_music && m_is_open)
    m_p_music->stop();
}

void Music::pause() {
  if (m_p_music && m_is_open)
    m_p_music->pause();
}

bool Music::isPlaying() const {
  return m_p_music && m_p_music->getStatus() == sf::SoundSource::Status::Playing;
}

double Music::getDuration() const {
  return m_duration_s;
}

// Null when there was no audio at construction; Music keeps ownership.
sf::SoundStream* Music::getMusic() {
  return m_p_music.get();
}

}  // namespace qw
