#pragma once

#include <memory>
#include <string>

#include <qw/detail/SaveMacros.h>

namespace sf {
class SoundStream;
}

namespace qw {

class AudioStream;

/// A piece of music streamed from its file while it plays (WAV, FLAC, Ogg
/// Vorbis, Opus, MP3); the file must stay in place. Owned by the resource
/// manager. Silent when there is no audio device. A stream whose file or
/// device fails while it plays stops and logs a WARNING saying why.
class Music {
 public:
  Music();
  ~Music();

  Music(const Music&) = delete;
  Music& operator=(const Music&) = delete;

  void setLabel(std::string new_label);
  std::string getLabel() const;

  /// Opens the file as a stream, checking what its header promises. -1 with a
  /// WARNING line saying why, then the WARNING naming the file.
  int loadMusic(std::string filename);

  void play(bool loop = true);
  void stop();
  void pause();
  /// True while the stream is playing.
  bool isPlaying() const;
  /// Seconds the opened file lasts; 0 when none is open.
  double getDuration() const;
  /// The stream the audio module plays; null when there is no audio device.
  sf::SoundStream* getMusic();

 private:
  std::unique_ptr<AudioStream> m_p_music;
  std::string m_label;
  bool m_is_open = false;
  double m_duration_s = 0.0;
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
