#pragma once

#include <memory>
#include <string>

namespace sf {
class Music;
}

namespace qw {

// A piece of music streamed from its file while it plays (WAV, OGG, FLAC,
// MP3); the file must stay in place. Owned by the resource manager. Silent
// when there is no audio device.
class Music {
 public:
  Music();
  ~Music();

  Music(const Music&) = delete;
  Music& operator=(const Music&) = delete;

  void setLabel(std::string new_label);
  std::string getLabel() const;

  // Opens the file as a stream. -1 with a WARNING line naming the file.
  int loadMusic(std::string filename);

  void play(bool loop = true);
  void stop();
  void pause();
  // True while the stream is playing.
  bool isPlaying() const;
  // Null when there is no audio device.
  sf::Music* getMusic();

 private:
  std::unique_ptr<sf::Music> m_p_music;
  std::string m_label;
};

}  // namespace qw
