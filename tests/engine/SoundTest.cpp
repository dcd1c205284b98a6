// Tests of Sound: what a voice plays (captured from the audio output of a
// child process), the formats it decodes, MP3 among them, and how a bad file
// fails, alone and through the resource manager.

#include <gtest/gtest.h>

#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <qw/LogManager.h>
#include <qw/Music.h>
#include <qw/ResourceManager.h>
#include <qw/Sound.h>

#include "AudioCapture.h"
#include "SfmlTestSupport.h"
#include "TestSupport.h"

namespace {

using qwtest::describe;
using qwtest::HEARD_RMS;
using qwtest::ONSET_LEVEL;
using qwtest::SILENT_RMS;
using qwtest::sleepFor;

// Each case runs in its own child process, so a voice left by one case cannot sound in the other's
// recording. The 0.2 s tone is short enough that a single play and a loop differ well within the
// 0.9 s the child lives.
TEST(SoundTest, PlayIsHeardOnceOrLoopedByTheFlag) {
  struct Case {
    bool loop;
    bool heard_after_end;
  };
  const Case cases[] = {{false, false}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop ? "play(true)" : "play(false)");
    qwtest::ScopedWorkDir work(false);
    qwtest::writeToneWav("tone.wav", 0.2);
    const qwtest::AudioCapture capture = qwtest::captureAudio([&c] {
      qw::Sound sound;
      // The load result is checked inside the child, where test assertions would not reach the
      // parent. A non-zero return shows up there as a failed exit_status check.
      if (sound.loadSound("tone.wav") != 0)
        return 2;
      sound.play(c.loop);
      // The child has to stay alive, with the Sound in scope, while the voice plays. 0.9 s covers
      // the tone and the later window, which ends 0.6 s after the onset.
      sleepFor(0.9);
      return 0;
    });
    ASSERT_TRUE(capture.exited && capture.exit_status == 0 && capture.error.empty())
        << describe(capture);
    // Windows are measured from the first audible moment, not from the start of the recording,
    // because the delay before playing starts varies. A negative onset means nothing reached the
    // level.
    const double start = capture.onset(ONSET_LEVEL);
    ASSERT_GE(start, 0.0) << "nothing heard; " << describe(capture);
    ASSERT_GT(capture.seconds(), start + 0.6) << describe(capture);
    // The window stops 0.01 s short of the tone's 0.2 s, so the silence after a single play does
    // not lower the average.
    const double during = capture.rms(start, start + 0.19);
    // With the onset at 0.1 s this covers 0.4 s to 0.7 s. A single play ended at 0.3 s, while a
    // looping one is in its second and third passes.
    const double after = capture.rms(start + 0.3, start + 0.6);
    // The prefix keeps the two cases apart: recording the same key twice in one test would keep
    // only the last value.
    RecordProperty(std::string(c.loop ? "loop" : "once") + "_rms_during", std::to_string(during));
    RecordProperty(std::string(c.loop ? "loop" : "once") + "_rms_after", std::to_string(after));
    EXPECT_GT(during, HEARD_RMS);
    if (c.heard_after_end) {
      EXPECT_GT(after, HEARD_RMS);
    } else {
      EXPECT_LT(after, SILENT_RMS);
    }
  }
}

TEST(SoundTest, StopAndPauseSilenceALoopingVoiceAndAnUnplayedOneIsSilent) {
  enum Action { NOTHING, STOP, PAUSE };
  struct Case {
    const char* name;
    bool play;
    Action action;
  };
  const Case cases[] = {
      {"loaded, never played", false, NOTHING}, {"stop", true, STOP}, {"pause", true, PAUSE}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qwtest::ScopedWorkDir work(false);
    qwtest::writeToneWav("tone.wav", 0.2);
    const qwtest::AudioCapture capture = qwtest::captureAudio([&c] {
      qw::Sound sound;
      if (sound.loadSound("tone.wav") != 0)
        return 2;
      if (c.play)
        sound.play(true);
      // This is longer than the 0.2 s tone, so stop() or pause() lands in the second pass and the
      // silence that follows cannot be the tone simply running out.
      sleepFor(0.3);
      if (c.action == STOP)
        sound.stop();
      if (c.action == PAUSE)
        sound.pause();
      sleepFor(0.6);
      return 0;
    });
    ASSERT_TRUE(capture.exited && capture.exit_status == 0 && capture.error.empty())
        << describe(capture);
    // The child sleeps 0.9 s in total, so a much shorter recording would leave too little to judge
    // silence by.
    ASSERT_GT(capture.seconds(), 0.8) << describe(capture);
    const double start = capture.onset(ONSET_LEVEL);
    // With no play() there is no onset to measure from, so the whole recording must be quiet, and
    // the before and after windows are skipped.
    if (!c.play) {
      const double level = capture.rms(0.0, capture.seconds());
      RecordProperty(std::string(c.name) + ": rms", std::to_string(level));
      EXPECT_LT(start, 0.0);
      EXPECT_LT(level, SILENT_RMS);
      continue;
    }
    ASSERT_GE(start, 0.0) << describe(capture);
    // Heard for a while (the voice is stopped or paused 0.3 s after play()),
    // then silent for the rest: the 0.6 s the child still runs, less a
    // little for its start of playing late on a busy machine.
    const double end = capture.end(ONSET_LEVEL);
    const double before = capture.rms(start, end);
    // The 0.02 s gap keeps the last fading samples at the cut out of the silent window.
    const double after = capture.rms(end + 0.02, capture.seconds());
    RecordProperty(std::string(c.name) + ": rms before", std::to_string(before));
    RecordProperty(std::string(c.name) + ": rms after", std::to_string(after));
    EXPECT_GT(end - start, 0.1);
    EXPECT_GT(before, HEARD_RMS);
    EXPECT_GT(capture.seconds() - end, 0.3) << describe(capture);
    EXPECT_LT(after, SILENT_RMS);
  }
}

