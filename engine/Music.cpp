/*
 * Ties a file opened as an AudioStream to an sf::Music that reads from it while playing.
 * loadMusic() builds that chain and logs the reason when it fails, and play(), stop() and pause()
 * do nothing unless the last load succeeded. Where isAudioAvailable() is false m_p_music stays
 * null, yet a file is still opened and its duration kept.
 */
#include <SFML/Audio/Music.hpp>
#include <SFML/System/InputStream.hpp>
#include <exception>
#include <utility>

#include <qw/LogManager.h>
#include <qw/Music.h>
#include <qw/Sound.h>

#include "AudioCompat.h"
#include "AudioStream.h"

namespace qw {

Music::Music() {
  if (isAudioAvailable())
    m_p_music = std::make_unique<sf::Music>();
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
  try {
    // The music must not read from the stream it had while a new one opens.
    if (m_p_music)
      m_p_music->stop();
    else
      noteSilentAudio();
    auto p_source = std::make_unique<AudioStream>();
    if (p_source->open(filename, why)) {
      if (m_p_music) {
        auto p_input = makeInputStream(*p_source);
        opened = m_p_music->openFromStream(*p_input);
        if (!opened)
          why = "the audio module refuses its stream";
        // The music now reads from the new stream or from none.
        m_p_input = std::move(p_input);
      } else {
        opened = true;
      }
      // Replaced after m_p_input, because the old input was made from the old source and has to go
      // before it.
      m_p_source = std::move(p_source);
    }
  } catch (const std::exception& e) {
    opened = false;
    why = std::string("the audio module failed: ") + e.what();
  } catch (...) {
    opened = false;
    why = "the audio module failed";
  }
  // When open() fails the previous source stays in m_p_source, so this flag, not the pointer, says
  // whether there is something to play. It also keeps play() from asking a null source, as it is
  // tested first.
  m_is_open = opened;
  m_duration_s = opened ? m_p_source->getDurationSeconds() : 0.0;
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
  if (!m_p_music || !m_is_open || m_p_source->hasFailed())
    return;
  setLooping(*m_p_music, loop);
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

sf::Music* Music::getMusic() {
  return m_p_music.get();
}

}  // namespace qw
