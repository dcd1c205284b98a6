/*
 * Runs code that plays audio in a forked child and turns its output into mono float samples that
 * tests can measure. Under SFML 3 the child blocks on a pipe while the parent starts a private
 * sound server and a recorder process; the server's address sent through that pipe releases it,
 * and the parent decodes the raw recording afterwards. Under SFML 2 OpenAL Soft writes a WAV file,
 * which is parsed once the child has ended. Both ways share the helpers that redirect the child's
 * standard error and enforce the deadline. The remaining functions choose silent or absent devices
 * through environment variables, which must be set before the first audio use, and build or slice
 * audio files for tests.
 */
#include "AudioCapture.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SFML/Config.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#if SFML_VERSION_MAJOR >= 3
#include <pulse/error.h>
#include <pulse/simple.h>
#endif

namespace fs = std::filesystem;

namespace qwtest {

namespace {

std::string readWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Works from the highest byte down, so the bytes 44 AC 00 00 give 0xAC44 = 44100. The cast to
// unsigned char keeps bytes from 0x80 up from sign-extending over the higher bits. There is no
// bounds check: the caller must know that four bytes exist at `at`.
std::uint32_t le32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; i--)
    v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

// Signed samples need a further cast by the caller: FF FF gives 65535 here and -1 as std::int16_t.
std::uint16_t le16(const std::string& s, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) |
                                    (static_cast<unsigned char>(s[at + 1]) << 8));
}

// Reads 16-bit PCM or 32-bit float WAV data, mixed down to one channel. A data
// chunk whose size was never filled in (the writer did not finish) is taken
// to run to the end of the file.
[[maybe_unused]] std::string readWav(const std::string& bytes, AudioCapture& capture) {
  // The RIFF size in bytes 4 to 7 is not looked at, so a file whose header was never completed
  // still gets through.
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    return "not a RIFF WAVE file (" + std::to_string(bytes.size()) + " bytes)";
  }
  unsigned int format = 0;
  unsigned int bits = 0;
  std::size_t at = 12;
  // Each chunk is a 4-byte id and a 4-byte size followed by its body. Unknown chunks are skipped,
  // and the walk ends when no whole chunk header is left.
  while (at + 8 <= bytes.size()) {
    const std::string id = bytes.substr(at, 4);
    std::size_t size = le32(bytes, at + 4);
    const std::size_t body = at + 8;
    if (id == "fmt " && body + 16 <= bytes.size()) {
      format = le16(bytes, body);
      capture.channel_count = le16(bytes, body + 2);
      capture.sample_rate = le32(bytes, body + 4);
      bits = le16(bytes, body + 14);
      // 0xFFFE marks the extensible format, where the actual format code is in the first two bytes
      // of the sub-format field, 24 bytes into the chunk.
      if (format == 0xFFFE && body + 26 <= bytes.size())
        format = le16(bytes, body + 24);
    } else if (id == "data") {
      // A size that reaches past the end is cut as well, which keeps the sample reads below inside
      // the string.
      if (size == 0 || body + size > bytes.size())
        size = bytes.size() - body;
      // Besides reporting the wrong order, this keeps `frame` below from being zero when it is
      // used as a divisor.
      if (capture.channel_count == 0 || capture.sample_rate == 0)
        return "data before fmt";
      const bool pcm16 = format == 1 && bits == 16;
      const bool float32 = format == 3 && bits == 32;
      if (!pcm16 && !float32) {
        return "unsupported sample format " + std::to_string(format) + "/" + std::to_string(bits);
      }
      const std::size_t width = bits / 8;
      const std::size_t frame = width * capture.channel_count;
      // An incomplete last frame is dropped: 1002 bytes of 16-bit stereo, at 4 bytes a frame, give
      // 250 frames.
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
            // Copying the bits reinterprets them as a float without breaking the aliasing rules.
            std::memcpy(&value, &raw, sizeof value);
            sum += value;
          }
        }
        // The average, not the sum, keeps the result in range. A sound at 0.5 in just one of two
        // channels therefore measures 0.25.
        capture.samples[f] = sum / static_cast<float>(capture.channel_count);
      }
      return "";
    }
    // RIFF chunks are padded to an even length: after a body of 5 bytes the next header starts 6
    // bytes on.
    at = body + size + (size & 1);
  }
  return "no data chunk";
}

std::string describeStatus(const AudioCapture& c) {
  return c.exited ? "exit status " + std::to_string(c.exit_status) : "killed by a signal";
}

}  // namespace

