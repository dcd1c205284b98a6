// Feeds the sprite file reader and the loader random and mutated files (byte
// files and UTF-8 files) from a fixed seed and checks each result against a
// small independent reading of the format: same success or failure, same frames, the same line at
// fault, and a failed load adds nothing. Meant for the sanitizer build as much as the normal one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <qw/LogManager.h>
#include <qw/ResourceManager.h>
#include <qw/Sprite.h>
#include <qw/SpriteFile.h>

#include "TestSupport.h"

namespace {

// The number of characters of a row of a UTF-8 file: its well-formed
// sequences as the Unicode standard lists them (no overlong form, no
// surrogate, nothing past U+10FFFF); -1 when it holds anything else.
long long utf8Length(const std::string& row) {
  struct Form {
    unsigned char lead_low, lead_high, second_low, second_high;
    int length;
  };
  const Form forms[] = {
      {0x00, 0x7F, 0, 0, 1},       {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
      {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3},
      {0xF0, 0xF0, 0x90, 0xBF, 4}, {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4}};
  long long count = 0;
  for (std::size_t i = 0; i < row.size(); count++) {
    const auto byte = [&row](std::size_t k) { return static_cast<unsigned char>(row[k]); };
    const Form* p_form = nullptr;
    for (const Form& f : forms)
      if (byte(i) >= f.lead_low && byte(i) <= f.lead_high)
        p_form = &f;
    if (p_form == nullptr || i + static_cast<std::size_t>(p_form->length) > row.size())
      return -1;
    for (int k = 1; k < p_form->length; k++) {
      const unsigned char b = byte(i + static_cast<std::size_t>(k));
      const unsigned char low = k == 1 ? p_form->second_low : 0x80;
      const unsigned char high = k == 1 ? p_form->second_high : 0xBF;
      if (b < low || b > high)
        return -1;
    }
    i += static_cast<std::size_t>(p_form->length);
  }
  return count;
}

// What a file should give: these frames, or the line at fault.
struct Expected {
  bool loads = false;
  bool utf8 = false;  // frames of code points, their strings UTF-8
  int width = 0, height = 0, slowdown = 0;
  std::vector<std::string> frames;
  long long fail_line = 0;
  std::string fail_text;  // that line, carriage return removed
  bool fail_past_end = false;
};

// Reads a file the way the format describes, by splitting it up front.
Expected readReference(const std::string& contents) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (start <= contents.size()) {
    const std::string::size_type end = contents.find('\n', start);
    const std::string::size_type stop = end == std::string::npos ? contents.size() : end;
    lines.push_back(contents.substr(start, stop - start));
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  // A line feed ends a line; it does not start one.
  const long long line_count =
      static_cast<long long>(lines.size()) - (contents.empty() || contents.back() == '\n' ? 1 : 0);
  // Lines past the end read as empty ones.
  auto line = [&lines](long long n) -> std::string {
    if (n < 1 || n > static_cast<long long>(lines.size()))
      return "";
    std::string l = lines[static_cast<std::size_t>(n - 1)];
    if (!l.empty() && l.back() == '\r')
      l.pop_back();
    return l;
  };
  // A plain decimal from `minimum` to `maximum`; an empty line is 0.
  auto number = [](const std::string& l, long long minimum, long long maximum, long long* p_value) {
    long long value = 0;
    for (char c : l) {
      if (c < '0' || c > '9')
        return false;
      value = value * 10 + (c - '0');
      if (value > maximum)
        return false;
    }
    *p_value = value;
    return value >= minimum;
  };
  const long long maximums[4] = {qw::MAX_SPRITE_FRAMES, qw::MAX_SPRITE_WIDTH, qw::MAX_SPRITE_HEIGHT,
                                 2147483647LL};
  Expected e;
  const auto failAt = [&line, line_count](long long n) {
    Expected failed;
    failed.fail_line = n;
    failed.fail_text = line(n);
    failed.fail_past_end = n > line_count;
    return failed;
  };
  // A first line "#utf-8" puts the header one line down.
  const bool utf8 = line(1) == "#utf-8";
  const long long skip = utf8 ? 1 : 0;
  long long header[4];
  for (int i = 0; i < 4; i++) {
    if (!number(line(skip + i + 1), i < 3 ? 1 : 0, maximums[i], &header[i]))
      return failAt(skip + i + 1);
  }
  const std::string color = line(skip + 5);
  const char* const words[] = {"black", "red",     "green", "yellow",
                               "blue",  "magenta", "cyan",  "white"};
  bool color_ok = false;
  for (const char* w : words)
    color_ok = color_ok || color == w;
  if (!color_ok)
    return failAt(skip + 5);
  long long n = skip + 6;
  for (long long f = 0; f < header[0]; f++) {
    std::string frame;
    for (long long r = 0; r < header[2]; r++, n++) {
      const std::string row = line(n);
      const long long length = utf8 ? utf8Length(row) : static_cast<long long>(row.size());
      if (length != header[1])
        return failAt(n);
      frame += row;
    }
    e.frames.push_back(frame);
  }
  e.loads = true;
  e.utf8 = utf8;
  e.width = static_cast<int>(header[1]);
  e.height = static_cast<int>(header[2]);
  e.slowdown = static_cast<int>(header[3]);
  return e;
}

class Mutator {
 public:
  explicit Mutator(unsigned seed) : m_rng(seed) {}

  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }

  std::string randomBytes(int max_length) {
    std::string s(static_cast<std::size_t>(below(max_length + 1)), '\0');
    for (char& c : s)
      c = static_cast<char>(below(256));
    return s;
  }

  // A valid file of 1 to 3 frames of up to 4 x 3, sometimes with CRLF ends;
  // one in three a UTF-8 file, of characters of one to four bytes.
  std::string validFile() {
    const int frames = 1 + below(3), width = 1 + below(4), height = 1 + below(3);
    const char* const words[] = {"black", "red",     "green", "yellow",
                                 "blue",  "magenta", "cyan",  "white"};
    const char* const characters[] = {"a",    "\xC3\xA9",        "\xCE\xB1",         "\xE2\x99\xA5",
                                      " ",    "\xE2\x95\x90",    "\xF0\x9F\x90\x9B", "\xEF\xBF\xBD",
                                      "\x7F", "\xF4\x8F\xBF\xBF"};
    const bool utf8 = below(3) == 0;
    const std::string eol = below(4) == 0 ? "\r\n" : "\n";
    std::string s = std::string(utf8 ? "#utf-8" + eol : "") + std::to_string(frames) + eol +
                    std::to_string(width) + eol + std::to_string(height) + eol +
                    std::to_string(below(6)) + eol + words[below(8)] + eol;
    for (int i = 0; i < frames * height; i++) {
      for (int x = 0; x < width; x++) {
        if (utf8)
          s += characters[below(10)];
        else
          s += static_cast<char>(' ' + below(95));
      }
      s += eol;
    }
    return s;
  }

  std::string hugeNumber() {
    const char* const numbers[] = {"2000000000",  "2147483647",
                                   "2147483648",  "99999999999",
                                   "-2147483649", "18446744073709551616",
                                   "4294967296",  "0000000000000000000001",
                                   "256",         "0000000000000000000257"};
    if (below(3) == 0) {
      std::string digits(static_cast<std::size_t>(1 + below(40)), '0');
      for (char& c : digits)
        c = static_cast<char>('0' + below(10));
      return digits;
    }
    return numbers[below(10)];
  }

  // One random change to a file.
  std::string mutate(std::string s) {
    switch (below(7)) {
      case 0:  // truncate
        return s.substr(0, static_cast<std::size_t>(below(static_cast<int>(s.size()) + 1)));
      case 1:  // insert carriage returns
        for (int i = 0, n = 1 + below(3); i < n; i++) {
          s.insert(static_cast<std::size_t>(below(static_cast<int>(s.size()) + 1)), 1, '\r');
        }
        return s;
      case 2: {  // replace a header line by a huge number
        std::vector<std::string> lines = split(s);
        lines[static_cast<std::size_t>(below(std::min<int>(4, static_cast<int>(lines.size()))))] =
            hugeNumber();
        return join(lines);
      }
      case 3: {  // a very long line somewhere
        std::vector<std::string> lines = split(s);
        const std::size_t at = static_cast<std::size_t>(below(static_cast<int>(lines.size()) + 1));
        lines.insert(lines.begin() + static_cast<long>(at),
                     std::string(static_cast<std::size_t>(1000 + below(20000)), 'x'));
        return join(lines);
      }
      case 4:  // flip a byte
        if (!s.empty()) {
          s[static_cast<std::size_t>(below(static_cast<int>(s.size())))] ^=
              static_cast<char>(1 << below(8));
        }
        return s;
      case 5: {  // drop or double a line
        std::vector<std::string> lines = split(s);
        const std::size_t at = static_cast<std::size_t>(below(static_cast<int>(lines.size())));
        if (below(2) == 0) {
          lines.erase(lines.begin() + static_cast<long>(at));
        } else {
          lines.insert(lines.begin() + static_cast<long>(at), lines[at]);
        }
        return join(lines);
      }
      default:  // overwrite a stretch with random bytes
        if (!s.empty()) {
          const std::size_t at = static_cast<std::size_t>(below(static_cast<int>(s.size())));
          const std::string junk = randomBytes(8);
          s.replace(at, std::min(junk.size(), s.size() - at), junk);
        }
        return s;
    }
  }

 private:
  static std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> lines;
    std::string::size_type start = 0, end;
    while ((end = s.find('\n', start)) != std::string::npos) {
      lines.push_back(s.substr(start, end - start));
      start = end + 1;
    }
    lines.push_back(s.substr(start));
    return lines;
  }
  static std::string join(const std::vector<std::string>& lines) {
    std::string s;
    for (std::size_t i = 0; i < lines.size(); i++)
      s += (i ? "\n" : "") + lines[i];
    return s;
  }

