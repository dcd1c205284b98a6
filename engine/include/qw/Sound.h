#pragma once

#include <memory>
#include <string>

namespace sf {
class Sound;
class SoundBuffer;
}  // namespace sf

namespace qw {

// A short sound effect decoded whole into memory (WAV, OGG, FLAC, MP3).
// Owned by the resource manager and never copied: its voice refers to its own
// buffer. Silent when there is no audio device.
class Sound {
 public:
  Sound();
  ~Sound();

  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  void setLabel(std::string new_label);
  std::string getLabel() const;

  // Decodes the file and makes a new voice over it. -1 with a WARNING line
  // naming the file when it cannot be read or decoded.
  int loadSound(std::string filename);

  // These need a loaded sound.
  void play(bool loop = false);
  void stop();
  void pause();
  sf::Sound getSound() const;

 private:
  sf::Sound* m_p_sound = nullptr;
  std::unique_ptr<sf::SoundBuffer> m_p_sound_buffer;
  std::string m_label;
};

// Readies the audio module before the first audio object is made: registers
// the MP3 reader and makes sure SFML's error stream outlives every sound and
// music that a singleton still holds at exit. The resource manager calls it
// when it is constructed.
void prepareAudio();

// Whether an audio output device can be opened (checked once). Without one,
// sounds and music still load (their files are checked) but play silently,
// and the first load logs a WARNING saying so.
bool isAudioAvailable();

// Used instead of decoding while there is no audio device: whether the file
// opens as audio. Logs the WARNING about silence on its first call.
bool checkSilentAudioFile(const std::string& filename);

}  // namespace qw
