#pragma once

#include <memory>
#include <string>

#include <qw/detail/SaveMacros.h>

namespace sf {
class InputStream;
class Music;
}  // namespace sf

namespace qw {

class AudioStream;

/// A piece of music streamed from its file while it plays (WAV, FLAC, Ogg
/// Vorbis, Opus, MP3); the file must stay in place. The file is decoded by
/// the engine, which hands the `sf::Music` its samples as a plain WAV
/// stream, so the music's length, offsets and loop points are those of the
/// samples the file holds. Owned by the resource manager. Silent when there
/// is no audio device. A stream whose file or device fails while it plays
/// stops and logs a WARNING saying why.
class Music {
 public:
  Music();
  ~Music();

  Music(const Music&) = delete;
  Music& operator=(const Music&) = delete;

  void setLabel(std::string new_label);
  std::string getLabel() const;

  /// Opens the file as a stream, checking what its header promises and
  /// decoding it once to learn its length. -1 with a WARNING line saying why,
  /// then the WARNING naming the file; a music playing before is stopped.
  int loadMusic(std::string filename);

  void play(bool loop = true);
  void stop();
  void pause();
  /// True while the stream is playing.
  bool isPlaying() const;
  /// Seconds the opened file lasts; 0 when none is open. The same as
  /// getMusic()->getDuration(), also without an audio device.
  double getDuration() const;
  /// The music the audio module plays, for its duration, playing offset,
  /// loop points and the rest of `sf::Music`; it stays this object's.
  /// Null when there is no audio device.
  sf::Music* getMusic();

 private:
  // Destroyed in reverse order: the music, which reads from the input
  // stream, which reads from the decoded file.
  std::unique_ptr<AudioStream> m_p_source;
  std::unique_ptr<sf::InputStream> m_p_input;
  std::unique_ptr<sf::Music> m_p_music;
  std::string m_label;
  bool m_is_open = false;
  double m_duration_s = 0.0;
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