TEST(SoundTest, DecodesEachFormatWholeIncludingMp3) {
  qwtest::ScopedWorkDir work(false);
  qwtest::useSilentAudio();
  qwtest::writeToneWav("tone.wav", 0.3);
  const std::string mp3 = qwtest::readFileBytes(qwtest::audioFixture("tone.mp3"));
  const std::vector<std::size_t> frames = qwtest::mp3FrameBounds(mp3);
  ASSERT_GT(frames.size(), 8u);
  // Dropping every byte before the first frame leaves a file that opens directly with MPEG audio,
  // so it has to be recognised without a leading tag.
  work.writeFile("no-id3.mp3", mp3.substr(frames.front()));

  // 0.3 s at 44100 Hz, mono: the MP3 decoder drops the encoder's padding.
  struct Case {
    std::string file;
    unsigned long long samples;
  };
  const Case cases[] = {
      {"tone.wav", 13230},
      {qwtest::audioFixture("tone.ogg"), 13230},
      {qwtest::audioFixture("tone.flac"), 13230},
      {qwtest::audioFixture("tone.mp3"), 13230},
      {"no-id3.mp3", 13230},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    qw::Sound sound;
    ASSERT_EQ(sound.loadSound(c.file), 0);
    const sf::Sound voice = sound.getSound();
    ASSERT_NE(qwtest::bufferOf(voice), nullptr);
    // getSampleCount() counts samples over all channels, so 13230 equals 0.3 s × 44100 only
    // because the file is mono, which is checked below.
    EXPECT_EQ(qwtest::bufferOf(voice)->getSampleCount(), c.samples);
    EXPECT_EQ(qwtest::bufferOf(voice)->getSampleRate(), 44100u);
    EXPECT_EQ(qwtest::bufferOf(voice)->getChannelCount(), 1u);
  }
}

TEST(SoundTest, Mp3CutAfterSomeFramesLoadsTheFramesItHas) {
  qwtest::ScopedWorkDir work(false);
  qwtest::useSilentAudio();
  const std::string mp3 = qwtest::readFileBytes(qwtest::audioFixture("tone.mp3"));
  const std::vector<std::size_t> frames = qwtest::mp3FrameBounds(mp3);
  // The cut below reads frames[6] and frames[7]. Indexes start at zero, so frames[6] is where the
  // seventh frame begins.
  ASSERT_GT(frames.size(), 8u);
  // Six whole frames (the first is the encoder's header frame), then half of
  // the seventh.
  work.writeFile("cut.mp3", mp3.substr(0, frames[6] + (frames[7] - frames[6]) / 2));

  qw::Sound sound;
  ASSERT_EQ(sound.loadSound("cut.mp3"), 0);
  // The pointer is to the buffer, not to the voice returned here, so it is usable for as long as
  // sound keeps that buffer.
  const sf::SoundBuffer* p_buffer = qwtest::bufferOf(sound.getSound());
  ASSERT_NE(p_buffer, nullptr);
  // 1152 samples a frame: four to six frames' worth survive, not the whole.
  EXPECT_GE(p_buffer->getSampleCount(), 4u * 1152u);
  // The bounds are 4608 and 6912 samples, both well below the 13230 of the whole file, so a full
  // decode would fail here.
  EXPECT_LE(p_buffer->getSampleCount(), 6u * 1152u);
  const std::int16_t* p_samples = p_buffer->getSamples();
  int peak = 0;
  for (std::size_t i = 0; i < p_buffer->getSampleCount(); i++) {
    // Widening to int first matters for -32768, whose absolute value does not fit in 16 bits.
    peak = std::max(peak, std::abs(static_cast<int>(p_samples[i])));
  }
  EXPECT_GT(peak, 8000);  // the tone, not silence
}

