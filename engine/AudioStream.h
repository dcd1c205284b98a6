#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AudioCompat.h"
#include "AudioFile.h"
#include "StreamPace.h"

namespace qw {

// A music file decoded by AudioFile while it plays, served as the bytes of a
// plain 16-bit PCM WAV file that the audio module's own reader parses: a
// header written here, then the samples, decoded a chunk at a time as they
// are read (a read elsewhere than where the last one ended seeks the
// decoder to its frame). The header promises the frames that decoded when
// the file was opened, so the stream's length is what the file holds.
//
// A read stops short, for good, with one WARNING line saying why, when the
// file yields no samples where it did when it was opened (it was cut or
// replaced; the audio module then ends the stream without looping it) or
// when the audio module's playing thread reads the frames far faster than
// they play (StreamPace: a device that failed without saying so); a read
// after that fails. The audio module reads from its own thread, the game
// seeks from its thread: every call is locked.
class AudioStream : public ByteSource {
 public:
  // The most frames a stream may hold: the data of a WAV file must fit in
  // 4 GiB.
  static std::uint64_t maxFrames(unsigned int channel_count);

  AudioStream() = default;

  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  // Opens and checks the file, and decodes it once to count its frames.
  // False with the reason in `error`.
  bool open(const std::string& filename, std::string& error);

  unsigned int getChannelCount() const { return m_channel_count; }
  unsigned int getSampleRate() const { return m_sample_rate; }
  std::uint64_t getFrameCount() const { return m_frame_count; }
  // Seconds the frames last.
  double getDurationSeconds() const;
  // Whether a read stopped short because of a failure (until the next open).
  bool hasFailed() const { return m_failed; }
  // Frames decoded for reads since the file was opened (its count not
  // included).
  std::uint64_t getDecodedFrames() const { return m_decoded_frames; }

  std::int64_t readBytes(void* p_data, std::int64_t size) override;
  std::int64_t seekBytes(std::int64_t position) override;
  std::int64_t tellBytes() override;
  std::int64_t sizeBytes() override;

 private:
  // Decodes the chunk that holds `frame` (seeking there unless the decoder
  // stands there). False, after fail(), when it yields nothing.
  bool decodeChunkAt(std::uint64_t frame);
  // Marks the stream failed and logs why (once).
  void fail(const std::string& why);

  std::mutex m_mutex;
  AudioFile m_file;
  std::string m_filename;
  unsigned int m_channel_count = 0;
  unsigned int m_sample_rate = 0;
  std::uint64_t m_frame_count = 0;
  std::vector<unsigned char> m_header;
  std::int64_t m_size = 0;
  std::int64_t m_position = 0;
  // The decoded chunk: m_chunk_frames frames from m_chunk_start on.
  std::vector<std::int16_t> m_chunk;
  std::uint64_t m_chunk_start = 0;
  std::size_t m_chunk_frames = 0;
  // The frame the decoder reads next.
  std::uint64_t m_decoder_frame = 0;
  std::atomic<std::uint64_t> m_decoded_frames{0};
  StreamPace m_pace{1};
  // Seeks from the thread that opened the stream are the game's (a new
  // offset, a stop): they start the pace's count again. Seeks from the audio
  // module's thread (a loop) do not.
  std::thread::id m_owner;
  std::atomic<bool> m_failed{false};
};

}  // namespace qw
