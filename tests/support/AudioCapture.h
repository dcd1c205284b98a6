#pragma once

// Capture of what the audio module plays, in a child process. With SFML 2 the
// child's OpenAL output goes to a WAV file (OpenAL Soft's "wave" backend,
// which writes in real time and completes the file when the device closes, at
// the end of the child); with SFML 3 the child plays into a private PulseAudio
// server whose null sink the parent records in real time.

#include <SFML/Config.hpp>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace qwtest {

struct AudioCapture {
  // How the child ended: exited normally with exit_status, or by a signal.
  bool exited = false;
  int exit_status = -1;
  // Everything the child wrote to standard error (audio library messages,
  // sanitizer reports).
  std::string child_stderr;
  // Why no capture could be read; empty when `samples` holds the output.
  std::string error;

  unsigned int sample_rate = 0;
  unsigned int channel_count = 0;
  // The output mixed down to one channel, -1 .. 1.
  std::vector<float> samples;

  double seconds() const;
  // Root mean square of the samples in [from_s, to_s), clipped to the
  // capture; 0 for an empty range.
  double rms(double from_s, double to_s) const;
  // Time of the first sample whose magnitude exceeds `threshold`, -1 if none.
  double onset(float threshold) const;
  // Time just after the last sample whose magnitude exceeds `threshold`, -1
  // if none.
  double end(float threshold) const;
};

// Forks a child that plays into the capture, runs `body` and ends with
// std::exit(body's result), so that static objects are destroyed and the
// device is closed as at the end of a program. The parent waits (killing the
// child after `timeout_s`) and reads what was played. The calling process
// must not have used audio before: the child inherits no audio device, and
// the configuration is read at first use.
AudioCapture captureAudio(const std::function<int()>& body, double timeout_s = 30.0);

// Gives this process (and the programs it starts) a silent audio device that
// keeps time: for SFML 2 OpenAL's "null" device (unless ALSOFT_DRIVERS is set
// already); for SFML 3 a private PulseAudio server with a null sink, which
// lives as long as the process. Call before any audio use; keeps tests that
// play without capturing free of a sound card and of its error messages.
void useSilentAudio();

// Leaves this process without any audio device it could open, through
// configuration files written into `dir`. Call before any audio use.
void useNoAudioDevice(const std::string& dir);

#if SFML_VERSION_MAJOR >= 3
// A private PulseAudio server with one null sink, for as long as it lives.
class PulseServer {
 public:
  PulseServer();  // throws std::runtime_error when it cannot start
  ~PulseServer();
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  // For PULSE_SERVER.
  const std::string& address() const { return m_address; }

 private:
  std::string m_dir;
  std::string m_address;
  int m_pid = -1;
};
#endif

// Path of a committed audio fixture in tests/data.
std::string audioFixture(const std::string& name);

// Writes a 16-bit mono PCM WAV file: `seconds` of a sine of `frequency` Hz at
// `amplitude` (0 .. 1 of full scale).
void writeToneWav(const std::string& path, double seconds, unsigned int sample_rate = 44100,
                  double frequency = 440.0, double amplitude = 0.5);
// The same with parts of their own amplitude one after the other (0: silence).
struct ToneSegment {
  double seconds;
  double amplitude;
};
void writeSegmentsWav(const std::string& path, const std::vector<ToneSegment>& segments,
                      unsigned int sample_rate = 44100, double frequency = 440.0);

// Files no sound or music loader may accept, relative to the working
// directory: missing, empty, text under audio names, a bare ID3v2 tag and an
// MP3 cut inside its first frame (both cut from the committed tone.mp3).
struct BadAudioFile {
  std::string name;
  std::string bytes;
  bool create;  // false: the file must not exist
};
std::vector<BadAudioFile> badAudioFiles();

// The whole contents of a file ("" when it cannot be read).
std::string readFileBytes(const std::string& path);

// Byte offsets of the frames of an MP3 file of MPEG layer III frames (after
// its ID3v2 tag, if any): the start of every complete frame, then the end of
// the last one.
std::vector<std::size_t> mp3FrameBounds(const std::string& bytes);

// A sine at half of full scale, played through the centre of a stereo mix,
// measures about 0.2 in a capture; silence (dithered) about 1e-5.
const double HEARD_RMS = 0.1;
const double SILENT_RMS = 0.002;
const float ONSET_LEVEL = 0.05f;

void sleepFor(double seconds);
// How a capture ended, for failure messages.
std::string describe(const AudioCapture& c);

}  // namespace qwtest
