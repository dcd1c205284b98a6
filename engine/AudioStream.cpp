#include "AudioStream.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include <qw/LogManager.h>

namespace qw {

namespace {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the WAV data is the decoder's samples as they lie in memory");

// Frames decoded at once: about a tenth of a second at 44.1 kHz.
const std::size_t CHUNK_FRAMES = 4096;
const std::uint64_t MAX_DATA_BYTES = 0xFFFFFFFFu - 80u;

double monotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void put16(std::vector<unsigned char>& out, unsigned int value) {
  out.push_back(static_cast<unsigned char>(value & 0xFF));
  out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void put32(std::vector<unsigned char>& out, std::uint64_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<unsigned char>((value >> shift) & 0xFF));
}

void putTag(std::vector<unsigned char>& out, const char* p_tag) {
  out.insert(out.end(), p_tag, p_tag + 4);
}

// The speakers of each playable channel count beyond two, as a WAV channel
// mask (front left 0x1, front right 0x2, centre 0x4, low frequency 0x8, back
// left 0x10, back right 0x20, back centre 0x100, side left 0x200, side right
// 0x400), in the order the sound buffers use.
unsigned int channelMask(unsigned int channel_count) {
  switch (channel_count) {
    case 4:
      return 0x33;
    case 6:
      return 0x3F;
    case 7:
      return 0x70F;
    case 8:
      return 0x63F;
    default:
      return 0;
  }
}

// The header of a 16-bit PCM WAV file of `frames` frames: the plain format
// for mono and stereo, the extensible one with its channel mask beyond. The
// audio module tries its FLAC reader on a stream first, which searches the
// whole stream for a FLAC frame's sync code (and would have the whole file
// decoded): a padding chunk that every WAV reader skips holds one, so the
// search ends in the header.
std::vector<unsigned char> wavHeader(unsigned int channels, unsigned int rate,
                                     std::uint64_t frames) {
  const bool extensible = channels > 2;
  const unsigned int block = 2 * channels;
  const std::uint64_t data_bytes = frames * block;
  const unsigned int fmt_bytes = extensible ? 40 : 16;
  std::vector<unsigned char> h;
  putTag(h, "RIFF");
  put32(h, 4 + (8 + fmt_bytes) + (8 + 4) + 8 + data_bytes);
  putTag(h, "WAVE");
  putTag(h, "fmt ");
  put32(h, fmt_bytes);
  put16(h, extensible ? 0xFFFE : 1);
  put16(h, channels);
  put32(h, rate);
  put32(h, static_cast<std::uint64_t>(rate) * block);
  put16(h, block);
  put16(h, 16);
  if (extensible) {
    put16(h, 22);
    put16(h, 16);
    put32(h, channelMask(channels));
    // The PCM sub-format.
    const unsigned char pcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                   0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    h.insert(h.end(), pcm, pcm + 16);
  }
  putTag(h, "JUNK");
  put32(h, 4);
  const unsigned char flac_sync[4] = {0xFF, 0xF8, 0xFF, 0xF8};
  h.insert(h.end(), flac_sync, flac_sync + 4);
  putTag(h, "data");
  put32(h, data_bytes);
  return h;
}

}  // namespace

std::uint64_t AudioStream::maxFrames(unsigned int channel_count) {
  return channel_count == 0 ? 0 : MAX_DATA_BYTES / (2u * channel_count);
}

bool AudioStream::open(const std::string& filename, std::string& error) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_failed = false;
  m_frame_count = 0;
  std::uint64_t frames = 0;
  if (!m_file.open(filename) || !m_file.probe() || !m_file.countFrames(frames)) {
    error = m_file.getError();
    m_file.close();
    return false;
  }
  m_channel_count = m_file.getChannelCount();
  m_sample_rate = m_file.getSampleRate();
  if (frames > maxFrames(m_channel_count)) {
    error = std::to_string(frames) + " frames, more than a stream holds (" +
            std::to_string(maxFrames(m_channel_count)) + ")";
    m_file.close();
    return false;
  }
  m_filename = filename;
  m_frame_count = frames;
  m_header = wavHeader(m_channel_count, m_sample_rate, frames);
  m_size = static_cast<std::int64_t>(m_header.size() + frames * 2u * m_channel_count);
  m_position = 0;
  m_chunk.assign(CHUNK_FRAMES * m_channel_count, 0);
  m_chunk_start = 0;
  m_chunk_frames = 0;
  m_decoder_frame = 0;
  m_decoded_frames = 0;
  m_pace = StreamPace(m_sample_rate);
  m_owner = std::this_thread::get_id();
  return true;
}

