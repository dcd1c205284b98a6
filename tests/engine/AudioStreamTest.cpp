// Tests of AudioStream, the music file served as a 16-bit PCM WAV: the bytes
// are a header and the decoded samples, a seek lands on its frame, the audio
// module's music opens it reading little of the file, and reads far faster
// than the music plays stop it, from the audio module's thread only.

#include <gtest/gtest.h>

#include <SFML/Audio/Music.hpp>
#include <SFML/System/InputStream.hpp>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <qw/LogManager.h>

#include "AudioCapture.h"
#include "AudioCompat.h"
#include "AudioFile.h"
#include "AudioStream.h"
#include "TestSupport.h"

namespace {

// All the bytes from `position` on, read in pieces of `piece` bytes.
std::string readFrom(qw::AudioStream& stream, std::int64_t position, std::int64_t piece = 1000) {
  EXPECT_EQ(stream.seekBytes(position), position);
  std::string bytes;
  std::vector<char> buffer(static_cast<std::size_t>(piece));
  for (;;) {
    const std::int64_t n = stream.readBytes(buffer.data(), piece);
    if (n <= 0)
      break;
    bytes.append(buffer.data(), static_cast<std::size_t>(n));
  }
  return bytes;
}

std::uint32_t le(const std::string& bytes, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; i--)
    v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

// The chunks of a RIFF WAVE file: their ids and where their bodies lie.
struct Chunk {
  std::string id;
  std::size_t at;
  std::uint32_t size;
};
std::vector<Chunk> chunksOf(const std::string& wav) {
  std::vector<Chunk> chunks;
  for (std::size_t at = 12; at + 8 <= wav.size();) {
    const std::uint32_t size = le(wav, at + 4, 4);
    chunks.push_back({wav.substr(at, 4), at + 8, size});
    at += 8 + size + (size & 1);
  }
  return chunks;
}

std::string decodedBytes(const std::string& file) {
  qw::AudioFile audio;
  qw::DecodedAudio decoded;
  std::string error;
  EXPECT_TRUE(audio.open(file)) << audio.getError();
  EXPECT_TRUE(qw::decodeAll(audio, qw::MAX_SOUND_SAMPLES, decoded, error)) << error;
  return std::string(reinterpret_cast<const char*>(decoded.samples.data()),
                     decoded.samples.size() * 2);
}

// A 16-bit PCM WAV file of `channels` channels, each sample telling its
// frame and channel apart.
void writeCountingWav(const std::string& path, unsigned int channels, std::uint32_t frames) {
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
  put(22050, 4);
  put(22050 * 2 * channels, 4);
  put(2 * channels, 2);
  put(16, 2);
  bytes += "data";
  put(data, 4);
  for (std::uint32_t f = 0; f < frames; f++) {
    for (std::uint32_t c = 0; c < channels; c++)
      put((f * 8 + c) & 0x7FFF, 2);
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(AudioStreamTest, ServesTheDecodedSamplesBehindAWavHeader) {
  struct Case {
    const char* name;
    std::string file;
    unsigned int channels;
    unsigned int format;  // 1: plain PCM, 0xFFFE: with a channel mask
    std::uint32_t mask;
    // How far a sample may be from a first decoding: an MP3 decoder that
    // went back to the start of its file rounds a few samples the other way.
    int tolerance;
  };
  qwtest::ScopedWorkDir work(false);
  writeCountingWav("stereo.wav", 2, 10000);
  writeCountingWav("six.wav", 6, 5000);
  const Case cases[] = {
      {"mp3", qwtest::audioFixture("tone.mp3"), 1, 1, 0, 1},
      {"flac", qwtest::audioFixture("tone.flac"), 1, 1, 0, 0},
      {"stereo wav", "stereo.wav", 2, 1, 0, 0},
      {"5.1 wav", "six.wav", 6, 0xFFFE, 0x3F, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qw::AudioStream stream;
    std::string error;
    ASSERT_TRUE(stream.open(c.file, error)) << error;
    const std::string wav = readFrom(stream, 0, 777);
    ASSERT_GT(wav.size(), 12u);
    EXPECT_EQ(static_cast<std::int64_t>(wav.size()), stream.sizeBytes());
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(le(wav, 4, 4), wav.size() - 8);
    EXPECT_EQ(wav.substr(8, 4), "WAVE");
    const std::vector<Chunk> chunks = chunksOf(wav);
    ASSERT_GE(chunks.size(), 2u);
    EXPECT_EQ(chunks.front().id, "fmt ");
    const std::size_t fmt = chunks.front().at;
    EXPECT_EQ(le(wav, fmt, 2), c.format);
    EXPECT_EQ(le(wav, fmt + 2, 2), c.channels);
    EXPECT_EQ(le(wav, fmt + 4, 4), stream.getSampleRate());
    EXPECT_EQ(le(wav, fmt + 14, 2), 16u);
    if (c.format == 0xFFFE) {
      EXPECT_EQ(le(wav, fmt + 20, 4), c.mask);
    }
    ASSERT_EQ(chunks.back().id, "data");
    EXPECT_EQ(chunks.back().at + chunks.back().size, wav.size());
    EXPECT_EQ(chunks.back().size, stream.getFrameCount() * 2 * c.channels);
    const std::string data = wav.substr(chunks.back().at);
    const std::string expected = decodedBytes(c.file);
    ASSERT_EQ(data.size(), expected.size());
    int furthest = 0;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
      const int got = static_cast<std::int16_t>(le(data, i, 2));
      const int want = static_cast<std::int16_t>(le(expected, i, 2));
      furthest = std::max(furthest, std::abs(got - want));
    }
    EXPECT_LE(furthest, c.tolerance);
  }
}

TEST(AudioStreamTest, ASeekLandsOnItsFrameWhereverTheDecoderStands) {
  qwtest::ScopedWorkDir work(false);
  const unsigned int channels = 2;
  const std::uint32_t frames = 20000;
  writeCountingWav("stereo.wav", channels, frames);
  const std::string expected = decodedBytes("stereo.wav");
  qw::AudioStream stream;
  std::string error;
  ASSERT_TRUE(stream.open("stereo.wav", error)) << error;
  const std::int64_t data_start = stream.sizeBytes() - static_cast<std::int64_t>(expected.size());
  const std::int64_t frame_bytes = 2 * channels;
  // Forwards and backwards, across chunks, and inside a frame (its right
  // channel).
  const std::int64_t offsets[] = {frame_bytes * 19999,     0,
                                  frame_bytes * 4095,      frame_bytes * 4096,
                                  frame_bytes * 12345 + 2, frame_bytes * 5,
                                  frame_bytes * 5 + 2};
  for (const std::int64_t offset : offsets) {
    SCOPED_TRACE(offset);
    EXPECT_TRUE(readFrom(stream, data_start + offset, 333) ==
                expected.substr(static_cast<std::size_t>(offset)));
    EXPECT_EQ(stream.tellBytes(), stream.sizeBytes());
  }
  EXPECT_EQ(stream.seekBytes(stream.sizeBytes() + 1), -1);
  EXPECT_FALSE(stream.hasFailed());
}

// The audio module tries its other readers on a stream before its WAV
// reader; one of them would search the whole stream, and the whole file
// would be decoded before the music opens.
TEST(AudioStreamTest, TheMusicOpensItReadingLittleOfTheFile) {
  qwtest::ScopedWorkDir work(false);
  qwtest::useSilentAudio();
  qwtest::writeSegmentsWav("silence.wav", {{10.0, 0.0}});
  qw::AudioStream stream;
  std::string error;
  ASSERT_TRUE(stream.open("silence.wav", error)) << error;
  const std::unique_ptr<sf::InputStream> p_input = qw::makeInputStream(stream);
  sf::Music music;
  ASSERT_TRUE(music.openFromStream(*p_input));
  EXPECT_NEAR(music.getDuration().asSeconds(), 10.0, 0.001);
  RecordProperty("frames decoded to open", std::to_string(stream.getDecodedFrames()));
  // A second of the 10 s at most.
  EXPECT_LE(stream.getDecodedFrames(), 44100u);
}

// Frames read far faster than they play (a device that failed without
// saying so) stop the stream with one line, when the audio module's thread
// reads them; the game's thread, opening the stream, reads as fast as it
// likes.
TEST(AudioStreamTest, ReadsFarFasterThanTheMusicPlaysStopItOnTheAudioThreadOnly) {
  qwtest::ScopedWorkDir work(false);
  ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
  qw::LogManager::getInstance().setFlush(true);
  writeCountingWav("long.wav", 1, 22050 * 30);
  qw::AudioStream stream;
  std::string error;
  ASSERT_TRUE(stream.open("long.wav", error)) << error;
  EXPECT_EQ(static_cast<std::int64_t>(readFrom(stream, 0).size()), stream.sizeBytes());
  EXPECT_FALSE(stream.hasFailed());

  std::size_t read_on_thread = 0;
  std::int64_t read_after = 0;
  std::thread audio([&] {
    read_on_thread = readFrom(stream, 0).size();
    char byte = 0;
    read_after = stream.readBytes(&byte, 1);
  });
  audio.join();
  EXPECT_TRUE(stream.hasFailed());
  // The 30 s file, stopped after the read-ahead and a little more.
  EXPECT_LT(read_on_thread, static_cast<std::size_t>(stream.sizeBytes()) / 2);
  EXPECT_EQ(read_after, -1);
  EXPECT_EQ(qwtest::logCount("qw::Music - Stopping the music of 'long.wav': the audio device "
                             "takes samples far faster than they play."),
            1);
}

}  // namespace
