/*
 * Opens audio from a path or a block of memory through libsndfile, and hands it out as interleaved
 * 16-bit samples. Both ways of opening end in checkHeader(), which fills in the channel count,
 * rate and length only when the header is acceptable; on refusal the file is closed again.
 * Reading, probing, counting and decodeAll() share the one read position of the open file. A read
 * that returns 0 may mean the end or a failure, and the error text tells the two apart.
 */
#include "AudioFile.h"

#include <dlfcn.h>
#include <mpg123.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace qw {

namespace {

// Bytes one sample takes in the file, for the containers and encodings that
// store samples uncompressed; 0 for the others (FLAC is PCM_16 too).
int storedSampleBytes(int format) {
  // The container is checked first because the same sample encoding can also sit inside a
  // compressing container, where bytes per sample say nothing about the length.
  switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX:
    case SF_FORMAT_RF64:
    case SF_FORMAT_W64:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_AU:
    case SF_FORMAT_CAF:
    case SF_FORMAT_RAW:
      break;
    default:
      return 0;
  }
  switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
      return 1;
    case SF_FORMAT_PCM_16:
      return 2;
    case SF_FORMAT_PCM_24:
      return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
      return 4;
    case SF_FORMAT_DOUBLE:
      return 8;
    default:
      return 0;
  }
}

// Frames one read of decodeAll() and of probe() asks for.
const std::size_t READ_FRAMES = 4096;
// One block is enough for probe() to show that the data really decodes.
const std::size_t PROBE_FRAMES = 1024;

}  // namespace

}  // namespace qw

