#include "AudioCapture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace qwtest {

namespace {

std::string readWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint32_t le32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; i--)
    v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

std::uint16_t le16(const std::string& s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) |
                                    (static_cast<unsigned char>(s[at + 1]) << 8));
}

// Reads 16-bit PCM or 32-bit float WAV data, mixed down to one channel. A data
// chunk whose size was never filled in (the writer did not finish) is taken
// to run to the end of the file.
std::string readWav(const std::string& bytes, AudioCapture& capture) {
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    return "not a RIFF WAVE file (" + std::to_string(bytes.size()) + " bytes)";
  }
  unsigned int format = 0;
  unsigned int bits = 0;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string id = bytes.substr(at, 4);
    std::size_t size = le32(bytes, at + 4);
    const std::size_t body = at + 8;
    if (id == "fmt " && body + 16 <= bytes.size()) {
      format = le16(bytes, body);
      capture.channel_count = le16(bytes, body + 2);
      capture.sample_rate = le32(bytes, body + 4);
      bits = le16(bytes, body + 14);
      if (format == 0xFFFE && body + 26 <= bytes.size())
        format = le16(bytes, body + 24);
    } else if (id == "data") {
      if (size == 0 || body + size > bytes.size())
        size = bytes.size() - body;
      if (capture.channel_count == 0 || capture.sample_rate == 0)
        return "data before fmt";
      const bool pcm16 = format == 1 && bits == 16;
      const bool float32 = format == 3 && bits == 32;
      if (!pcm16 && !float32) {
        return "unsupported sample format " + std::to_string(format) + "/" + std::to_string(bits);
      }
      const std::size_t width = bits / 8;
      const std::size_t frame = width * capture.channel_count;
      const std::size_t frames = size / frame;
      capture.samples.resize(frames);
      for (std::size_t f = 0; f < frames; f++) {
        float sum = 0.0f;
        for (unsigned int c = 0; c < capture.channel_count; c++) {
          const std::size_t p = body + f * frame + c * width;
          if (pcm16) {
            sum += static_cast<std::int16_t>(le16(bytes, p)) / 32768.0f;
          } else {
            const std::uint32_t raw = le32(bytes, p);
            float value;
            std::memcpy(&value, &raw, sizeof value);
            sum += value;
          }
        }
        capture.samples[f] = sum / static_cast<float>(capture.channel_count);
      }
      return "";
    }
    at = body + size + (size & 1);
  }
  return "no data chunk";
}

std::string describeStatus(const AudioCapture& c) {
  return c.exited ? "exit status " + std::to_string(c.exit_status) : "killed by a signal";
}

}  // namespace

double AudioCapture::seconds() const {
  return sample_rate == 0 ? 0.0 : static_cast<double>(samples.size()) / sample_rate;
}