double AudioCapture::seconds() const {
  // The rate is still 0 when the capture failed before a format was known.
  return sample_rate == 0 ? 0.0 : static_cast<double>(samples.size()) / sample_rate;
}

double AudioCapture::rms(double from_s, double to_s) const {
  const double n = static_cast<double>(samples.size());
  // Clamping comes before the cast because converting a negative or too large double to an
  // unsigned integer is undefined. At 44100 Hz the range 0.5 to 1.0 s covers the samples 22050 to
  // 44099.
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

double AudioCapture::end(float threshold) const {
  // `i` is one more than the index tested, which lets an unsigned counter stop at 0 and makes the
  // result the time after the sample: a last loud sample at index 44099 gives 1.0 s at 44100 Hz.
  for (std::size_t i = samples.size(); i > 0; i--) {
    if (std::fabs(samples[i - 1]) > threshold)
      return static_cast<double>(i) / sample_rate;
  }
  return -1.0;
}

namespace {

// Waits for the child (killing it after the deadline) and records how it
// ended; false when it had to be killed.
bool waitForChild(pid_t pid, double timeout_s, AudioCapture& capture) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  int status = 0;
  pid_t done = 0;
  // With WNOHANG, waitpid returns 0 as long as the child runs, so this polls every 10 ms and can
  // notice the deadline.
  while ((done = waitpid(pid, &status, WNOHANG)) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Reaps the killed child. `exited` keeps its default of false, so describeStatus() reports a
      // signal.
      waitpid(pid, &status, 0);
      capture.error = "child did not end within the time limit";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (done == pid) {
    capture.exited = WIFEXITED(status);
    // WEXITSTATUS means something only after a normal exit.
    capture.exit_status = capture.exited ? WEXITSTATUS(status) : -1;
  }
  return true;
}

// In the child: standard error to `err`, then the body, then exit as a
// program does.
[[noreturn]] void runChild(const fs::path& err, const std::function<int()>& body) {
  const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0)
    dup2(fd, STDERR_FILENO);
  int result = 100;
  try {
    result = body();
  } catch (...) {
    // Catching everything keeps an exception from unwinding into the caller's code, of which the
    // child has its own copy after the fork. 101 tells this case from a status the body returned,
    // and 102 stands for a child that got no server address.
    result = 101;
  }
  std::exit(result);
}

fs::path makeTempDir(const char* prefix) {
  // mkdtemp writes the final name over the X characters, hence the modifiable string. Removing the
  // directory is up to the caller.
  std::string templ = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (mkdtemp(templ.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  return templ;
}

#if SFML_VERSION_MAJOR >= 3

// The audio module plays through PulseAudio first: a private server with a
// null sink as its only output, whose monitor a recording stream reads in
// real time. A silent stream keeps the sink running, so that the recording
// holds the silences too.
const char* const CAPTURE_SINK = "qw_capture";
// Two channels of 2 bytes make 4 bytes a frame and 176400 bytes a second. The null sink's
// arguments and the decoding in captureAudio() rely on the same layout, so they have to change
// together.
const pa_sample_spec CAPTURE_SPEC = {PA_SAMPLE_S16LE, 44100, 2};

// In a process of its own (libpulse refuses to work in a child forked after
// it was used): reads the monitor of the capture sink into `out_fd`, writes
// one byte to `ready_fd` once the first samples came (a new server takes a
// second or two to deliver them), and ends on SIGTERM.
[[noreturn]] void runRecorder(const std::string& server, int out_fd, int ready_fd) {
  // Ends the recorder if its parent dies without stopping it.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  // Must come before the threads start, as they inherit the mask. In a thread that did not block
  // it, SIGTERM would end the process instead of reaching sigwait.
  pthread_sigmask(SIG_BLOCK, &term, nullptr);  // for sigwait, in every thread

  int error = 0;
  pa_buffer_attr record_attr;
  record_attr.maxlength = record_attr.tlength = record_attr.prebuf = record_attr.minreq =
      static_cast<std::uint32_t>(-1);
  // 20 ms are 882 frames or 3528 bytes. The fields set to -1 are left to the server's defaults.
  record_attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(20000, &CAPTURE_SPEC));
  const std::string monitor = std::string(CAPTURE_SINK) + ".monitor";
  pa_simple* p_record = pa_simple_new(server.c_str(), "qw-test", PA_STREAM_RECORD, monitor.c_str(),
                                      "capture", &CAPTURE_SPEC, nullptr, &record_attr, &error);
  // A short playback buffer makes the sink render in short blocks (by
  // default it renders two seconds at a time).
  pa_buffer_attr play_attr;
  play_attr.maxlength = play_attr.prebuf = play_attr.minreq = play_attr.fragsize =
      static_cast<std::uint32_t>(-1);
  play_attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(20000, &CAPTURE_SPEC));
  pa_simple* p_silence = pa_simple_new(server.c_str(), "qw-test", PA_STREAM_PLAYBACK, CAPTURE_SINK,
                                       "silence", &CAPTURE_SPEC, nullptr, &play_attr, &error);
  // Ending closes `ready_fd` with nothing written, which startRecorder() sees as end of file.
  // _exit skips the destructors of static objects copied from the parent.
  if (p_record == nullptr || p_silence == nullptr)
    _exit(3);

  std::atomic<bool> stop{false};
  std::thread silence([&] {
    const std::vector<char> zeros(pa_usec_to_bytes(10000, &CAPTURE_SPEC), 0);
    int write_error = 0;
    // The write blocks while the playback buffer is full, so the loop runs at the pace of the sink
    // and does not spin.
    while (!stop && pa_simple_write(p_silence, zeros.data(), zeros.size(), &write_error) >= 0) {
    }
  });
  std::thread reader([&] {
    std::vector<char> chunk(pa_usec_to_bytes(10000, &CAPTURE_SPEC));
    int read_error = 0;
    bool first = true;
    while (!stop && pa_simple_read(p_record, chunk.data(), chunk.size(), &read_error) >= 0) {
      if (write(out_fd, chunk.data(), chunk.size()) < 0)
        break;
      // Sent after the first chunk is in the file, so a caller of startRecorder() goes on only
      // when recording has really begun.
      if (first && write(ready_fd, "r", 1) >= 0)
        first = false;
    }
  });
  int signal_number = 0;
  // A SIGTERM that came earlier stays pending while blocked and is picked up here.
  sigwait(&term, &signal_number);
  stop = true;
  // Both threads have to be finished before the streams they use are freed.
  reader.join();
  silence.join();
  pa_simple_free(p_record);
  pa_simple_free(p_silence);
  _exit(0);
}

// Starts runRecorder() and waits until it records; its pid.
pid_t startRecorder(const std::string& server, int out_fd) {
  int ready[2];
  if (pipe(ready) != 0)
    throw std::runtime_error("pipe failed");
  // The parent closes its copy of `out_fd` after the fork, so the caller must not use it again. It
  // must also stop the returned process with SIGTERM and reap it.
  const pid_t recorder = fork();
  if (recorder < 0)
    throw std::runtime_error("fork failed");
  if (recorder == 0) {
    ::close(ready[0]);
    runRecorder(server, out_fd, ready[1]);
  }
  ::close(out_fd);
  ::close(ready[1]);
  char byte = 0;
  // Works only because the parent has closed its own write end; otherwise a recorder that died
  // would leave this read waiting for ever.
  const bool recording = read(ready[0], &byte, 1) == 1;  // EOF: the recorder failed
  ::close(ready[0]);
  if (!recording) {
    waitpid(recorder, nullptr, 0);
    throw std::runtime_error("the recording got no samples");
  }
  return recorder;
}

// The server of useSilentAudio(), kept rendering in short blocks by a
// recorder that throws its recording away, so that playback keeps time.
struct SilentServer {
  // The order of the members matters: `keeper` is initialized from the server's address. On
  // destruction the recorder is stopped first, in the destructor's body, and the server goes after
  // it.
  PulseServer server;
  pid_t keeper = startRecorder(server.address(), open("/dev/null", O_WRONLY));
  ~SilentServer() {
    kill(keeper, SIGTERM);
    waitpid(keeper, nullptr, 0);
  }
};
std::unique_ptr<SilentServer> g_p_silent_server;

#endif

}  // namespace

