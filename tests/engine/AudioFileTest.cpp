// Tests of AudioFile, the decoder below the sound and music loaders: what it
// reads of good files, from a file and from memory alike, the header checks,
// and the cap on what a whole decoding keeps.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>
#include <vector>

#include "AudioCapture.h"
#include "AudioFile.h"
#include "TestSupport.h"

namespace {

// Each file is decoded twice, by path and from its bytes in memory, and both passes must meet the
// same table row before their samples are compared.
TEST(AudioFileTest, DecodesEachFormatFromAFileAndFromMemoryAlike) {
  struct Case {
    std::string file;
    unsigned int channels;
    unsigned int rate;
    // Samples of all channels together, so the stereo file's 2000 are 1000 frames; a mono row is
    // rate times length, as 44100 x 45 = 1984500 for the music.
    std::size_t samples;
  };
  const std::string game = qwtest::dataPath();
  const Case cases[] = {
      {qwtest::audioFixture("tone.flac"), 1, 44100, 13230},
      {qwtest::audioFixture("tone.ogg"), 1, 44100, 13230},
      {qwtest::audioFixture("tone.mp3"), 1, 44100, 13230},
      {qwtest::audioFixture("fuzz/audio/good-stereo.wav"), 2, 22050, 2000},
      {game + "/sounds/click_pin.wav", 1, 22050, 1102},
      // The game's music: 45 s.
      {game + "/musics/DivaviRizovo.mp3", 1, 44100, 1984500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = qwtest::readFileBytes(c.file);
    ASSERT_FALSE(bytes.empty());
    // Slot 0 holds the decoding by path, slot 1 the one from memory.
    std::vector<qw::DecodedAudio> decoded(2);
    for (int from_memory = 0; from_memory < 2; from_memory++) {
      // A new AudioFile for each pass, so the second decoding cannot lean on state left by the
      // first.
      qw::AudioFile file;
      ASSERT_TRUE(from_memory ? file.openMemory(bytes.data(), bytes.size()) : file.open(c.file))
          << file.getError();
      EXPECT_EQ(file.getChannelCount(), c.channels);
      EXPECT_EQ(file.getSampleRate(), c.rate);
      // Probing comes before the decoding on purpose: the full sample count expected below shows
      // that probe() uses up none of the audio.
      ASSERT_TRUE(file.probe()) << file.getError();
      std::string error;
      ASSERT_TRUE(qw::decodeAll(file, qw::MAX_SOUND_SAMPLES, decoded[from_memory], error)) << error;
      EXPECT_EQ(decoded[from_memory].samples.size(), c.samples);
    }
    // Equal counts alone would let differing contents through, so the samples themselves are
    // compared.
    EXPECT_EQ(decoded[0].samples, decoded[1].samples);
  }
}

TEST(AudioFileTest, RefusesHeadersItCannotPlayOrTheFileCannotHold) {
  qwtest::ScopedWorkDir work(false);
  // A PCM WAV header of 16-bit samples: channels, rate and data size given.
  auto wav = [](unsigned channels, unsigned rate, unsigned data_bytes, unsigned pcm_bytes) {
    // RIFF numbers are little-endian: 22050 is 0x5622 and becomes the bytes 22 56 00 00.
    auto u32 = [](unsigned v) {
      return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                         char((v >> 24) & 0xFF)};
    };
    auto u16 = [](unsigned v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; };
    // After the PCM tag, channels and rate come the derived fields, bytes per second and bytes per
    // frame. For 8 channels at 384000 Hz they are 6144000 and 16.
    const std::string fmt =
        u16(1) + u16(channels) + u32(rate) + u32(rate * channels * 2) + u16(channels * 2) + u16(16);
    const std::string body =
        "WAVEfmt " + u32(16) + fmt + "data" + u32(data_bytes) + std::string(pcm_bytes, '\x10');
    // The RIFF size counts what follows it, from "WAVE" on: 36 bytes of headers plus the data, so
    // 436 for 400 bytes of samples.
    return "RIFF" + u32(static_cast<unsigned>(body.size())) + body;
  };
  struct Case {
    const char* name;
    std::string bytes;
    // An empty string means the file must be refused with some message, whose wording is left
    // open.
    const char* error;  // nullptr: it opens
  };
  // The 7.1 row sits on both upper limits at once, 8 channels and 384000 Hz, so it pins them as
  // inclusive.
  const Case cases[] = {
      {"mono", wav(1, 22050, 400, 400), nullptr},
      {"7.1 at 384 kHz", wav(8, 384000, 1600, 1600), nullptr},
      {"3 channels", wav(3, 22050, 600, 600), "3 channels (1, 2, 4, 6, 7 or 8 can be played)"},
      {"9 channels", wav(9, 22050, 1800, 1800), "9 channels (1, 2, 4, 6, 7 or 8 can be played)"},
      {"500 kHz", wav(1, 500000, 400, 400),
       "a sample rate of 500000 Hz (1 to 384000 Hz can be played)"},
      {"not audio", "plain text, long enough to look at: 0123456789", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The plain text gets the .wav ending too, so its refusal has to come from the contents.
    const std::string path = work.writeFile(std::string(c.name) + ".wav", c.bytes);
    qw::AudioFile file;
    const bool opened = file.open(path);
    if (c.error == nullptr) {
      EXPECT_TRUE(opened) << file.getError();
      EXPECT_TRUE(file.getError().empty());
      continue;
    }
    EXPECT_FALSE(opened);
    // A refused header must leave the object closed, not half open.
    EXPECT_FALSE(file.isOpen());
    if (*c.error != '\0') {
      EXPECT_EQ(file.getError(), c.error);
    } else {
      EXPECT_FALSE(file.getError().empty());
    }
  }
  qw::AudioFile missing;
  EXPECT_FALSE(missing.open("missing.wav"));
  EXPECT_EQ(missing.getError(), "No such file or directory");
}

// The frames an uncompressed file's header promises must fit in its bytes,
// every channel counted.
TEST(AudioFileTest, UncompressedFramesMustFitTheFileForEveryChannel) {
  struct Case {
    const char* name;
    int format;
    int channels;
    std::int64_t frames;
    std::int64_t bytes;
    bool fits;
  };
  const int wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  const int aiff24 = SF_FORMAT_AIFF | SF_FORMAT_PCM_24;
  // The limit is frames x channels x bytes per sample. A 7.1 frame of 24 bits takes 24 bytes, so
  // 166 frames need 3984 of the 4000 bytes and 167 need 4008.
  const Case cases[] = {
      {"mono, as many as the bytes hold", wav16, 1, 2000, 4000, true},
      {"mono, one more", wav16, 1, 2001, 4000, false},
      {"stereo, as many as the bytes hold", wav16, 2, 1000, 4000, true},
      {"stereo, one more", wav16, 2, 1001, 4000, false},
      {"stereo, as many as mono would hold", wav16, 2, 2000, 4000, false},
      {"7.1 of 24 bits, as many as the bytes hold", aiff24, 8, 166, 4000, true},
      {"7.1 of 24 bits, one more", aiff24, 8, 167, 4000, false},
      {"8-bit stereo", SF_FORMAT_AU | SF_FORMAT_PCM_S8, 2, 2001, 4000, false},
      {"flac: a hint", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 1000000, 4000, true},
      {"mp3: a hint", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 2, 1000000, 4000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Only numbers go in, so no real files of these formats are needed.
    EXPECT_EQ(qw::framesFitFile(c.format, c.channels, c.frames, c.bytes), c.fits);
  }
}

TEST(AudioFileTest, DecodingWholeStopsAtTheCap) {
  const std::string bytes =
      qwtest::readFileBytes(qwtest::audioFixture("fuzz/audio/good-stereo.wav"));
  struct Case {
    std::size_t cap;
    bool decodes;
  };
  // The file holds exactly 2000 samples: a cap equal to that passes, and one less already fails.
  const Case cases[] = {{2000, true}, {1999, false}, {100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cap);
    // Reopened for each cap, so every decoding starts at the first sample.
    qw::AudioFile file;
    ASSERT_TRUE(file.openMemory(bytes.data(), bytes.size()));
    qw::DecodedAudio out;
    std::string error;
    EXPECT_EQ(qw::decodeAll(file, c.cap, out, error), c.decodes);
    if (c.decodes) {
      EXPECT_EQ(out.samples.size(), 2000u);
      EXPECT_EQ(out.channel_count, 2u);
    } else {
      // The message names the cap, not how many samples the file has.
      EXPECT_EQ(error, "more than " + std::to_string(c.cap) + " samples");
      // Going over the cap is a failure, not a truncation: the caller gets no partial samples.
      EXPECT_TRUE(out.samples.empty());
    }
  }
}

}  // namespace
