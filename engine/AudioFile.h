#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct sf_private_tag;

namespace qw {

// Sample rates an audio file may have, in Hz.
const unsigned int MIN_AUDIO_RATE = 1;
const unsigned int MAX_AUDIO_RATE = 384000;
// The most samples (all channels together) a sound decoded whole may hold:
// 32 MiB of 16-bit samples, over three minutes of 44.1 kHz stereo.
const std::size_t MAX_SOUND_SAMPLES = std::size_t{1} << 24;

// Whether the audio module plays this many interleaved channels: 1, 2, 4, 6,
// 7 or 8 (mono, stereo, quad, 5.1, 6.1, 7.1).
bool isPlayableChannelCount(int channels);

// Whether a file of `file_size` bytes can hold `frames` frames of `channels`
// channels in the libsndfile `format` (SF_FORMAT_...) when its samples are
// stored uncompressed; true for the other formats, whose frame count is only
// a hint. (libsndfile itself already cuts the count of the formats it knows
// to what their data holds; this check does not rely on it.)
bool framesFitFile(int format, int channels, std::int64_t frames, std::int64_t file_size);

// An audio file (WAV, FLAC, Ogg Vorbis, Opus, MP3 and the other formats of
// libsndfile) read as interleaved 16-bit samples. open() checks what the
// header promises against the file before anything is allocated for it: a
// channel count the audio module plays, a rate of MIN_AUDIO_RATE ..
// MAX_AUDIO_RATE and, for uncompressed formats, no more frames than the
// file's bytes hold. Every failure leaves a reason in getError(). Never
// throws. Not copyable; one thread at a time.
class AudioFile {
 public:
  AudioFile() = default;
  ~AudioFile();

  AudioFile(const AudioFile&) = delete;
  AudioFile& operator=(const AudioFile&) = delete;

  // Opens a file by name. False with the reason when it cannot be opened or
  // its header fails the checks; a file already open is closed first.
  bool open(const std::string& filename);
  // The same over bytes in memory, which must outlive the reading.
  bool openMemory(const void* p_data, std::size_t size);
  void close();
  bool isOpen() const { return m_p_file != nullptr; }

  unsigned int getChannelCount() const { return m_channel_count; }
  unsigned int getSampleRate() const { return m_sample_rate; }
  // Frames the header promises (a frame: one sample of each channel). For a
  // compressed format only a hint: decoding ends where the data ends.
  std::uint64_t getFrameCount() const { return m_frame_count; }

  // Reads up to max_frames frames into p_samples (room for max_frames *
  // channels samples). Returns the frames read; 0 at the end of the data or
  // on a decoding error, which sets getError().
  std::size_t read(std::int16_t* p_samples, std::size_t max_frames);
  // Whether the first frames decode: reads some and moves back to the start.
  // False with the reason when none decodes.
  bool probe();
  // Moves to a frame. False with the reason when the file cannot seek there.
  bool seek(std::uint64_t frame);
  // Decodes from the start to the end of the data or to its first damaged
  // part, counting the frames, and moves back to the start. False with the
  // reason when none decodes.
  bool countFrames(std::uint64_t& frames);

  // Why the last open, read or seek failed; empty after success.
  const std::string& getError() const { return m_error; }

 private:
  struct Memory {
    const unsigned char* p_data = nullptr;
    std::int64_t size = 0;
    std::int64_t position = 0;
  };

  bool checkHeader(std::int64_t file_size, int format, int channels, int rate, std::int64_t frames);

  sf_private_tag* m_p_file = nullptr;
  Memory m_memory;
  unsigned int m_channel_count = 0;
  unsigned int m_sample_rate = 0;
  std::uint64_t m_frame_count = 0;
  std::string m_error;
};

// A whole file decoded: interleaved 16-bit samples.
struct DecodedAudio {
  std::vector<std::int16_t> samples;
  unsigned int channel_count = 0;
  unsigned int sample_rate = 0;
};

// Decodes an open file from where it stands to its end into out, keeping
// what decodes before a damaged or missing part (a cut MP3 keeps its whole
// frames). False with the reason in error when nothing decodes or the file
// holds more than max_samples samples (never more than that is kept).
bool decodeAll(AudioFile& file, std::size_t max_samples, DecodedAudio& out, std::string& error);

}  // namespace qw