#if SFML_VERSION_MAJOR >= 3

PulseServer::PulseServer() : m_dir(makeTempDir("qwpulse").string()) {
  const fs::path dir = m_dir;
  const std::string socket_path = (dir / "native").string();
  m_address = "unix:" + socket_path;
  fs::create_directories(dir / "run");
  fs::create_directories(dir / "home");
  // Output still buffered at the fork would exist in both processes and could be written twice.
  std::fflush(stdout);
  std::fflush(stderr);
  m_pid = fork();
  if (m_pid < 0)
    throw std::runtime_error("fork failed");
  if (m_pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlive the test
    const int null_fd = open("/dev/null", O_RDWR);
    if (null_fd >= 0) {
      dup2(null_fd, STDIN_FILENO);
      dup2(null_fd, STDOUT_FILENO);
      dup2(null_fd, STDERR_FILENO);
    }
    // A runtime and a home directory of its own keep the server away from the user's settings and
    // from a server already running.
    setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    setenv("HOME", (dir / "home").c_str(), 1);
    unsetenv("PULSE_SERVER");
    const std::string sink = std::string("sink_name=") + CAPTURE_SINK + " rate=44100 channels=2";
    const std::string protocol = "socket=" + socket_path + " auth-anonymous=1";
    const std::string log = "--log-target=file:" + (dir / "pulse.log").string();
    // "-n" skips the default startup script, so just the two modules given here are loaded.
    // Without daemonizing, the server stays a direct child that `m_pid` can signal and reap, and
    // the idle time of -1 keeps it running with no clients.
    execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
           "--use-pid-file=no", "--system=false", log.c_str(), "-L",
           ("module-null-sink " + sink).c_str(), "-L",
           ("module-native-protocol-unix " + protocol).c_str(), static_cast<char*>(nullptr));
    // Reached only when exec fails; the parent finds out through waitpid in the loop below.
    _exit(127);
  }
  // Ready once its socket takes connections.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (true) {
    // Every attempt takes a new socket, and the connection is closed at once: it is only a probe.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
    const bool up =
        fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
      ::close(fd);
    if (up)
      break;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
      // The child has been reaped, so its pid may be given to another process and must not be
      // signalled.
      m_pid = -1;
      throw std::runtime_error("pulseaudio did not start (is it installed?)");
    }
    if (std::chrono::steady_clock::now() > deadline)
      throw std::runtime_error("pulseaudio did not open its socket");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

