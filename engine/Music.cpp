#include <SFML/Audio/Music.hpp>
#include <SFML/Config.hpp>
#include <utility>

#include <qw/LogManager.h>
#include <qw/Music.h>
#include <qw/Sound.h>

#include "Mp3Reader.h"

namespace qw {

Music::Music() {
  if (isAudioAvailable())
    m_p_music.reset(new sf::Music());
}

Music::~Music() = default;

void Music::setLabel(std::string new_label) {
  m_label = std::move(new_label);
}

std::string Music::getLabel() const {
  return m_label;
}

int Music::loadMusic(std::string filename) {
  registerMp3Reader();
  const bool opened =
      m_p_music ? m_p_music->openFromFile(filename) : checkSilentAudioFile(filename);
  if (!opened) {
    LogManager::getInstance().writeLog(
        WARNING, "qw::Music::loadMusic() - Could not associate music buffer with file '%s'.",
        filename.c_str());
    return -1;
  }
  return 0;
}

void Music::play(bool loop) {
  if (!m_p_music)
    return;
#if SFML_VERSION_MAJOR >= 3
  m_p_music->setLooping(loop);
#else
  m_p_music->setLoop(loop);
#endif
  m_p_music->play();
}

void Music::stop() {
  if (m_p_music)
    m_p_music->stop();
}

void Music::pause() {
  if (m_p_music)
    m_p_music->pause();
}

bool Music::isPlaying() const {
  return m_p_music && m_p_music->getStatus() == sf::SoundSource::Status::Playing;
}

sf::Music* Music::getMusic() {
  return m_p_music.get();
}

}  // namespace qw