// One Sound goes through every bad file in turn, so each failure must leave the good buffer in
// place for the next check.
TEST(SoundTest, BadFileFailsWithAWarningAndKeepsTheLoadedSound) {
  qwtest::ScopedWorkDir work(false);
  qwtest::useSilentAudio();
  ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
  // The log is read back while the manager is still running, so flushing is turned on before the
  // first load.
  qw::LogManager::getInstance().setFlush(true);
  qwtest::writeToneWav("good.wav", 0.1);
  qw::Sound sound;
  ASSERT_EQ(sound.loadSound("good.wav"), 0);

  for (const qwtest::BadAudioFile& f : qwtest::badAudioFiles()) {
    SCOPED_TRACE(f.name);
    if (f.create)
      work.writeFile(f.name, f.bytes);
    EXPECT_EQ(sound.loadSound(f.name), -1);
    // The name is part of the message, so the count of one covers this file alone and also rules
    // out a warning logged twice.
    EXPECT_EQ(qwtest::logCount("qw::Sound::loadSound() - Could not load sound file '" +
                               std::string(f.name) + "'."),
              1);
    ASSERT_NE(qwtest::bufferOf(sound.getSound()), nullptr);
    // 4410 samples are the 0.1 s of good.wav at 44100 Hz, which shows that the earlier sound is
    // still the one held.
    EXPECT_EQ(qwtest::bufferOf(sound.getSound())->getSampleCount(), 4410u);
  }
}

TEST(SoundTest, ResourceManagerLogsTheWarningThenItsErrorForABadFile) {
  qwtest::ScopedWorkDir work(false);
  qwtest::useSilentAudio();
  ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
  qw::LogManager::getInstance().setFlush(true);
  qw::ResourceManager& rm = qw::ResourceManager::getInstance();
  for (const qwtest::BadAudioFile& f : qwtest::badAudioFiles()) {
    SCOPED_TRACE(f.name);
    if (f.create)
      work.writeFile(f.name, f.bytes);
    const std::string label = std::string("label-") + f.name;
    ASSERT_EQ(rm.loadSound(f.name, label), -1);
    // The loading line, the line saying why, then the design's two lines.
    const std::vector<std::string> log = qwtest::logMessages();
    // The lines are indexed back from the end, since startup and earlier files have already
    // logged. With fewer than four, the unsigned subtraction would wrap round.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[log.size() - 4], "qw::ResourceManager::loadSound() - Loading sound with label '" +
                                       label + "' from file '" + f.name + "'.");
    const std::string why =
        "qw::Sound::loadSound() - Cannot decode '" + std::string(f.name) + "': ";
    // Only the beginning is compared, because the reason after the colon differs from file to
    // file.
    EXPECT_EQ(log[log.size() - 3].compare(0, why.size(), why), 0) << log[log.size() - 3];
    EXPECT_EQ(log[log.size() - 2],
              "qw::Sound::loadSound() - Could not load sound file '" + std::string(f.name) + "'.");
    EXPECT_EQ(log[log.size() - 1],
              "qw::ResourceManager::loadSound() - Unable to load Sound '" + label + "' from file.");
    // A failed load must not leave its label registered.
    EXPECT_EQ(rm.getSound(label), nullptr);
  }
}

// Without an audio device the library would report every failed audio call,
// and a music stream would do so from its thread without end: sounds and
// music then load (their files are checked) and play silently.
TEST(SoundTest, WithoutAnAudioDeviceLoadsCheckAndPlaysAreSilent) {
  qwtest::ScopedWorkDir work(false);
  qwtest::useNoAudioDevice(work.path());
  qwtest::writeToneWav("tone.wav", 0.2);
  ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
  qw::LogManager::getInstance().setFlush(true);
  qw::ResourceManager& rm = qw::ResourceManager::getInstance();

  // Capturing starts before the first audio call, so anything the library prints while trying to
  // open a device is included.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(qw::isAudioAvailable());
  EXPECT_EQ(rm.loadSound("tone.wav", "Tone"), 0);
  EXPECT_EQ(rm.loadMusic(qwtest::audioFixture("tone.mp3"), "Track"), 0);
  // Having no device must not hide a bad file: the missing and garbage files still return -1,
  // while the good ones return 0.
  EXPECT_EQ(rm.loadSound("missing.wav", "Missing"), -1);
  work.writeFile("garbage.mp3", "not audio at all");
  EXPECT_EQ(rm.loadMusic("garbage.mp3", "Garbage"), -1);
  rm.getSound("Tone")->play(false);
  rm.getMusic("Track")->play(true);
  // This gives a stream thread, had one been started, time to print its errors into the captured
  // output.
  sleepFor(0.2);
  // The track was started looping, so it could not have finished by itself; false means that
  // playing never began.
  EXPECT_FALSE(rm.getMusic("Track")->isPlaying());
  rm.getMusic("Track")->stop();
  const std::string library_output = testing::internal::GetCapturedStderr();

  // The audio library reports the two bad files, but no failed device or call.
  for (const char* failure : {"OpenAL call failed", "Failed to initialize", "audio device"})
    EXPECT_EQ(library_output.find(failure), std::string::npos) << library_output;
  // The notice appears once for the whole run, however many loads and plays follow it.
  EXPECT_EQ(
      qwtest::logCount("qw::Sound - No audio device could be opened. Sounds and music are silent."),
      1);
  EXPECT_TRUE(qwtest::logHas("qw::Sound::loadSound() - Could not load sound file 'missing.wav'."));
  EXPECT_TRUE(qwtest::logHas(
      "qw::Music::loadMusic() - Could not associate music buffer with file 'garbage.mp3'."));
}

}  // namespace