PulseServer::~PulseServer() {
  if (m_pid > 0) {
    // The server is ended and reaped before its directory goes, since its socket and log are in
    // there.
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
  }
  // With an error code remove_all reports failure without throwing, which a destructor must not
  // do.
  std::error_code ec;
  fs::remove_all(m_dir, ec);
}

AudioCapture captureAudio(const std::function<int()>& body, double timeout_s) {
  AudioCapture capture;
  const fs::path dir = makeTempDir("qwaudio");
  const fs::path err = dir / "stderr.txt";
  // The child waits until the recording runs, then plays into its server.
  int go[2];
  if (pipe(go) != 0)
    throw std::runtime_error("pipe failed");
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0)
    throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(go[1]);
    char address[512] = {};
    // Returns 0 if the parent closes the pipe without writing, so a failed setup ends the child
    // rather than leaving it blocked. The zeroed buffer, read one byte short, terminates the
    // address.
    const ssize_t got = read(go[0], address, sizeof address - 1);
    if (got <= 0)
      _exit(102);
    setenv("PULSE_SERVER", address, 1);
    runChild(err, body);
  }
  ::close(go[0]);
  const fs::path raw = dir / "capture.raw";
  pid_t recorder = -1;
  try {
    PulseServer server;
    const int out_fd = open(raw.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out_fd < 0)
      throw std::runtime_error("cannot make the recording file");
    recorder = startRecorder(server.address(), out_fd);
    if (write(go[1], server.address().c_str(), server.address().size()) < 0)
      capture.error = "cannot start the child";
    ::close(go[1]);
    // Marks the end as closed, so that the handler below does not close it a second time.
    go[1] = -1;
    // The result is not needed: if the child was killed, `error` says so, and what was recorded
    // until then is still decoded.
    waitForChild(pid, timeout_s, capture);
    // What is still on its way from the child's last buffer: the recording
    // goes on until it holds 0.3 s more than when the child ended.
    const auto recorded = [&raw] {
      std::error_code ec;
      const auto size = fs::file_size(raw, ec);
      return ec ? std::uintmax_t{0} : size;
    };
    // 0.3 s are 52920 bytes. The file keeps growing after the child has ended because the
    // recorder's silent stream keeps the sink running.
    const std::uintmax_t tail = recorded() + pa_usec_to_bytes(300000, &CAPTURE_SPEC);
    // Bounds the wait in case the recorder has stopped and the file no longer grows.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (recorded() < tail && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The recorder has to be gone before the file is read, so that nothing is appended meanwhile.
    kill(recorder, SIGTERM);
    waitpid(recorder, nullptr, 0);
    recorder = -1;
    const std::string bytes = readWholeFile(raw);
    capture.sample_rate = CAPTURE_SPEC.rate;
    capture.channel_count = CAPTURE_SPEC.channels;
    const std::size_t frames = bytes.size() / 4;
    capture.samples.resize(frames);
    for (std::size_t f = 0; f < frames; f++) {
      const float left = static_cast<std::int16_t>(le16(bytes, 4 * f)) / 32768.0f;
      const float right = static_cast<std::int16_t>(le16(bytes, 4 * f + 2)) / 32768.0f;
      capture.samples[f] = (left + right) / 2;
    }
  } catch (const std::exception& e) {
    // Still positive only if the failure came while the recorder was running. The server itself is
    // already destroyed at this point, by the unwinding.
    if (recorder > 0) {
      kill(recorder, SIGTERM);
      waitpid(recorder, nullptr, 0);
    }
    // Closing the unused pipe lets a child that still waits for its address leave with 102, so the
    // wait below need not run to the deadline.
    if (go[1] >= 0)
      ::close(go[1]);
    waitForChild(pid, timeout_s, capture);
    // A time limit reported by waitForChild() takes precedence over the exception's message.
    if (capture.error.empty())
      capture.error = e.what();
  }
  capture.child_stderr = readWholeFile(err);
  if (!capture.error.empty())
    capture.error += " (" + describeStatus(capture) + ")";
  std::error_code ec;
  fs::remove_all(dir, ec);
  return capture;
}