double AudioCapture::rms(double from_s, double to_s) const {
  const double n = static_cast<double>(samples.size());
  const std::size_t from = static_cast<std::size_t>(std::clamp(from_s * sample_rate, 0.0, n));
  const std::size_t to = static_cast<std::size_t>(std::clamp(to_s * sample_rate, 0.0, n));
  if (to <= from)
    return 0.0;
  double sum = 0.0;
  for (std::size_t i = from; i < to; i++)
    sum += static_cast<double>(samples[i]) * samples[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

double AudioCapture::onset(float threshold) const {
  for (std::size_t i = 0; i < samples.size(); i++) {
    if (std::fabs(samples[i]) > threshold)
      return static_cast<double>(i) / sample_rate;
  }
  return -1.0;
}

AudioCapture captureAudio(const std::function<int()>& body, double timeout_s) {
  AudioCapture capture;
  std::string templ = (fs::temp_directory_path() / "qwaudio-XXXXXX").string();
  if (mkdtemp(templ.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  const fs::path dir = templ;
  const fs::path wav = dir / "out.wav";
  const fs::path conf = dir / "alsoft.conf";
  const fs::path err = dir / "stderr.txt";
  {
    std::ofstream out(conf);
    out << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=44100\n"
        << "[wave]\nfile=" << wav.string() << "\n";
  }

  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0)
    throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0)
      dup2(fd, STDERR_FILENO);
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    int result = 100;
    try {
      result = body();
    } catch (...) {
      result = 101;
    }
    std::exit(result);
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  int status = 0;
  pid_t done = 0;
  while ((done = waitpid(pid, &status, WNOHANG)) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      capture.error = "child did not end within the time limit";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (done == pid) {
    capture.exited = WIFEXITED(status);
    capture.exit_status = capture.exited ? WEXITSTATUS(status) : -1;
  }
  capture.child_stderr = readWholeFile(err);
  if (capture.error.empty()) {
    capture.error = fs::exists(wav) ? readWav(readWholeFile(wav), capture) : "no WAV file written";
    if (!capture.error.empty())
      capture.error += " (" + describeStatus(capture) + ")";
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return capture;
}

void useSilentAudio() {
  const fs::path conf = fs::current_path() / "alsoft-silent.conf";
  std::ofstream(conf) << "[general]\ndrivers=null\n";
  setenv("ALSOFT_CONF", conf.c_str(), 1);
}

void writeToneWav(const std::string& path, double seconds, unsigned int sample_rate,
                  double frequency, double amplitude) {
  const std::uint32_t count = static_cast<std::uint32_t>(seconds * sample_rate);
  std::string bytes;
  auto put = [&bytes](std::uint32_t v, int n) {
    for (int i = 0; i < n; i++)
      bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  bytes += "RIFF";
  put(36 + 2 * count, 4);
  bytes += "WAVEfmt ";
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(sample_rate, 4);
  put(2 * sample_rate, 4);
  put(2, 2);
  put(16, 2);
  bytes += "data";
  put(2 * count, 4);
  const double pi = std::acos(-1.0);
  for (std::uint32_t i = 0; i < count; i++) {
    const double v = amplitude * std::sin(2.0 * pi * frequency * i / sample_rate);
    put(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767.0))), 2);
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFileBytes(const std::string& path) {
  return readWholeFile(path);
}

std::vector<std::size_t> mp3FrameBounds(const std::string& bytes) {
  std::vector<std::size_t> bounds;
  std::size_t at = 0;
  if (bytes.size() >= 10 && bytes.compare(0, 3, "ID3") == 0) {
    std::size_t size = 0;
    for (int i = 6; i < 10; i++)
      size = (size << 7) | (static_cast<unsigned char>(bytes[i]) & 0x7f);
    at = 10 + size + ((bytes[5] & 0x10) ? 10 : 0);
  }
  // Kilobits per second by bit rate index, for MPEG-1 and for MPEG-2 / 2.5.
  static const int KBPS[2][15] = {
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};
  static const int RATES[3] = {44100, 48000, 32000};
  while (at + 4 <= bytes.size()) {
    const unsigned char* h = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    const int version = (h[1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0 || version == 1 || ((h[1] >> 1) & 3) != 1 ||
        (h[2] >> 4) == 0 || (h[2] >> 4) == 15 || ((h[2] >> 2) & 3) == 3) {
      break;
    }
    const bool mpeg1 = version == 3;
    const int rate = RATES[(h[2] >> 2) & 3] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
    const std::size_t length =
        (mpeg1 ? 144000 : 72000) * KBPS[mpeg1 ? 0 : 1][h[2] >> 4] / rate + ((h[2] >> 1) & 1);
    if (at + length > bytes.size())
      break;
    bounds.push_back(at);
    at += length;
  }
  if (!bounds.empty())
    bounds.push_back(at);
  return bounds;
}

std::vector<BadAudioFile> badAudioFiles() {
  const std::string mp3 = readWholeFile(audioFixture("tone.mp3"));
  const std::vector<std::size_t> frames = mp3FrameBounds(mp3);
  if (frames.size() < 2)
    throw std::runtime_error("tone.mp3 fixture missing or unreadable");
  const std::size_t first = frames[0];
  return {
      {"missing.wav", "", false},
      {"empty.mp3", "", true},
      {"garbage.mp3", std::string(40, 'x') + "not an mp3 at all\n", true},
      {"text.wav", "RIFF but not really a wave file\n", true},
      {"id3-tag-only.mp3", mp3.substr(0, first), true},
      {"cut-in-first-frame.mp3", mp3.substr(0, first + (frames[1] - first) / 2), true},
  };
}

std::string audioFixture(const std::string& name) {
  return std::string(QW_TEST_FIXTURES) + "/" + name;
}

void sleepFor(double seconds) {
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::string describe(const AudioCapture& c) {
  return "exit " + std::to_string(c.exit_status) + ", " + std::to_string(c.seconds()) +
         " s captured, error '" + c.error + "', child stderr:\n" + c.child_stderr;
}

}  // namespace qwtest