  std::mt19937 m_rng;
};

TEST(SpriteLoaderFuzzTest, RandomAndMutatedFilesLoadOrFailCleanly) {
  qwtest::ScopedWorkDir dir(false);
  ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
  qw::ResourceManager& rm = qw::ResourceManager::getInstance();

  // A sprite loaded before the run must stay put through every case.
  dir.writeFile("keep.txt", "1\n1\n1\n1\nred\nk\n");
  ASSERT_EQ(rm.loadSprite("keep.txt", "keep"), 0);
  qw::Sprite* const p_keep = rm.getSprite("keep");

  Mutator m(20240611u);
  int loaded = 0, failed = 0, loaded_utf8 = 0, failed_utf8 = 0;
  const int CASES = 3000;
  for (int i = 0; i < CASES; i++) {
    std::string contents;
    switch (i % 6) {
      case 0:
        contents = m.randomBytes(i % 60 == 0 ? 0 : 200);  // the empty file now and then
        break;
      case 1:
        contents = m.validFile();
        break;
      default: {
        contents = m.validFile();
        for (int k = 0, n = 1 + m.below(3); k < n; k++)
          contents = m.mutate(contents);
        break;
      }
    }
    SCOPED_TRACE("case " + std::to_string(i));
    dir.writeFile("fuzz.txt", contents);
    const Expected expected = readReference(contents);

    std::istringstream in(contents);
    qw::SpriteFile parsed = qw::SpriteFile::parse(in);
    ASSERT_EQ(parsed.getProblem() == qw::SpriteFileProblem::NONE, expected.loads);
    ASSERT_EQ(parsed.getLineNumber(), expected.fail_line);
    ASSERT_EQ(parsed.getLine(), expected.fail_text);
    ASSERT_EQ(parsed.isPastEnd(), expected.fail_past_end);
    ASSERT_EQ(parsed.takeSprite() != nullptr, expected.loads);

    // A UTF-8 file: its first line, a carriage return removed, is the marker.
    std::string first = contents.substr(0, contents.find('\n'));
    if (!first.empty() && first.back() == '\r')
      first.pop_back();
    const bool marked = first == "#utf-8";
    ASSERT_EQ(parsed.isUtf8(), marked);
    const int result = rm.loadSprite("fuzz.txt", "fuzz");
    ASSERT_EQ(result, expected.loads ? 0 : -1);
    ASSERT_EQ(rm.getSprite("keep"), p_keep);
    (result == 0 ? loaded_utf8 : failed_utf8) += marked ? 1 : 0;
    if (result != 0) {
      failed++;
      ASSERT_EQ(rm.getSprite("fuzz"), nullptr);
      continue;
    }
    loaded++;
    qw::Sprite* p = rm.getSprite("fuzz");
    ASSERT_NE(p, nullptr);
    ASSERT_GE(p->getFrameCount(), 1);
    ASSERT_EQ(p->getWidth(), expected.width);
    ASSERT_EQ(p->getHeight(), expected.height);
    ASSERT_EQ(p->getSlowdown(), expected.slowdown);
    ASSERT_EQ(p->getFrameCount(), static_cast<int>(expected.frames.size()));
    for (int f = 0; f < p->getFrameCount(); f++) {
      const qw::Frame frame = p->getFrame(f);
      ASSERT_EQ(frame.getWidth(), p->getWidth());
      ASSERT_EQ(frame.getHeight(), p->getHeight());
      ASSERT_EQ(frame.hasCodePoints(), expected.utf8);
      ASSERT_EQ(expected.utf8 ? frame.getCodePoints().size() : frame.getString().size(),
                static_cast<std::size_t>(p->getWidth()) * static_cast<std::size_t>(p->getHeight()));
      ASSERT_EQ(frame.getString(), expected.frames[static_cast<std::size_t>(f)]);
    }
    ASSERT_EQ(rm.unloadSprite("fuzz"), 0);
    ASSERT_EQ(rm.getSprite("fuzz"), nullptr);
  }
  // The mix must exercise both outcomes, for UTF-8 files too.
  EXPECT_GT(loaded, CASES / 10);
  EXPECT_GT(failed, CASES / 3);
  EXPECT_GT(loaded_utf8, CASES / 40);
  EXPECT_GT(failed_utf8, CASES / 40);
  std::printf("fuzz: %d loaded, %d failed; UTF-8 files: %d loaded, %d failed\n", loaded, failed,
              loaded_utf8, failed_utf8);
  qw::LogManager::getInstance().shutDown();
}

}  // namespace