// libsndfile decodes MP3 through libmpg123, whose handles write notes on
// damaged frames ("Note: Illegal Audio-MPEG-Header ...") to the standard
// error stream unless they are made quiet, and libsndfile makes its handle
// out of reach. This definition comes before the library's in the program's
// symbol lookup: it makes the handle as the library does, then quiet. (Any
// other user of libmpg123 in the program gets quiet handles too.) The loaders
// log why a file fails in their own words.
extern "C" mpg123_handle* mpg123_new(const char* p_decoder, int* p_error) {
  using New = mpg123_handle* (*)(const char*, int*);
  using Param = int (*)(mpg123_handle*, enum mpg123_parms, long, double);
  // RTLD_NEXT looks past this definition to the library's own; a plain lookup could find this
  // function again and recurse without end. The static keeps the result, so the search runs once.
  static const New p_new = reinterpret_cast<New>(dlsym(RTLD_NEXT, "mpg123_new"));
  static const Param p_param = reinterpret_cast<Param>(dlsym(RTLD_NEXT, "mpg123_param"));
  // Without the library's function no handle can be made, so the caller gets null and an error
  // code, as from a failed creation.
  if (p_new == nullptr) {
    if (p_error != nullptr)
      *p_error = MPG123_ERR;
    return nullptr;
  }
  mpg123_handle* p_handle = p_new(p_decoder, p_error);
  // A missing mpg123_param only costs the quietness: the handle is still returned and usable.
  if (p_handle != nullptr && p_param != nullptr)
    p_param(p_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  return p_handle;
}

namespace qw {

// Compares the promised frames with the most the file could hold. For 16-bit stereo in 1000 bytes
// that is 1000 / (2 * 2) = 250 frames, so 251 is refused. Dividing the size, rather than
// multiplying the frames, keeps a huge frame count from overflowing. Formats without a fixed
// sample size pass unchecked, and so does a channel count of zero or less, which would break the
// division.
bool framesFitFile(int format, int channels, std::int64_t frames, std::int64_t file_size) {
  const int sample_bytes = storedSampleBytes(format);
  return sample_bytes == 0 || channels <= 0 || frames <= file_size / (sample_bytes * channels);
}

bool isPlayableChannelCount(int channels) {
  return channels == 1 || channels == 2 || channels == 4 || channels == 6 || channels == 7 ||
         channels == 8;
}

AudioFile::~AudioFile() {
  close();
}

// Closes libsndfile's handle before resetting the memory block, which its callbacks may still use.
// Calling it on a closed file is harmless, and the error text is left alone.
void AudioFile::close() {
  if (m_p_file != nullptr)
    sf_close(m_p_file);
  m_p_file = nullptr;
  m_memory = Memory();
  m_channel_count = 0;
  m_sample_rate = 0;
  m_frame_count = 0;
}

bool AudioFile::open(const std::string& filename) {
  close();
  m_error.clear();
  struct stat status;
  if (stat(filename.c_str(), &status) != 0) {
    m_error = std::strerror(errno);
    return false;
  }
  // Directories, devices and pipes are turned away before libsndfile touches them; opening a pipe
  // could block until something writes to it.
  if (!S_ISREG(status.st_mode)) {
    m_error = "not a regular file";
    return false;
  }
  SF_INFO info = {};
  SNDFILE* p_file = sf_open(filename.c_str(), SFM_READ, &info);
  if (p_file == nullptr) {
    // With no handle to ask, null makes libsndfile report the error of the failed open.
    m_error = sf_strerror(nullptr);
    return false;
  }
  m_p_file = p_file;
  if (!checkHeader(static_cast<std::int64_t>(status.st_size), info.format, info.channels,
                   info.samplerate, info.frames)) {
    const std::string error = m_error;
    close();
    m_error = error;
    return false;
  }
  return true;
}

// Reads through callbacks over the caller's block, which is not copied and so must stay valid
// until close(). libsndfile also holds the address of m_memory, so this object must stay in place
// while open.
bool AudioFile::openMemory(const void* p_data, std::size_t size) {
  close();
  m_error.clear();
  m_memory.p_data = static_cast<const unsigned char*>(p_data);
  m_memory.size = static_cast<std::int64_t>(size);
  SF_VIRTUAL_IO io = {};
  io.get_filelen = [](void* p_user) -> sf_count_t { return static_cast<Memory*>(p_user)->size; };
  io.seek = [](sf_count_t offset, int whence, void* p_user) -> sf_count_t {
    Memory& m = *static_cast<Memory*>(p_user);
    // Any other whence counts from the start. In a block of 100 bytes, an offset of -10 from the
    // end gives 90.
    const std::int64_t base = whence == SEEK_CUR ? m.position : whence == SEEK_END ? m.size : 0;
    const std::int64_t target = base + offset;
    // The position just past the last byte is allowed; anything beyond fails and leaves the
    // position unchanged.
    if (target < 0 || target > m.size)
      return -1;
    m.position = target;
    return m.position;
  };
  io.read = [](void* p_out, sf_count_t count, void* p_user) -> sf_count_t {
    Memory& m = *static_cast<Memory*>(p_user);
    // Cuts the request to what is left: 16 bytes asked for at position 90 of 100 give 10, and at
    // the end 0.
    const std::int64_t n = std::max<std::int64_t>(0, std::min(count, m.size - m.position));
    if (n > 0)
      std::memcpy(p_out, m.p_data + m.position, static_cast<std::size_t>(n));
    m.position += n;
    return n;
  };
  io.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
  io.tell = [](void* p_user) -> sf_count_t { return static_cast<Memory*>(p_user)->position; };
  SF_INFO info = {};
  SNDFILE* p_file = sf_open_virtual(&io, SFM_READ, &info, &m_memory);
  if (p_file == nullptr) {
    m_error = sf_strerror(nullptr);
    m_memory = Memory();
    return false;
  }
  m_p_file = p_file;
  if (!checkHeader(m_memory.size, info.format, info.channels, info.samplerate, info.frames)) {
    const std::string error = m_error;
    close();
    m_error = error;
    return false;
  }
  return true;
}

// The channel count is checked before the length, so framesFitFile() gets a positive count here.
// The members are set only after every check has passed.
bool AudioFile::checkHeader(std::int64_t file_size, int format, int channels, int rate,
                            std::int64_t frames) {
  if (!isPlayableChannelCount(channels)) {
    m_error = std::to_string(channels) + " channels (1, 2, 4, 6, 7 or 8 can be played)";
    return false;
  }
  if (rate < static_cast<int>(MIN_AUDIO_RATE) || rate > static_cast<int>(MAX_AUDIO_RATE)) {
    m_error = "a sample rate of " + std::to_string(rate) + " Hz (" +
              std::to_string(MIN_AUDIO_RATE) + " to " + std::to_string(MAX_AUDIO_RATE) +
              " Hz can be played)";
    return false;
  }
  if (frames < 0) {
    m_error = "a negative length";
    return false;
  }
  if (!framesFitFile(format, channels, frames, file_size)) {
    m_error = "a header promising " + std::to_string(frames) + " frames, more than its " +
              std::to_string(file_size) + " bytes hold";
    return false;
  }
  m_channel_count = static_cast<unsigned int>(channels);
  m_sample_rate = static_cast<unsigned int>(rate);
  m_frame_count = static_cast<std::uint64_t>(frames);
  return true;
}

// The buffer must hold max_frames times the channel count. At a plain end of file the error text
// is not touched, so it tells end from failure only if it was empty before; open() and seek()
// clear it.
std::size_t AudioFile::read(std::int16_t* p_samples, std::size_t max_frames) {
  if (m_p_file == nullptr) {
    m_error = "not open";
    return 0;
  }
  const sf_count_t got = sf_readf_short(m_p_file, p_samples, static_cast<sf_count_t>(max_frames));
  if (got <= 0) {
    const int code = sf_error(m_p_file);
    if (code != SF_ERR_NO_ERROR) {
      m_error = sf_error_number(code);
    } else if (got < 0) {
      m_error = "a read error";
    }
    return 0;
  }
  return static_cast<std::size_t>(got);
}

// Decodes a first block to prove that there are samples, then rewinds so that the next read starts
// at the first frame.
bool AudioFile::probe() {
  std::vector<std::int16_t> samples(PROBE_FRAMES * m_channel_count);
  if (read(samples.data(), PROBE_FRAMES) == 0) {
    if (m_error.empty())
      m_error = "no samples";
    return false;
  }
  return seek(0);
}

bool AudioFile::seek(std::uint64_t frame) {
  if (m_p_file == nullptr) {
    m_error = "not open";
    return false;
  }
  if (sf_seek(m_p_file, static_cast<sf_count_t>(frame), SEEK_SET) < 0) {
    m_error = "cannot seek to frame " + std::to_string(frame) + ": " + sf_strerror(m_p_file);
    return false;
  }
  m_error.clear();
  return true;
}

// Counts by decoding the whole file instead of relying on the header. The position is lost: it
// ends at frame 0 on success.
bool AudioFile::countFrames(std::uint64_t& frames) {
  frames = 0;
  if (m_p_file == nullptr) {
    m_error = "not open";
    return false;
  }
  // Rewinding first makes the count cover the whole file, and clears any old error text that would
  // be mistaken for one from this pass.
  if (!seek(0))
    return false;
  try {
    std::vector<std::int16_t> chunk(READ_FRAMES * m_channel_count);
    for (;;) {
      const std::size_t got = read(chunk.data(), READ_FRAMES);
      if (got == 0)
        break;
      // A failure partway ends the loop like the end of the file, so the frames decoded before it
      // still count.
      frames += got;
    }
  } catch (const std::bad_alloc&) {
    m_error = "not enough memory";
    return false;
  }
  if (frames == 0) {
    if (m_error.empty())
      m_error = "no samples";
    return false;
  }
  return seek(0);
}

// Decodes from the file's current position, not from its start, and leaves it where reading
// stopped. The output is emptied first and stays empty whenever false is returned.
bool decodeAll(AudioFile& file, std::size_t max_samples, DecodedAudio& out, std::string& error) {
  out = DecodedAudio();
  error.clear();
  if (!file.isOpen()) {
    error = "not open";
    return false;
  }
  const std::size_t channels = file.getChannelCount();
  try {
    std::vector<std::int16_t> chunk(READ_FRAMES * channels);
    for (;;) {
      const std::size_t frames = file.read(chunk.data(), READ_FRAMES);
      if (frames == 0)
        break;
      // Checked before the append, so the output never exceeds the limit, though it may reach it
      // exactly. With stereo and a limit of 20000, two full blocks make 16384 samples; a third
      // would make 24576 and is refused.
      if (out.samples.size() + frames * channels > max_samples) {
        error = "more than " + std::to_string(max_samples) + " samples";
        out = DecodedAudio();
        return false;
      }
      out.samples.insert(out.samples.end(), chunk.begin(),
                         chunk.begin() + static_cast<std::ptrdiff_t>(frames * channels));
    }
  } catch (const std::bad_alloc&) {
    error = "not enough memory";
    out = DecodedAudio();
    return false;
  }
  // An error after some samples have been decoded does not fail the call: what was read is kept.
  if (out.samples.empty()) {
    error = file.getError().empty() ? "no samples" : file.getError();
    return false;
  }
  out.channel_count = file.getChannelCount();
  out.sample_rate = file.getSampleRate();
  return true;
}

}  // namespace qw
