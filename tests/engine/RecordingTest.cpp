// Tests of the recording format: what is written reads back exactly, and
// damaged, foreign or oversized files are refused with the line and reason.

#include <gtest/gtest.h>

#include <string>

#include <qw/Recording.h>

namespace {

const std::string HEADER =
    "quillwing-recording 1\n"
    "engine=0.2.0\n"
    "game=Tarrowen\n"
    "game_version=0.2.0\n"
    "seed=77\n"
    "step_ms=33\n"
    "grid=128x48\n"
    "data_hash=0123456789abcdef\n"
    "---\n";

// Values sit where a careless writer or reader would lose something: the largest 32-bit seed, a
// data hash with leading zeros, a world hash with its top bit set.
qw::Recording sample() {
  qw::Recording r;
  r.engine_version = "0.2.0";
  r.game_name = "Tarrowen";
  r.game_version = "0.2.0";
  r.seed = 4294967295u;
  r.step_ms = 33;
  r.width = 128;
  r.height = 48;
  r.data_hash = "00000000000000ff";
  using Input = qw::Recording::Input;
  // Each entry is kind, step, action, code, x, y. Steps may repeat (3 and 3) but must not
  // decrease, since parse() refuses a step going back. Floats such as 0.1f and 127.99999f come
  // back equal only if written with enough digits.
  r.inputs = {{Input::KEY, 0, 0, 42, 0, 0},
              {Input::MOUSE, 3, 0, 0, 12.5f, 0.1f},
              {Input::MOUSE, 3, 2, -1, 1e-7f, 127.99999f},
              {Input::TEXT, 9, 0, 0x1F600, 0, 0}};
  r.checks = {{9, 0xfedcba9876543210ull, {{"Border", 0xdeadbeef}, {"Bee", 1}}}};
  return r;
}

// Writes all inputs before all checks, so it yields a readable file only if no check is earlier
// than the last input; in sample() both are at step 9. The end line is fixed at 10, so a sample
// with later steps needs another number here.
std::string text(const qw::Recording& r, bool end = true) {
  std::string out = r.headerText();
  for (const qw::Recording::Input& input : r.inputs)
    out += qw::Recording::inputLine(input);
  for (const qw::Recording::Check& check : r.checks)
    out += qw::Recording::checkLines(check);
  if (end)
    out += "end 10\n";
  return out;
}

TEST(RecordingTest, WhatIsWrittenReadsBackExactly) {
  const qw::Recording written = sample();
  qw::Recording read;
  std::string error;
  ASSERT_TRUE(read.parse(text(written), error)) << error;
  EXPECT_EQ(read.seed, written.seed);
  EXPECT_EQ(read.game_name, "Tarrowen");
  EXPECT_EQ(read.data_hash, written.data_hash);
  EXPECT_EQ(read.width, 128);
  EXPECT_EQ(read.height, 48);
  // Must stop the test on a mismatch, as the loop indexes both lists by the size of one.
  ASSERT_EQ(read.inputs.size(), written.inputs.size());
  for (std::size_t i = 0; i < read.inputs.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read.inputs[i].kind, written.inputs[i].kind);
    EXPECT_EQ(read.inputs[i].step, written.inputs[i].step);
    EXPECT_EQ(read.inputs[i].action, written.inputs[i].action);
    EXPECT_EQ(read.inputs[i].code, written.inputs[i].code);
    // Bit for bit: a pointer position decides what a click hits.
    EXPECT_EQ(read.inputs[i].x, written.inputs[i].x);
    EXPECT_EQ(read.inputs[i].y, written.inputs[i].y);
  }
  ASSERT_EQ(read.checks.size(), 1u);
  EXPECT_EQ(read.checks[0].world_hash, 0xfedcba9876543210ull);
  ASSERT_EQ(read.checks[0].objects.size(), 2u);
  EXPECT_EQ(read.checks[0].objects[0].type, "Border");
  EXPECT_EQ(read.checks[0].objects[0].hash, 0xdeadbeefu);
  EXPECT_TRUE(read.complete);
  EXPECT_EQ(read.steps, 10);
  // Every line is short.
  for (std::size_t start = 0, end; (end = text(written).find('\n', start)) != std::string::npos;
       start = end + 1)
    EXPECT_LE(end - start, 80u);
}

TEST(RecordingTest, UnknownHeaderKeysAreIgnored) {
  qw::Recording read;
  std::string error;
  std::string with_more = text(sample());
  // The first "---" is the line closing the header, so the extra keys land as its last lines,
  // after the known ones.
  with_more.insert(with_more.find("---"), "recorded_on=a laptop\nzoom=2\n");
  EXPECT_TRUE(read.parse(with_more, error)) << error;
  EXPECT_EQ(read.seed, 4294967295u);
}