void useSilentAudio() {
  // Later calls reuse the first server, but the variable is set each time, replacing an address
  // set in between.
  if (g_p_silent_server == nullptr)
    g_p_silent_server = std::make_unique<SilentServer>();
  setenv("PULSE_SERVER", g_p_silent_server->server.address().c_str(), 1);
}

#else

AudioCapture captureAudio(const std::function<int()>& body, double timeout_s) {
  AudioCapture capture;
  const fs::path dir = makeTempDir("qwaudio");
  const fs::path wav = dir / "out.wav";
  const fs::path conf = dir / "alsoft.conf";
  const fs::path err = dir / "stderr.txt";
  {
    // The block closes the stream, so the configuration is completely written before the child can
    // read it.
    std::ofstream out(conf);
    // Stereo int16 is one of the two sample formats readWav() accepts.
    out << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=44100\n"
        << "[wave]\nfile=" << wav.string() << "\n";
  }

  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0)
    throw std::runtime_error("fork failed");
  if (pid == 0) {
    unsetenv("ALSOFT_DRIVERS");  // it would win over the configuration's
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    runChild(err, body);
  }
  waitForChild(pid, timeout_s, capture);
  capture.child_stderr = readWholeFile(err);
  // After a time limit the WAV file is not read and `samples` stays empty.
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
  setenv("ALSOFT_DRIVERS", "null", 0);  // a setting from outside wins
}

#endif

void useNoAudioDevice(const std::string& dir) {
  // What a machine without a sound card offers: a sound server nobody runs
  // and an ALSA default device on a card that is not there.
  setenv("PULSE_SERVER", ("unix:" + dir + "/no-such-server").c_str(), 1);
  const std::string alsa = dir + "/no-card.alsa.conf";
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // variable names it. `dir` must exist already.
  std::ofstream(alsa) << "pcm.!default { type hw card 99 }\nctl.!default { type hw card 99 }\n";
  setenv("ALSA_CONFIG_PATH", alsa.c_str(), 1);
  setenv("ALSOFT_DRIVERS", "pulse,alsa", 1);  // OpenAL: no other backend, no null device
  unsetenv("ALSOFT_CONF");
}

void writeToneWav(const std::string& path, double seconds, unsigned int sample_rate,
                  double frequency, double amplitude) {
  writeSegmentsWav(path, {{seconds, amplitude}}, sample_rate, frequency);
}

