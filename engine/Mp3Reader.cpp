#include "Mp3Reader.h"

#include <mpg123.h>

#include <SFML/Audio/SoundFileFactory.hpp>
#include <SFML/Audio/SoundFileReader.hpp>
#include <SFML/Config.hpp>
#include <SFML/System/FileInputStream.hpp>
#include <SFML/System/InputStream.hpp>
#include <cstdint>
#include <cstdio>
#include <mutex>

namespace qw {

namespace {

// The stream calls in the shape both SFML versions share: a byte count or
// position, -1 on failure.
#if SFML_VERSION_MAJOR >= 3
std::int64_t fromOptional(std::optional<std::size_t> v) {
  return v ? static_cast<std::int64_t>(*v) : -1;
}
std::int64_t streamRead(sf::InputStream& s, void* p_data, std::int64_t size) {
  return fromOptional(s.read(p_data, static_cast<std::size_t>(size)));
}
std::int64_t streamSeek(sf::InputStream& s, std::int64_t position) {
  return fromOptional(s.seek(static_cast<std::size_t>(position)));
}
std::int64_t streamTell(sf::InputStream& s) {
  return fromOptional(s.tell());
}
std::int64_t streamSize(sf::InputStream& s) {
  return fromOptional(s.getSize());
}
#else
std::int64_t streamRead(sf::InputStream& s, void* p_data, std::int64_t size) {
  return s.read(p_data, size);
}
std::int64_t streamSeek(sf::InputStream& s, std::int64_t position) {
  return s.seek(position);
}
std::int64_t streamTell(sf::InputStream& s) {
  return s.tell();
}
std::int64_t streamSize(sf::InputStream& s) {
  return s.getSize();
}
#endif

// How much zero padding past an ID3v2 tag check() skips to the first frame.
const std::int64_t FRAME_SEARCH_BYTES = 4096;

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
  bool openStream(sf::InputStream& stream, Info& info);
  // sample_offset counts interleaved samples, as in read().
  void seekSample(std::uint64_t sample_offset);
  // Fewer than max_count at the end of the data or at a decoding error.
  std::uint64_t readSamples(std::int16_t* p_samples, std::uint64_t max_count);

#if SFML_VERSION_MAJOR >= 3
  std::optional<Info> open(sf::InputStream& stream) override {
    Info info;
    if (!openStream(stream, info))
      return std::nullopt;
    info.channelMap = m_channel_count == 1
                          ? std::vector<sf::SoundChannel>{sf::SoundChannel::Mono}
                          : std::vector<sf::SoundChannel>{sf::SoundChannel::FrontLeft,
                                                          sf::SoundChannel::FrontRight};
    return info;
  }
  void seek(std::uint64_t sample_offset) override {
    seekSample(sample_offset);
  }
  std::uint64_t read(std::int16_t* p_samples, std::uint64_t max_count) override {
    return readSamples(p_samples, max_count);
  }
#else
  bool open(sf::InputStream& stream, Info& info) override {
    return openStream(stream, info);
  }
  void seek(sf::Uint64 sample_offset) override {
    seekSample(sample_offset);
  }
  sf::Uint64 read(sf::Int16* p_samples, sf::Uint64 max_count) override {
    return readSamples(p_samples, max_count);
  }
#endif

 private:
  static mpg123_ssize_t readCallback(void* p_io, void* p_buffer, size_t bytes);
  static off_t seekCallback(void* p_io, off_t offset, int whence);
  void close();

  mpg123_handle* m_p_handle = nullptr;
  unsigned int m_channel_count = 0;
};

bool Mp3Reader::check(sf::InputStream& stream) {
  unsigned char head[10];
  if (streamRead(stream, head, sizeof head) != static_cast<std::int64_t>(sizeof head)) {
    return false;
  }
  if (head[0] != 'I' || head[1] != 'D' || head[2] != '3') {
    return isLayer3Header(head);
  }
  // ID3v2: version, revision, flags, then a 28-bit "syncsafe" size.
  if (head[3] == 0xFF || head[4] == 0xFF) {
    return false;
  }
  std::int64_t tag_size = 0;
  for (int i = 6; i < 10; i++) {
    if (head[i] & 0x80) {
      return false;
    }
    tag_size = (tag_size << 7) | head[i];
  }
  const bool has_footer = (head[5] & 0x10) != 0;
  const std::int64_t start = 10 + tag_size + (has_footer ? 10 : 0);
  if (streamSeek(stream, start) != start) {
    return false;
  }
  // Some taggers pad with zero bytes beyond the size they declare.
  unsigned char window[FRAME_SEARCH_BYTES + 3];
  const std::int64_t got = streamRead(stream, window, sizeof window);
  std::int64_t i = 0;
  while (i < got && window[i] == 0) {
    i++;
  }
  return i + 4 <= got && isLayer3Header(window + i);
}

bool Mp3Reader::openStream(sf::InputStream& stream, Info& info) {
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
  if (streamSeek(stream, 0) != 0 ||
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
  info.sampleCount = static_cast<std::uint64_t>(length) * m_channel_count;
  return true;
}

void Mp3Reader::seekSample(std::uint64_t sample_offset) {
  if (m_p_handle != nullptr) {
    mpg123_seek(m_p_handle, static_cast<off_t>(sample_offset / m_channel_count), SEEK_SET);
  }
}

std::uint64_t Mp3Reader::readSamples(std::int16_t* p_samples, std::uint64_t max_count) {
  if (m_p_handle == nullptr) {
    return 0;
  }
  unsigned char* p_out = reinterpret_cast<unsigned char*>(p_samples);
  const size_t wanted = static_cast<size_t>(max_count) * sizeof(std::int16_t);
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
  return filled / sizeof(std::int16_t);
}

mpg123_ssize_t Mp3Reader::readCallback(void* p_io, void* p_buffer, size_t bytes) {
  const std::int64_t got =
      streamRead(*static_cast<sf::InputStream*>(p_io), p_buffer, static_cast<std::int64_t>(bytes));
  return got < 0 ? -1 : static_cast<mpg123_ssize_t>(got);
}

off_t Mp3Reader::seekCallback(void* p_io, off_t offset, int whence) {
  sf::InputStream* p_stream = static_cast<sf::InputStream*>(p_io);
  std::int64_t base = 0;
  if (whence == SEEK_CUR) {
    base = streamTell(*p_stream);
  } else if (whence == SEEK_END) {
    base = streamSize(*p_stream);
  } else if (whence != SEEK_SET) {
    return -1;
  }
  if (base < 0 || base + offset < 0) {
    return -1;
  }
  const std::int64_t position = streamSeek(*p_stream, base + offset);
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
#if SFML_VERSION_MAJOR == 2 && SFML_VERSION_MINOR < 6
  // Later versions read MP3 themselves.
  static std::once_flag register_once;
  std::call_once(register_once, [] { sf::SoundFileFactory::registerReader<Mp3Reader>(); });
#endif
}

bool decodeMp3File(const std::string& filename, Mp3Samples& out) {
  sf::FileInputStream stream;
  if (!stream.open(filename))
    return false;
  if (!Mp3Reader::check(stream))
    return false;
  Mp3Reader reader;
  sf::SoundFileReader::Info info;
  if (!reader.openStream(stream, info))
    return false;
  out.channel_count = info.channelCount;
  out.sample_rate = info.sampleRate;
  out.samples.resize(static_cast<std::size_t>(info.sampleCount));
  out.samples.resize(
      static_cast<std::size_t>(reader.readSamples(out.samples.data(), info.sampleCount)));
  return !out.samples.empty();
}

}  // namespace qw