double AudioStream::getDurationSeconds() const {
  return m_sample_rate == 0 ? 0.0 : static_cast<double>(m_frame_count) / m_sample_rate;
}

void AudioStream::fail(const std::string& why) {
  // The exchange lets only the first failure through to the log.
  if (m_failed.exchange(true))
    return;
  LogManager::getInstance().writeLog(WARNING, "qw::Music - Stopping the music of '%s': %s.",
                                     m_filename.c_str(), why.c_str());
}

bool AudioStream::decodeChunkAt(std::uint64_t frame) {
  if (frame != m_decoder_frame) {
    if (!m_file.seek(frame)) {
      fail(m_file.getError());
      return false;
    }
    m_decoder_frame = frame;
  }
  const std::size_t wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(CHUNK_FRAMES, m_frame_count - frame));
  const std::size_t got = m_file.read(m_chunk.data(), wanted);
  if (got == 0) {
    const std::string& error = m_file.getError();
    if (!error.empty()) {
      fail("the decoder fails: " + error);
    } else if (frame == 0) {
      fail("the file yields no samples");
    } else {
      fail("the file ends at frame " + std::to_string(frame) + " of " +
           std::to_string(m_frame_count));
    }
    return false;
  }
  m_decoder_frame += got;
  m_decoded_frames += got;
  m_chunk_start = frame;
  m_chunk_frames = got;
  // The audio module's own checks of a stream it opens read from the game's
  // thread: only its playing thread keeps a pace.
  if (std::this_thread::get_id() != m_owner && !m_pace.take(got, monotonicSeconds())) {
    fail("the audio device takes samples far faster than they play");
    return false;
  }
  return true;
}

std::int64_t AudioStream::readBytes(void* p_data, std::int64_t size) {
  std::lock_guard<std::mutex> lock(m_mutex);
  unsigned char* p_out = static_cast<unsigned char*>(p_data);
  std::int64_t copied = 0;
  const std::int64_t header_size = static_cast<std::int64_t>(m_header.size());
  while (copied < size && m_position < header_size) {
    const std::int64_t n = std::min(size - copied, header_size - m_position);
    std::memcpy(p_out + copied, m_header.data() + m_position, static_cast<std::size_t>(n));
    copied += n;
    m_position += n;
  }
  const std::uint64_t frame_bytes = 2u * m_channel_count;
  while (copied < size && m_position < m_size && !m_failed) {
    const std::uint64_t data_offset = static_cast<std::uint64_t>(m_position - header_size);
    const std::uint64_t frame = data_offset / frame_bytes;
    if ((frame < m_chunk_start || frame >= m_chunk_start + m_chunk_frames) &&
        !decodeChunkAt(frame)) {
      break;
    }
    const std::uint64_t chunk_offset = data_offset - m_chunk_start * frame_bytes;
    const std::uint64_t chunk_bytes = m_chunk_frames * frame_bytes;
    const std::int64_t n =
        std::min(size - copied, static_cast<std::int64_t>(chunk_bytes - chunk_offset));
    std::memcpy(p_out + copied,
                reinterpret_cast<const unsigned char*>(m_chunk.data()) + chunk_offset,
                static_cast<std::size_t>(n));
    copied += n;
    m_position += n;
  }
  // A failure is an error, not an early end: the audio module's FLAC check
  // would take a read of nothing for a read of everything it asked for.
  if (copied == 0 && size > 0 && m_failed)
    return -1;
  return copied;
}

std::int64_t AudioStream::seekBytes(std::int64_t position) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (position < 0 || position > m_size)
    return -1;
  m_position = position;
  if (std::this_thread::get_id() == m_owner)
    m_pace.restart();
  return m_position;
}

std::int64_t AudioStream::tellBytes() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_position;
}

std::int64_t AudioStream::sizeBytes() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_size;
}

}  // namespace qw