TEST(RecordingTest, ARecordingWithoutItsEndLineWasCutShort) {
  qw::Recording read;
  std::string error;
  ASSERT_TRUE(read.parse(text(sample(), false), error)) << error;
  // A missing end line is no error: parse() still succeeds, and only this flag tells the caller.
  EXPECT_FALSE(read.complete);
  EXPECT_EQ(read.steps, 10);  // one past the last step seen (the text event of step 9)
  // Cut in the middle of a line: the broken line is damage.
  std::string cut = text(sample(), false);
  // Six characters are the newline and five of the last object hash's eight digits, so the line
  // ends in a hash of three digits.
  cut = cut.substr(0, cut.size() - 6);
  EXPECT_FALSE(read.parse(cut, error));
}

TEST(RecordingTest, DamagedOrForeignFilesAreRefusedWithTheReason) {
  // The text is a std::string because the binary case starts with a zero byte: its explicit length
  // 12 (three bytes and the nine letters) keeps what follows. Numeric cases sit at or beyond a
  // limit; 1114112, for example, is 0x110000, one past the last code point.
  const struct {
    const char* name;
    std::string text;
    const char* error;  // a part of the message
  } cases[] = {
      {"empty", "", "not a recording"},
      {"another file", "P3\n1 1\n255\n", "not a recording"},
      {"binary", std::string("\0\xff\x01quillwing", 12), "not a recording"},
      {"another format version", "quillwing-recording 2\n", "format version '2'"},
      {"no end of header", "quillwing-recording 1\nseed=1\n", "no end (---)"},
      {"no seed",
       "quillwing-recording 1\ngame=T\ngame_version=1\nstep_ms=33\ngrid=1x1\n"
       "data_hash=0\n---\n",
       "lacks"},
      {"a huge seed", "quillwing-recording 1\nseed=99999999999999999999999\n---\n",
       "line 2: the seed"},
      {"a negative seed", "quillwing-recording 1\nseed=-1\n---\n", "the seed"},
      {"a huge grid", "quillwing-recording 1\ngrid=128x4800000000\n---\n", "the grid"},
      {"a header line without =", "quillwing-recording 1\nseed 1\n---\n", "key=value"},
      {"a long line", "quillwing-recording 1\ngame=" + std::string(300, 'x') + "\n---\n",
       "longer than"},
      {"an unknown body line", HEADER + "x 1 2\n", "line 10: not an event"},
      {"a step going back", HEADER + "k 5 0 1\nk 4 0 1\n", "line 11: a step before"},
      {"a huge step", HEADER + "k 4294967296 0 1\n", "no step number"},
      {"a step past the limit", HEADER + "k 100000000 0 1\n", "no step number"},
      {"a key out of range", HEADER + "k 1 0 76\n", "key event"},
      {"an action out of range", HEADER + "k 1 2 3\n", "key event"},
      {"a key with a word too many", HEADER + "k 1 0 3 4\n", "not an event"},
      {"a mouse position that is not a number", HEADER + "m 1 0 0 nan 3\n", "mouse event"},
      {"an infinite mouse position", HEADER + "m 1 0 0 inf 3\n", "mouse event"},
      {"a huge mouse position", HEADER + "m 1 0 0 1e30 3\n", "mouse event"},
      {"a code point past Unicode", HEADER + "t 1 1114112\n", "code point"},
      {"a huge object count", HEADER + "h 0 999999999 0123456789abcdef\n", "object count"},
      {"too few object lines", HEADER + "h 0 2 0123456789abcdef\no 0 Bee 00000001\nend 3\n",
       "fewer object lines"},
      {"object lines at the end", HEADER + "h 0 2 0123456789abcdef\no 0 Bee 00000001\n",
       "fewer object lines"},
      {"an object line alone", HEADER + "o 0 Bee 00000001\n", "out of place"},
      {"an object index out of order", HEADER + "h 0 1 0123456789abcdef\no 1 Bee 00000001\n",
       "index"},
      {"a short hash", HEADER + "h 0 0 0123\n", "16 hex digits"},
      {"a hash step checked twice", HEADER + "h 30 0 0123456789abcdef\nh 30 0 0123456789abcdef\n",
       "already checked"},
      {"a line after the end", HEADER + "end 5\nk 6 0 1\n", "after the end"},
      {"an end before the last step", HEADER + "k 6 0 1\nend 5\n", "end line"},
      {"an empty line", HEADER + "\n", "no step number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new recording and message for each case, so that no text left by an earlier refusal can
    // satisfy the search below.
    qw::Recording read;
    std::string error;
    EXPECT_FALSE(read.parse(c.text, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
