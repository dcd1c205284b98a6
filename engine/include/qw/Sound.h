#pragma once

#include <memory>
#include <string>

#include <qw/detail/SaveMacros.h>

namespace sf {
class Sound;
class SoundBuffer;
}  // namespace sf

namespace qw {

/// A short sound effect decoded whole into memory (WAV, FLAC, Ogg Vorbis,
/// Opus, MP3), at most MAX_SOUND_SAMPLES samples (over three minutes of
/// stereo).
/// Owned by the resource manager and never copied: its voice refers to its own
/// buffer. Silent when there is no audio device.
class Sound {
 public:
  Sound();
  ~Sound();

  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  void setLabel(std::string new_label);
  std::string getLabel() const;

  /// Decodes the file and makes a new voice over it. -1 when it cannot be
  /// read or decoded, or what its header promises does not hold, with a
  /// WARNING line saying why and then the WARNING naming the file; the sound
  /// loaded before stays.
  int loadSound(std::string filename);

  /// These need a loaded sound.
  void play(bool loop = false);
  void stop();
  void pause();
  sf::Sound getSound() const;

 private:
  std::unique_ptr<sf::Sound> m_p_sound;
  std::unique_ptr<sf::SoundBuffer> m_p_sound_buffer;
  std::string m_label;
};

/// Readies the audio module before the first audio object is made: makes sure
/// SFML's error stream outlives every sound and music that a singleton still
/// holds at exit. The resource manager calls it
/// when it is constructed.
void prepareAudio();

/// Whether an audio output device can be opened (checked once). Without one,
/// sounds and music still load (their files are checked) but play silently,
/// and the first load logs a WARNING saying so.
bool isAudioAvailable();

/// Logs, on its first call only, the WARNING that sounds and music are
/// silent; the loaders call it when there is no audio device.
void noteSilentAudio();

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
