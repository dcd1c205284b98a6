#include "Mp3Reader.h"

#include <SFML/Config.hpp>

#if SFML_VERSION_MAJOR == 2 && SFML_VERSION_MINOR < 6

#include <mpg123.h>

#include <SFML/Audio/SoundFileFactory.hpp>
#include <SFML/Audio/SoundFileReader.hpp>
#include <SFML/System/InputStream.hpp>
#include <cstdio>
#include <mutex>

namespace qw {

namespace {

// How much zero padding past an ID3v2 tag check() skips to the first frame.
const sf::Int64 FRAME_SEARCH_BYTES = 4096;

// Whether the four bytes are an MPEG audio frame header of layer III: frame
// sync, a known version, a usable bit rate and sample rate, a known emphasis.
bool isLayer3Header(const unsigned char* h) {
  if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) {
    return false;
  }
  const int version = (h[1] >> 3) & 0x3;
  const int layer = (h[1] >> 1) & 0x3;
  const int bitrate_index = h[2] >> 4;
  const int rate_index = (h[2] >> 2) & 0x3;
  const int emphasis = h[3] & 0x3;
  return version != 1 && layer == 1 && bitrate_index != 0xF && rate_index != 3 && emphasis != 2;
}

// Decodes MP3 (MPEG-1/2/2.5 layer III) through libmpg123, reading from the
// audio module's stream. Output is 16-bit signed at the file's own sample
// rate and channel count. The stream is owned by the audio module and
// outlives the reader.
class Mp3Reader : public sf::SoundFileReader {
 public:
  // Recognises a layer III frame header at the very start, or after an
  // ID3v2 tag and at most FRAME_SEARCH_BYTES of zero padding.
  static bool check(sf::InputStream& stream);

  Mp3Reader() = default;
  ~Mp3Reader() override { close(); }

  Mp3Reader(const Mp3Reader&) = delete;
  Mp3Reader& operator=(const Mp3Reader&) = delete;

  // Fails when no frame decodes or the length is unknown or zero.
  bool open(sf::InputStream& stream, Info& info) override;
  // sample_offset counts interleaved samples, as in read().
  void seek(sf::Uint64 sample_offset) override;
  // Fewer than max_count at the end of the data or at a decoding error.
  sf::Uint64 read(sf::Int16* p_samples, sf::Uint64 max_count) override;

 private:
  static mpg123_ssize_t readCallback(void* p_io, void* p_buffer, size_t bytes);
  static off_t seekCallback(void* p_io, off_t offset, int whence);
  void close();