void writeSegmentsWav(const std::string& path, const std::vector<ToneSegment>& segments,
                      unsigned int sample_rate, double frequency) {
  // The header needs the sample count before any sample is made. Each segment is rounded down on
  // its own, exactly as in the loop below; otherwise the sizes would not match the data. 0.25 s at
  // 44100 Hz are 11025 samples, or 22050 bytes.
  std::uint32_t count = 0;
  for (const ToneSegment& s : segments)
    count += static_cast<std::uint32_t>(s.seconds * sample_rate);
  std::string bytes;
  // Appends the low `n` bytes of `v`, lowest first: put(44100, 4) writes 44 AC 00 00.
  auto put = [&bytes](std::uint32_t v, int n) {
    for (int i = 0; i < n; i++)
      bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  bytes += "RIFF";
  // The 36 bytes are what follows this field before the samples: 4 for "WAVE", 8 + 16 for the fmt
  // chunk and 8 for the data chunk's header.
  put(36 + 2 * count, 4);
  bytes += "WAVEfmt ";
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(sample_rate, 4);
  // Bytes per second, then bytes per frame and bits per sample, as they follow from one 16-bit
  // channel.
  put(2 * sample_rate, 4);
  put(2, 2);
  put(16, 2);
  bytes += "data";
  put(2 * count, 4);
  const double pi = std::acos(-1.0);
  // Runs on across the segments, so the sine keeps its phase where the amplitude changes.
  std::uint32_t i = 0;
  for (const ToneSegment& s : segments) {
    const std::uint32_t end = i + static_cast<std::uint32_t>(s.seconds * sample_rate);
    for (; i < end; i++) {
      const double v = s.amplitude * std::sin(2.0 * pi * frequency * i / sample_rate);
      // Full scale is 32767 so that +1.0 fits; amplitudes above 1 would not. The two casts keep
      // the two's complement bits: -0.5 becomes -16384, stored as 0xC000.
      put(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 32767.0))), 2);
    }
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFileBytes(const std::string& path) {
  return readWholeFile(path);
}

std::vector<std::size_t> mp3FrameBounds(const std::string& bytes) {
  std::vector<std::size_t> bounds;
  std::size_t at = 0;
  // An ID3v2 header has 10 bytes, the last four holding the tag's size at 7 bits each: 00 00 02 01
  // means 2 * 128 + 1 = 257, so the frames start at 267. The flag 0x10 announces a footer of 10
  // more bytes.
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
  // The MPEG-1 rates. MPEG-2 halves them and MPEG-2.5 quarters them: 44100, 22050, 11025.
  static const int RATES[3] = {44100, 48000, 32000};
  while (at + 4 <= bytes.size()) {
    const unsigned char* h = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    const int version = (h[1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    // Demands the 11 sync bits, a known version, layer III and usable bit rate and sample rate
    // indexes, which also keeps the table lookups in range. The first header that fails, such as
    // that of a trailing tag, ends the scan.
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0 || version == 1 || ((h[1] >> 1) & 3) != 1 ||
        (h[2] >> 4) == 0 || (h[2] >> 4) == 15 || ((h[2] >> 2) & 3) == 3) {
      break;
    }
    const bool mpeg1 = version == 3;
    const int rate = RATES[(h[2] >> 2) & 3] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
    // Length in bytes, rounded down, plus the padding byte if its bit is set. MPEG-1 at 128 kbit/s
    // and 44100 Hz gives 144000 * 128 / 44100 = 417, or 418 with padding. The lower versions have
    // half as many samples per frame, hence 72000.
    const std::size_t length =
        (mpeg1 ? 144000 : 72000) * KBPS[mpeg1 ? 0 : 1][h[2] >> 4] / rate + ((h[2] >> 1) & 1);
    if (at + length > bytes.size())
      break;
    bounds.push_back(at);
    at += length;
  }
  // N frames give N + 1 offsets, so neighbouring entries always enclose one frame; with no frames
  // the result is empty.
  if (!bounds.empty())
    bounds.push_back(at);
  return bounds;
}

std::vector<BadAudioFile> badAudioFiles() {
  const std::string mp3 = readWholeFile(audioFixture("tone.mp3"));
  const std::vector<std::size_t> frames = mp3FrameBounds(mp3);
  // Two offsets mean one complete frame, which the cut inside the first frame below depends on.
  if (frames.size() < 2)
    throw std::runtime_error("tone.mp3 fixture missing or unreadable");
  // Equals the length of the ID3v2 tag, so the bytes before it are the bare tag.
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

// A status of -1 means that the child did not exit normally.
std::string describe(const AudioCapture& c) {
  return "exit " + std::to_string(c.exit_status) + ", " + std::to_string(c.seconds()) +
         " s captured, error '" + c.error + "', child stderr:\n" + c.child_stderr;
}

}  // namespace qwtest
