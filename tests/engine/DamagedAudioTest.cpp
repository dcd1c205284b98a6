// Tests of the sound and music loaders on the damaged files of the fuzz seed
// corpus (tools/make_damaged_audio.py): each load fails with the line saying
// why, or keeps and plays what the file holds, without a crash and without
// allocating what the header promises.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <chrono>
#include <string>
#include <vector>

#include <qw/LogManager.h>
#include <qw/Music.h>
#include <qw/Sound.h>

#include "AudioCapture.h"
#include "SfmlTestSupport.h"
#include "TestSupport.h"

namespace {

// The file of the corpus, and the samples a sound keeps of it (0: the load
// fails).
struct Case {
  const char* name;
  std::size_t min_samples;
  std::size_t max_samples;
};

const Case CASES[] = {
    {"damaged-fm1-chunk.wav", 0, 0},
    {"damaged-rate-ffffffff.wav", 0, 0},
    {"damaged-rate-0.wav", 0, 0},
    {"damaged-channels-39.wav", 0, 0},
    {"damaged-channels-0.wav", 0, 0},
    {"damaged-bits-0.wav", 0, 0},
    {"damaged-flac-byte4-ff.flac", 0, 0},
    {"damaged-flac-samples-huge.flac", 0, 0},
    {"damaged-flac-channels.flac", 0, 0},
    {"damaged-mp3-cut-in-first-frame.mp3", 0, 0},
    // What the header promises is more than the file holds: its data plays.
    {"damaged-data-2gib.wav", 100, 100},
    {"damaged-stereo-block-align-2.wav", 100, 100},
    {"damaged-flac-frame-size.flac", 13230, 13230},
    // 13230 samples, and the encoder's padding the lost frame count no
    // longer trims.
    {"damaged-mp3-info-huge-frames.mp3", 13230, 13230 + 2 * 1152},
    // Four to six frames of 1152 samples.
    {"damaged-mp3-cut-after-6-frames.mp3", 4 * 1152, 6 * 1152},
};

std::string corpusFile(const std::string& name) {
  return qwtest::audioFixture("fuzz/audio/" + name);
}

// How many lines of the log start with `prefix`.
int logLinesStartingWith(const std::string& prefix) {
  int count = 0;
  for (const std::string& line : qwtest::logMessages())
    count += line.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
  return count;
}

// What loading every case may add to the process's peak memory, in MiB: the
// game must stay under 500 MB with any of these files.
const double MAX_GROWTH_MIB = 400.0;

// The most memory the process has held, in MiB.
double peakMiB() {
  struct rusage usage = {};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

class DamagedAudioTest : public testing::Test {
 protected:
  void SetUp() override {
    qwtest::useSilentAudio();
    ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
    qw::LogManager::getInstance().setFlush(true);
  }

  qwtest::ScopedWorkDir m_work{false};
};

TEST_F(DamagedAudioTest, SoundFailsSayingWhyOrKeepsWhatTheFileHolds) {
  const double peak_before = peakMiB();
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    const std::string file = corpusFile(c.name);
    ASSERT_FALSE(qwtest::readFileBytes(file).empty());
    qw::Sound sound;
    const int result = sound.loadSound(file);
    const bool said_why =
        logLinesStartingWith("qw::Sound::loadSound() - Cannot decode '" + file + "'") == 1;
    if (c.max_samples == 0) {
      EXPECT_EQ(result, -1);
      EXPECT_TRUE(said_why);
      EXPECT_EQ(
          qwtest::logCount("qw::Sound::loadSound() - Could not load sound file '" + file + "'."),
          1);
      continue;
    }
    ASSERT_EQ(result, 0);
    EXPECT_FALSE(said_why);
    const sf::SoundBuffer* p_buffer = qwtest::bufferOf(sound.getSound());
    ASSERT_NE(p_buffer, nullptr);
    EXPECT_GE(p_buffer->getSampleCount(), c.min_samples);
    EXPECT_LE(p_buffer->getSampleCount(), c.max_samples);
  }
  // The headers promise gigabytes; nothing near that was allocated (the
  // sanitizers' own bookkeeping included).
  EXPECT_LT(peakMiB() - peak_before, MAX_GROWTH_MIB);
}

TEST_F(DamagedAudioTest, MusicFailsSayingWhyOrPlaysWhatTheFileHoldsToItsEnd) {
  const double peak_before = peakMiB();
  for (const Case& c : CASES) {
    SCOPED_TRACE(c.name);
    const std::string file = corpusFile(c.name);
    qw::Music music;
    const int result = music.loadMusic(file);
    if (c.max_samples == 0) {
      EXPECT_EQ(result, -1);
      EXPECT_TRUE(logLinesStartingWith("qw::Music::loadMusic() - Cannot decode '" + file + "'") ==
                  1);
      EXPECT_EQ(
          qwtest::logCount("qw::Music::loadMusic() - Could not associate music buffer with file '" +
                           file + "'."),
          1);
      continue;
    }
    ASSERT_EQ(result, 0);
    // The audio module's music plays it, as long as what the file holds.
    ASSERT_NE(music.getMusic(), nullptr);
    const sf::Music& m = *music.getMusic();
    const double samples =
        static_cast<double>(m.getDuration().asSeconds()) * m.getSampleRate() * m.getChannelCount();
    EXPECT_GE(samples, static_cast<double>(c.min_samples) * 0.99);
    EXPECT_LE(samples, static_cast<double>(c.max_samples) * 1.01);
    music.play(false);
    // Played once, the stream ends by itself: under a second of audio.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (music.isPlaying() && std::chrono::steady_clock::now() < deadline)
      qwtest::sleepFor(0.01);
    EXPECT_FALSE(music.isPlaying());
    EXPECT_EQ(logLinesStartingWith("qw::Music - Stopping the music of '" + file + "'"), 0);
  }
  EXPECT_LT(peakMiB() - peak_before, MAX_GROWTH_MIB);
}

// The MP3 decoder below the loaders keeps its own notes on damaged frames
// ("Note: Illegal Audio-MPEG-Header ...", "Warning: Xing stream size ...") off
// the standard error stream, for the files that load and those that fail.
TEST_F(DamagedAudioTest, DamagedMp3sLeaveTheStandardErrorStreamAlone) {
  for (const Case& c : CASES) {
    const std::string name = c.name;
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".mp3") != 0)
      continue;
    SCOPED_TRACE(name);
    const std::string file = corpusFile(name);
    testing::internal::CaptureStderr();
    qw::Sound sound;
    const int sound_result = sound.loadSound(file);
    qw::Music music;
    const int music_result = music.loadMusic(file);
    if (music_result == 0) {
      music.play(false);
      qwtest::waitUntil([&music] { return !music.isPlaying(); }, 20.0);
    }
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(sound_result, c.max_samples == 0 ? -1 : 0);
    EXPECT_EQ(music_result, sound_result);
    EXPECT_EQ(written, "");
  }
}

}  // namespace
