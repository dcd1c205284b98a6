// Tests of Music: looping and playing once (captured from the audio output of
// a child process) for WAV and MP3, the sf::Music of getMusic() with its
// length, loop points, offsets and pause, the game's track, cut and bad
// files, and a program that ends with sound and music still held by the
// resource manager.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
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

bool capturedCleanly(const qwtest::AudioCapture& c) {
  return c.exited && c.exit_status == 0 && c.error.empty();
}

// Waits until the stream has begun to play (or has already come to its end),
// so that the time a child plays is counted from the first sound, however
// late a busy machine lets it start.
void waitUntilPlaying(qw::Music& music) {
  qwtest::waitUntil(
      [&music] { return qwtest::playingOffset(*music.getMusic()) > 0.0 || !music.isPlaying(); });
}

// The committed 0.3 s MP3 tone cut after six whole frames (the first is the
// encoder's header frame): about 0.13 s of it remains.
std::string cutMp3() {
  const std::string mp3 = qwtest::readFileBytes(qwtest::audioFixture("tone.mp3"));
  const std::vector<std::size_t> frames = qwtest::mp3FrameBounds(mp3);
  if (frames.size() < 8)
    return "";
  return mp3.substr(0, frames[6] + (frames[7] - frames[6]) / 2);
}

TEST(MusicTest, PlayLoopsWavAndMp3OnlyWhenAsked) {
  enum Play { NOT_PLAYED, ONCE, LOOPED };
  struct Case {
    const char* name;
    std::string file;
    Play play;
  };
  const Case cases[] = {
      {"wav looped", "tone.wav", LOOPED},
      {"wav once", "tone.wav", ONCE},
      {"mp3 looped", qwtest::audioFixture("tone.mp3"), LOOPED},
      {"mp3 once", qwtest::audioFixture("tone.mp3"), ONCE},
      {"mp3 loaded, never played", qwtest::audioFixture("tone.mp3"), NOT_PLAYED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qwtest::ScopedWorkDir work(false);
    qwtest::writeToneWav("tone.wav", 0.3);
    const qwtest::AudioCapture capture = qwtest::captureAudio([&c] {
      qw::Music music;
      if (music.loadMusic(c.file) != 0)
        return 2;
      if (c.play != NOT_PLAYED) {
        music.play(c.play == LOOPED);
        waitUntilPlaying(music);
      }
      sleepFor(1.2);
      music.stop();
      return 0;
    });
    ASSERT_TRUE(capturedCleanly(capture)) << describe(capture);
    ASSERT_GT(capture.seconds(), 1.0) << describe(capture);
    const double start = capture.onset(ONSET_LEVEL);
    if (c.play == NOT_PLAYED) {
      const double level = capture.rms(0.0, capture.seconds());
      RecordProperty(std::string(c.name) + ": rms", std::to_string(level));
      EXPECT_LT(start, 0.0);
      EXPECT_LT(level, SILENT_RMS);
      continue;
    }
    ASSERT_GE(start, 0.0) << "nothing heard; " << describe(capture);
    ASSERT_GT(capture.seconds(), start + 0.9) << describe(capture);
    const double during = capture.rms(start, start + 0.25);
    EXPECT_GT(during, HEARD_RMS);
    // Past the end of the 0.3 s file: the second and third pass, or silence.
    const double after = capture.rms(start + 0.4, start + 0.9);
    RecordProperty(std::string(c.name) + ": rms during", std::to_string(during));
    RecordProperty(std::string(c.name) + ": rms after", std::to_string(after));
    if (c.play == LOOPED) {
      EXPECT_GT(after, HEARD_RMS);
    } else {
      EXPECT_LT(after, SILENT_RMS);
    }
  }
}

// A 16-bit PCM WAV file of `channels` channels of silence.
void writeSilentWav(const std::string& path, unsigned int channels, unsigned int rate,
                    std::uint32_t frames) {
  std::string bytes;
  auto put = [&bytes](std::uint32_t v, int n) {
    for (int i = 0; i < n; i++)
      bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  const std::uint32_t data = frames * 2 * channels;
  bytes += "RIFF";
  put(36 + data, 4);
  bytes += "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(channels, 2);
  put(rate, 4);
  put(rate * 2 * channels, 4);
  put(2 * channels, 2);
  put(16, 2);
  bytes += "data";
  put(data, 4);
  bytes.append(data, '\0');
  std::ofstream(path, std::ios::binary) << bytes;
}

// What the audio module's music says of each format: the length of the
// samples the file decodes to (the committed tones last 0.3 s), its channels
// and rate.
TEST(MusicTest, GetMusicGivesTheDecodedLengthOfEachFormat) {
  struct Case {
    const char* name;
    std::string file;
    double seconds;
    unsigned int channels;
    unsigned int rate;
  };
  qwtest::ScopedWorkDir work(false);
  qwtest::useSilentAudio();
  qwtest::writeToneWav("tone.wav", 0.3);
  writeSilentWav("six.wav", 6, 22050, 11025);
  writeSilentWav("eight.wav", 8, 48000, 4800);
  const Case cases[] = {
      {"wav", "tone.wav", 0.3, 1, 44100},
      {"stereo wav", qwtest::audioFixture("fuzz/audio/good-stereo.wav"), 1000.0 / 22050, 2, 22050},
      {"5.1 wav", "six.wav", 0.5, 6, 22050},
      {"7.1 wav", "eight.wav", 0.1, 8, 48000},
      {"flac", qwtest::audioFixture("tone.flac"), 0.3, 1, 44100},
      {"ogg vorbis", qwtest::audioFixture("tone.ogg"), 0.3, 1, 44100},
      {"opus", qwtest::audioFixture("tone.opus"), 0.3, 1, 48000},
      {"mp3", qwtest::audioFixture("tone.mp3"), 0.3, 1, 44100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qw::Music music;
    ASSERT_EQ(music.loadMusic(c.file), 0);
    sf::Music* p_music = music.getMusic();
    ASSERT_NE(p_music, nullptr);
    EXPECT_NEAR(p_music->getDuration().asSeconds(), c.seconds, c.seconds * 0.01);
    EXPECT_NEAR(music.getDuration(), c.seconds, c.seconds * 0.01);
    EXPECT_EQ(p_music->getChannelCount(), c.channels);
    EXPECT_EQ(p_music->getSampleRate(), c.rate);
  }
}

// Loop points and a playing offset set on the sf::Music choose which of the
// file's samples are heard: a loop held inside the tone of a file that falls
// silent after it, and a jump from the start of a file to its last tone.
TEST(MusicTest, LoopPointsAndPlayingOffsetChooseWhatIsHeard) {
  enum Action { LOOP_INSIDE_THE_TONE, JUMP_TO_THE_LAST_TONE };
  struct Case {
    const char* name;
    std::vector<qwtest::ToneSegment> segments;
    Action action;
  };
  const Case cases[] = {
      {"loop points", {{1.0, 0.5}, {1.5, 0.0}}, LOOP_INSIDE_THE_TONE},
      {"playing offset", {{0.2, 0.5}, {4.8, 0.0}, {1.0, 0.5}}, JUMP_TO_THE_LAST_TONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qwtest::ScopedWorkDir work(false);
    qwtest::writeSegmentsWav("parts.wav", c.segments);
    const qwtest::AudioCapture capture = qwtest::captureAudio([&c] {
      qw::Music music;
      if (music.loadMusic("parts.wav") != 0 || music.getMusic() == nullptr)
        return 2;
      sf::Music& m = *music.getMusic();
      if (c.action == LOOP_INSIDE_THE_TONE) {
        m.setLoopPoints(sf::Music::TimeSpan{sf::seconds(0.3f), sf::seconds(0.5f)});
        music.play(true);
        waitUntilPlaying(music);
        sleepFor(2.3);
        music.stop();
        return 0;
      }
      music.play(false);
      // Past the first tone, then on to the last one.
      qwtest::waitUntil([&music] {
        return qwtest::playingOffset(*music.getMusic()) > 0.3 || !music.isPlaying();
      });
      m.setPlayingOffset(sf::seconds(5.0f));
      qwtest::waitUntil([&music] { return !music.isPlaying(); });
      return 0;
    });
    ASSERT_TRUE(capturedCleanly(capture)) << describe(capture);
    const double start = capture.onset(ONSET_LEVEL);
    ASSERT_GE(start, 0.0) << "nothing heard; " << describe(capture);
    if (c.action == LOOP_INSIDE_THE_TONE) {
      // Without the loop points the file falls silent at start + 1.0 s.
      ASSERT_GT(capture.seconds(), start + 2.0) << describe(capture);
      for (double t = start; t < start + 2.0; t += 0.25) {
        const double level = capture.rms(t, t + 0.25);
        EXPECT_GT(level, HEARD_RMS) << "at " << t - start << " s";
      }
      continue;
    }
    // Without the jump the last tone would start only at start + 5 s.
    const double end = capture.end(ONSET_LEVEL);
    RecordProperty("jump: heard until", std::to_string(end - start));
    EXPECT_LT(end, start + 4.0) << describe(capture);
    EXPECT_GT(end, start + 0.9) << describe(capture);
    EXPECT_GT(capture.rms(end - 0.7, end - 0.1), HEARD_RMS);
  }
}

// Paused, the music keeps its place: its offset stands still, and played
// again it goes on from there.
TEST(MusicTest, PauseKeepsThePlayingOffset) {
  qwtest::ScopedWorkDir work(false);
  qwtest::useSilentAudio();
  qwtest::writeToneWav("tone.wav", 3.0);
  qw::Music music;
  ASSERT_EQ(music.loadMusic("tone.wav"), 0);
  sf::Music& m = *music.getMusic();
  music.play(false);
  ASSERT_TRUE(qwtest::waitUntil([&m] { return qwtest::playingOffset(m) > 0.2; }));
  music.pause();
  const double paused_at = qwtest::playingOffset(m);
  sleepFor(0.3);
  EXPECT_NEAR(qwtest::playingOffset(m), paused_at, 0.001);
  music.play(false);
  EXPECT_TRUE(
      qwtest::waitUntil([&m, paused_at] { return qwtest::playingOffset(m) > paused_at + 0.1; }));
  EXPECT_GT(qwtest::playingOffset(m), paused_at);
  music.stop();
}

TEST(MusicTest, Mp3CutAfterSomeFramesPlaysOnlyWhatItHas) {
  qwtest::ScopedWorkDir work(false);
  const std::string cut = cutMp3();
  ASSERT_FALSE(cut.empty());
  work.writeFile("cut.mp3", cut);
  const qwtest::AudioCapture capture = qwtest::captureAudio([] {
    qw::Music music;
    if (music.loadMusic("cut.mp3") != 0)
      return 2;
    music.play(false);
    waitUntilPlaying(music);
    sleepFor(0.7);
    return 0;
  });
  ASSERT_TRUE(capturedCleanly(capture)) << describe(capture);
  const double start = capture.onset(ONSET_LEVEL);
  ASSERT_GE(start, 0.0) << "nothing heard; " << describe(capture);
  ASSERT_GT(capture.seconds(), start + 0.4) << describe(capture);
  const double during = capture.rms(start, start + 0.08);
  const double after = capture.rms(start + 0.15, start + 0.4);
  RecordProperty("rms during", std::to_string(during));
  RecordProperty("rms after", std::to_string(after));
  EXPECT_GT(during, HEARD_RMS);
  // The whole file would still sound until start + 0.27 s.
  EXPECT_LT(after, SILENT_RMS);
}

TEST(MusicTest, GameTrackOpensAndPlays) {
  const std::string track = qwtest::dataPath() + "/musics/DivaviRizovo.mp3";
  if (qwtest::readFileBytes(track).empty())
    GTEST_SKIP() << track << " not present";
  qwtest::ScopedWorkDir work(false);
  const qwtest::AudioCapture capture = qwtest::captureAudio([&track] {
    qw::Music music;
    if (music.loadMusic(track) != 0)
      return 2;
    if (music.getDuration() < 10.0)
      return 3;
    music.play(true);
    waitUntilPlaying(music);
    sleepFor(1.0);
    return music.isPlaying() ? 0 : 4;
  });
  ASSERT_TRUE(capturedCleanly(capture)) << describe(capture);
  const double start = capture.onset(0.01f);
  ASSERT_GE(start, 0.0) << "nothing heard; " << describe(capture);
  const double level = capture.rms(start, start + 0.5);
  RecordProperty("rms_game_track", std::to_string(level));
  EXPECT_GT(level, 0.01);
}

TEST(MusicTest, IsPlayingFollowsPlayPauseStopAndTheEndOfTheFile) {
  qwtest::ScopedWorkDir work(false);
  qwtest::useSilentAudio();
  qwtest::writeToneWav("tone.wav", 0.3);
  qw::Music music;
  ASSERT_EQ(music.loadMusic("tone.wav"), 0);
  EXPECT_FALSE(music.isPlaying());
  music.play(false);
  EXPECT_TRUE(music.isPlaying());
  EXPECT_FALSE(qwtest::isLooping(*music.getMusic()));
  music.pause();
  EXPECT_FALSE(music.isPlaying());
  EXPECT_TRUE(qwtest::isPaused(music.getMusic()->getStatus()));
  music.play(true);
  EXPECT_TRUE(qwtest::isLooping(*music.getMusic()));
  music.stop();
  EXPECT_FALSE(music.isPlaying());

  // Played once, the 0.3 s file comes to its end; looped, it goes back to
  // its start and plays on.
  music.play(false);
  EXPECT_TRUE(qwtest::waitUntil([&music] { return !music.isPlaying(); }));
  music.play(true);
  EXPECT_TRUE(qwtest::waitUntil(qwtest::loopedOnce(*music.getMusic())));
  EXPECT_TRUE(music.isPlaying());
  music.stop();
}

TEST(MusicTest, BadFileFailsWithAWarning) {
  qwtest::ScopedWorkDir work(false);
  qwtest::useSilentAudio();
  ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
  qw::LogManager::getInstance().setFlush(true);
  for (const qwtest::BadAudioFile& f : qwtest::badAudioFiles()) {
    SCOPED_TRACE(f.name);
    if (f.create)
      work.writeFile(f.name, f.bytes);
    qw::Music music;
    EXPECT_EQ(music.loadMusic(f.name), -1);
    EXPECT_FALSE(music.isPlaying());
    EXPECT_EQ(qwtest::logCount("qw::Music::loadMusic() - Could not associate music buffer with "
                               "file '" +
                               f.name + "'."),
              1);
  }
}

TEST(MusicTest, ResourceManagerLogsTheWarningThenItsErrorForABadFile) {
  qwtest::ScopedWorkDir work(false);
  qwtest::useSilentAudio();
  ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
  qw::LogManager::getInstance().setFlush(true);
  qw::ResourceManager& rm = qw::ResourceManager::getInstance();
  for (const qwtest::BadAudioFile& f : qwtest::badAudioFiles()) {
    SCOPED_TRACE(f.name);
    if (f.create)
      work.writeFile(f.name, f.bytes);
    const std::string label = "label-" + f.name;
    ASSERT_EQ(rm.loadMusic(f.name, label), -1);
    // The loading line, the line saying why, then the design's two lines.
    const std::vector<std::string> log = qwtest::logMessages();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[log.size() - 4], "qw::ResourceManager::loadMusic() - Loading music with label '" +
                                       label + "' from file '" + f.name + "'.");
    const std::string why =
        "qw::Music::loadMusic() - Cannot decode '" + std::string(f.name) + "': ";
    EXPECT_EQ(log[log.size() - 3].compare(0, why.size(), why), 0) << log[log.size() - 3];
    EXPECT_EQ(
        log[log.size() - 2],
        "qw::Music::loadMusic() - Could not associate music buffer with file '" + f.name + "'.");
    EXPECT_EQ(log[log.size() - 1],
              "qw::ResourceManager::loadMusic() - Unable to load Music '" + label + "' from file.");
    EXPECT_EQ(rm.getMusic(label), nullptr);
  }
}

// How many lines of the log start with `prefix`.
int stoppingLines(const std::string& prefix) {
  int count = 0;
  for (const std::string& line : qwtest::logMessages())
    count += line.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
  return count;
}

// A stream whose file stops yielding samples stops for good with one line,
// instead of asking the decoder again and again: the file cut to its header
// before the first pass, or while a looping pass plays.
TEST(MusicTest, StreamWhoseFileFailsStopsAndSaysSoOnce) {
  struct Case {
    const char* name;
    bool cut_while_playing;
  };
  const Case cases[] = {{"cut before playing", false}, {"cut while looping", true}};
  qwtest::ScopedWorkDir work(false);
  qwtest::useSilentAudio();
  ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
  qw::LogManager::getInstance().setFlush(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = std::string(c.cut_while_playing ? "looping" : "before") + ".wav";
    qwtest::writeToneWav(file, 2.0);
    qw::Music music;
    ASSERT_EQ(music.loadMusic(file), 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    if (c.cut_while_playing) {
      music.play(true);
      while (!music.isPlaying() && std::chrono::steady_clock::now() < deadline)
        sleepFor(0.01);
      ASSERT_TRUE(music.isPlaying());
    }
    // The 44-byte header stays; the samples go.
    ASSERT_EQ(truncate(file.c_str(), 44), 0);
    if (!c.cut_while_playing)
      music.play(true);
    // Where the samples end depends on how far the stream had read.
    const std::string line = "qw::Music - Stopping the music of '" + file + "': the file ";
    while ((music.isPlaying() || stoppingLines(line) == 0) &&
           std::chrono::steady_clock::now() < deadline) {
      sleepFor(0.01);
    }
    EXPECT_FALSE(music.isPlaying());
    EXPECT_EQ(stoppingLines(line), 1);
    if (!c.cut_while_playing) {
      EXPECT_TRUE(qwtest::logHas(line + "yields no samples."));
    }
    // Played again, it stays stopped and says nothing more.
    music.play(true);
    EXPECT_EQ(stoppingLines(line), 1);
    EXPECT_FALSE(music.isPlaying());
  }
}

// The resource manager keeps sounds and music until its own destruction at
// exit, after the end of main, while the music may still be streaming.
TEST(MusicTest, ProgramEndsWithStatusZeroWithAudioHeldByTheResourceManager) {
  const std::string track = qwtest::dataPath() + "/musics/DivaviRizovo.mp3";
  const bool have_track = !qwtest::readFileBytes(track).empty();
  struct Case {
    const char* name;
    bool shut_down;
  };
  const Case cases[] = {{"managers shut down first", true}, {"nothing shut down", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qwtest::ScopedWorkDir work(false);
    qwtest::writeToneWav("effect.wav", 0.2);
    const qwtest::AudioCapture capture = qwtest::captureAudio([&] {
      qw::LogManager& log = qw::LogManager::getInstance();
      qw::ResourceManager& rm = qw::ResourceManager::getInstance();
      if (log.startUp() != 0 || rm.startUp() != 0)
        return 2;
      if (rm.loadSound("effect.wav", "Effect") != 0 ||
          rm.loadMusic(qwtest::audioFixture("tone.mp3"), "Tone") != 0 ||
          (have_track && rm.loadMusic(track, "Track") != 0)) {
        return 3;
      }
      rm.getSound("Effect")->play(false);
      rm.getMusic("Tone")->play(true);
      if (have_track)
        rm.getMusic("Track")->play(true);
      sleepFor(0.5);
      if (c.shut_down) {
        rm.shutDown();
        log.shutDown();
      }
      return 0;
    });
    EXPECT_TRUE(capture.exited) << describe(capture);
    EXPECT_EQ(capture.exit_status, 0) << describe(capture);
    EXPECT_EQ(capture.child_stderr.find("Sanitizer"), std::string::npos) << capture.child_stderr;
    EXPECT_EQ(capture.child_stderr.find("runtime error"), std::string::npos)
        << capture.child_stderr;
    // An audio device still open when the audio library is torn down means
    // voices and streams outlived the program; their threads then race with
    // the teardown, which aborts the process in a few runs out of a hundred.
    EXPECT_EQ(capture.child_stderr.find("device not closed"), std::string::npos)
        << capture.child_stderr;
    // The device closed at exit and completed its file: what played is in it.
    ASSERT_TRUE(capture.error.empty()) << describe(capture);
    const double start = capture.onset(ONSET_LEVEL);
    ASSERT_GE(start, 0.0) << describe(capture);
    EXPECT_GT(capture.rms(start, start + 0.3), HEARD_RMS);
  }
}

}  // namespace