  mpg123_handle* m_p_handle = nullptr;
  unsigned int m_channel_count = 0;
};

bool Mp3Reader::check(sf::InputStream& stream) {
  unsigned char head[10];
  if (stream.read(head, sizeof head) != static_cast<sf::Int64>(sizeof head)) {
    return false;
  }
  if (head[0] != 'I' || head[1] != 'D' || head[2] != '3') {
    return isLayer3Header(head);
  }
  // ID3v2: version, revision, flags, then a 28-bit "syncsafe" size.
  if (head[3] == 0xFF || head[4] == 0xFF) {
    return false;
  }
  sf::Int64 tag_size = 0;
  for (int i = 6; i < 10; i++) {
    if (head[i] & 0x80) {
      return false;
    }
    tag_size = (tag_size << 7) | head[i];
  }
  const bool has_footer = (head[5] & 0x10) != 0;
  const sf::Int64 start = 10 + tag_size + (has_footer ? 10 : 0);
  if (stream.seek(start) != start) {
    return false;
  }
  // Some taggers pad with zero bytes beyond the size they declare.
  unsigned char window[FRAME_SEARCH_BYTES + 3];
  const sf::Int64 got = stream.read(window, sizeof window);
  sf::Int64 i = 0;
  while (i < got && window[i] == 0) {
    i++;
  }
  return i + 4 <= got && isLayer3Header(window + i);
}

bool Mp3Reader::open(sf::InputStream& stream, Info& info) {
  static std::once_flag init_once;
  std::call_once(init_once, [] { mpg123_init(); });

  close();
  int error = MPG123_OK;
  m_p_handle = mpg123_new(nullptr, &error);
  if (m_p_handle == nullptr) {
    return false;
  }
  // Accept every rate and channel count, in 16-bit signed only, so that the
  // decoder keeps the file's own rate and channels.
  mpg123_param(m_p_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  mpg123_format_none(m_p_handle);
  const long* p_rates = nullptr;
  size_t rate_count = 0;
  mpg123_rates(&p_rates, &rate_count);
  for (size_t i = 0; i < rate_count; i++) {
    mpg123_format(m_p_handle, p_rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  }

  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (stream.seek(0) != 0 ||
      mpg123_replace_reader_handle(m_p_handle, readCallback, seekCallback, nullptr) != MPG123_OK ||
      mpg123_open_handle(m_p_handle, &stream) != MPG123_OK ||
      mpg123_getformat(m_p_handle, &rate, &channels, &encoding) != MPG123_OK ||
      encoding != MPG123_ENC_SIGNED_16 || rate <= 0 || channels <= 0) {
    close();
    return false;
  }
  // Pin exactly that format for the rest of the stream.
  mpg123_format_none(m_p_handle);
  mpg123_format(m_p_handle, rate, channels, MPG123_ENC_SIGNED_16);

  // A full pass over the frame headers gives the exact length (a header
  // frame alone may promise more than a cut file holds).
  mpg123_scan(m_p_handle);
  const off_t length = mpg123_length(m_p_handle);
  if (length <= 0) {
    close();
    return false;
  }
  m_channel_count = static_cast<unsigned int>(channels);
  info.channelCount = m_channel_count;
  info.sampleRate = static_cast<unsigned int>(rate);
  info.sampleCount = static_cast<sf::Uint64>(length) * m_channel_count;
  return true;
}

void Mp3Reader::seek(sf::Uint64 sample_offset) {
  if (m_p_handle != nullptr) {
    mpg123_seek(m_p_handle, static_cast<off_t>(sample_offset / m_channel_count), SEEK_SET);
  }
}

sf::Uint64 Mp3Reader::read(sf::Int16* p_samples, sf::Uint64 max_count) {
  if (m_p_handle == nullptr) {
    return 0;
  }
  unsigned char* p_out = reinterpret_cast<unsigned char*>(p_samples);
  const size_t wanted = static_cast<size_t>(max_count) * sizeof(sf::Int16);
  size_t filled = 0;
  int idle_rounds = 0;
  while (filled < wanted) {
    size_t done = 0;
    const int result = mpg123_read(m_p_handle, p_out + filled, wanted - filled, &done);
    filled += done;
    if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
      break;  // end of data or a decoding error
    }
    // Guard against a decoder that keeps answering without output.
    idle_rounds = done == 0 ? idle_rounds + 1 : 0;
    if (idle_rounds > 16) {
      break;
    }
  }
  return filled / sizeof(sf::Int16);
}

mpg123_ssize_t Mp3Reader::readCallback(void* p_io, void* p_buffer, size_t bytes) {
  const sf::Int64 got =
      static_cast<sf::InputStream*>(p_io)->read(p_buffer, static_cast<sf::Int64>(bytes));
  return got < 0 ? -1 : static_cast<mpg123_ssize_t>(got);
}

off_t Mp3Reader::seekCallback(void* p_io, off_t offset, int whence) {
  sf::InputStream* p_stream = static_cast<sf::InputStream*>(p_io);
  sf::Int64 base = 0;
  if (whence == SEEK_CUR) {
    base = p_stream->tell();
  } else if (whence == SEEK_END) {
    base = p_stream->getSize();
  } else if (whence != SEEK_SET) {
    return -1;
  }
  if (base < 0 || base + offset < 0) {
    return -1;
  }
  const sf::Int64 position = p_stream->seek(base + offset);
  return position < 0 ? -1 : static_cast<off_t>(position);
}

void Mp3Reader::close() {
  if (m_p_handle != nullptr) {
    mpg123_close(m_p_handle);
    mpg123_delete(m_p_handle);
    m_p_handle = nullptr;
  }
  m_channel_count = 0;
}

}  // namespace

void registerMp3Reader() {
  static std::once_flag register_once;
  std::call_once(register_once, [] { sf::SoundFileFactory::registerReader<Mp3Reader>(); });
}

}  // namespace qw

#else

namespace qw {

// This SFML reads MP3 itself.
void registerMp3Reader() {}

}  // namespace qw

#endif
