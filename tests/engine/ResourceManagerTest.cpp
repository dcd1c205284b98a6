// Tests of ResourceManager: the sprite loader and its file format, and the
// sprite, sound and music tables.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <qw/Color.h>
#include <qw/Frame.h>
#include <qw/LogManager.h>
#include <qw/Music.h>
#include <qw/ResourceManager.h>
#include <qw/Sound.h>
#include <qw/Sprite.h>
#include <qw/SpriteFile.h>

#include "AudioCapture.h"
#include "TestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// The log messages from the last line equal to `first` to the end.
Lines messagesFrom(const std::string& first) {
  // The whole log is read, and the search below runs from its end, because several tests log the
  // same loading line more than once and only the latest attempt counts.
  const Lines all = qwtest::logMessages();
  const auto it = std::find(all.rbegin(), all.rend(), first);
  if (it == all.rend()) {
    // A placeholder line is returned instead of an empty list, so the caller's EXPECT_EQ fails and
    // prints what was looked for. It also keeps the end iterator from being stepped below.
    return {"<'" + first + "' not in the log>"};
  }
  // base() of a reverse iterator points one past the element found, so std::prev leads back to it.
  // With the log {A, B, A, C} and `first` = A, the match is index 2, base() is index 3, and the
  // result is {A, C}.
  return Lines(std::prev(it.base()), all.end());
}

// This text serves both as the search key for messagesFrom() and as the first expected line, so it
// must equal the logged line character for character.
std::string loadingLine(const std::string& label, const std::string& file) {
  return "qw::ResourceManager::loadSprite() - Loading sprite with label '" + label +
         "' from file '" + file + "'.";
}

// Closes every expected list of the malformed-file cases. A file that cannot be opened or is
// refused outright ends with its own reason line instead.
std::string notLoadedLine(const std::string& label) {
  return "qw::ResourceManager::loadSprite() - Sprite '" + label + "' not loaded.";
}

// A tiny PCM WAV file: 16-bit mono at 8000 Hz, a short square wave.
void writeWav(const std::string& path, int samples = 800) {
  // Binary mode keeps the stream from translating bytes that happen to equal a line feed, which
  // would corrupt the sizes and samples.
  std::ofstream out(path, std::ios::binary);
  // WAV numbers are little-endian, so the bytes are shifted out lowest first, whatever the byte
  // order of the host. 1636 (0x664) becomes 64 06 00 00.
  auto put32 = [&out](std::uint32_t v) {
    for (int i = 0; i < 4; i++)
      out.put(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  auto put16 = [&out](std::uint16_t v) {
    out.put(static_cast<char>(v & 0xff));
    out.put(static_cast<char>(v >> 8));
  };
  // Two bytes for each 16-bit mono sample: the default 800 samples give 1600 bytes, a tenth of a
  // second at 8000 Hz.
  const std::uint32_t data_bytes = static_cast<std::uint32_t>(samples) * 2;
  out.write("RIFF", 4);
  // The RIFF size counts what follows this field: 4 bytes of "WAVE", 24 for the format chunk with
  // its header, 8 for the data chunk header, then the samples. For 800 samples that is 1636, in a
  // file of 1644 bytes.
  put32(36 + data_bytes);
  out.write("WAVEfmt ", 8);
  put32(16);        // format chunk size
  put16(1);         // PCM
  put16(1);         // mono
  put32(8000);      // sample rate
  // Sample rate times block align. Both this and the block align below must change together with
  // the channel count or the bits per sample.
  put32(8000 * 2);  // byte rate
  put16(2);         // block align
  put16(16);        // bits per sample
  out.write("data", 4);
  put32(data_bytes);
  // The sign flips every 10 samples, so one period is 20 samples, or 400 Hz. As signed 16-bit
  // values 0x2000 is 8192 and 0xe000 is -8192.
  for (int i = 0; i < samples; i++)
    put16((i / 10) % 2 == 0 ? 0x2000 : 0xe000);
}

// GoogleTest builds a new fixture for each test, so `dir` and `music` start afresh, while `rm`
// refers to the one ResourceManager of the process. Most expectations are made on the log, which
// is why the log manager runs from SetUp() to TearDown().
class ResourceManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a sound card the audio library writes errors from the music's
    // streaming thread and the caller's at once; a silent device keeps the
    // tests quiet and free of that race.
    qwtest::useSilentAudio();
    // A fatal failure here makes GoogleTest skip the test body, which could not check any message
    // without a running log.
    ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
    // The tests read messages back between calls, while the log manager is still running, so lines
    // must not wait in a buffer.
    qw::LogManager::getInstance().setFlush(true);
  }
  void TearDown() override { qw::LogManager::getInstance().shutDown(); }

  // Fills the music table with "m0" .. "m49" and remembers each music.
  void fillMusic() {
    writeWav("tune.wav");
    // All entries come from the same file; only the labels differ. The loop fills the table
    // exactly, so the next load has no free place.
    for (int i = 0; i < qw::MAX_MUSICS; i++) {
      ASSERT_EQ(rm.loadMusic("tune.wav", "m" + std::to_string(i)), 0) << i;
      // The pointer is kept because a label stops finding its music once that is unloaded, and
      // some tests go on to ask the unloaded music whether it plays.
      music.push_back(rm.getMusic("m" + std::to_string(i)));
    }
  }
  // Every music of fillMusic() but the one at `skip` is still found.
  void expectMusicFoundBut(int skip) {
    // Needs fillMusic() to have run, as music[i] is read for each index. A `skip` of -1 equals no
    // index, so then the whole table is checked.
    for (int i = 0; i < qw::MAX_MUSICS; i++) {
      if (i != skip) {
        // Comparing pointers rather than testing for non-null also catches an entry that was
        // replaced or recreated under the same label.
        EXPECT_EQ(rm.getMusic("m" + std::to_string(i)), music[i]) << i;
      }
    }
  }

  qw::ResourceManager& rm = qw::ResourceManager::getInstance();
  qwtest::ScopedWorkDir dir{false};
  // Index i holds the music loaded as "m" + i. The pointers are borrowed from the manager; the
  // fixture never deletes them.
  std::vector<qw::Music*> music;
  const std::string music_full =
      "qw::ResourceManager::loadMusic() - Music array is full. Cannot load new Music.";
};

// ---------------------------------------------------------------------------
// Sprite loader: files that fail.

struct BadFile {
  // Shown through SCOPED_TRACE when a case fails, since all cases share the same file name and
  // label.
  const char* what;
  std::string contents;
  Lines expected;  // after the loading line
};

// Each case breaks one file in one place and pins the full log: the reason with its line number,
// the offending line quoted, then the closing line. Reading stops at the first bad line, so later
// errors in a file are not reported.
TEST_F(ResourceManagerTest, BadSpriteFilesFailWithTheirLogLinesAndAddNothing) {
  const std::string nl = notLoadedLine("s");
  const std::vector<BadFile> cases = {
      {"frame count 0",
       "0\n1\n1\n0\nred\nx\n",
       {"Line 1: Frame count 0. Expected frame count greater than 0.", "Line is: '0'", nl}},
      {"digit and letter",
       "3x\n1\n1\n0\nred\nx\ny\nz\n",
       {"Line 1: Frame count 3. Expected frame count greater than 0.", "Line is: '3x'", nl}},
      {"leading space",
       " 3\n1\n1\n0\nred\nx\ny\nz\n",
       {"Line 1: Frame count 3. Expected frame count greater than 0.", "Line is: ' 3'", nl}},
      {"leading plus",
       "+3\n1\n1\n0\nred\nx\ny\nz\n",
       {"Line 1: Frame count 3. Expected frame count greater than 0.", "Line is: '+3'", nl}},
      {"negative frame count",
       "-2\n1\n1\n0\nred\nx\n",
       {"Line 1: Frame count -2. Expected frame count greater than 0.", "Line is: '-2'", nl}},
      {"width 0",
       "1\n0\n1\n0\nred\n\n",
       {"Line 2: Sprite width 0. Expected width greater than 0.", "Line is: '0'", nl}},
      {"height not a number",
       "1\n1\nabc\n0\nred\nx\n",
       {"Line 3: Sprite height 0. Expected height greater than 0.", "Line is: 'abc'", nl}},
      {"negative slowdown",
       "1\n1\n1\n-1\nred\nx\n",
       {"Line 4: Sprite slowdown -1. Expected slowdown of 0 or more.", "Line is: '-1'", nl}},
      {"slowdown with trailing space",
       "1\n1\n1\n4 \nred\nx\n",
       {"Line 4: Sprite slowdown 4. Expected slowdown of 0 or more.", "Line is: '4 '", nl}},
      {"capital colour",
       "1\n1\n1\n0\nRed\nx\n",
       {"Line 5: Invalid Sprite color.", "Line is: 'Red'", nl}},
      {"colour with trailing space",
       "1\n1\n1\n0\nred \nx\n",
       {"Line 5: Invalid Sprite color.", "Line is: 'red '", nl}},
      {"colour with two carriage returns",
       "1\n1\n1\n0\nred\r\r\nx\n",
       {"Line 5: Invalid Sprite color.", "Line is: 'red\r'", nl}},
      {"short row in the second frame",
       "2\n5\n3\n1\ngreen\naaaaa\nbbbbb\nccccc\nddddd\neeee\nfffff\n",
       {"Line 10: Line width 4, expected 5.", "Line is: 'eeee'", nl}},
      {"long first row",
       "1\n5\n1\n1\ngreen\naaaaaa\n",
       {"Line 6: Line width 6, expected 5.", "Line is: 'aaaaaa'", nl}},
      // A long line is quoted up to 200 characters, the cut marked.
      {"row of 200 characters, quoted whole",
       "1\n5\n1\n1\ngreen\n" + std::string(200, 'a') + "\n",
       {"Line 6: Line width 200, expected 5.", "Line is: '" + std::string(200, 'a') + "'", nl}},
      {"row of 201 characters",
       "1\n5\n1\n1\ngreen\n" + std::string(200, 'a') + "b\n",
       {"Line 6: Line width 201, expected 5.",
        "Line is: '" + std::string(200, 'a') + "...' (cut at 200 of its 201 characters)", nl}},
      {"colour line of a million characters",
       "1\n5\n1\n1\n" + std::string(1000000, 'r') + "\naaaaa\n",
       {"Line 5: Invalid Sprite color.",
        "Line is: '" + std::string(200, 'r') + "...' (cut at 200 of its 1000000 characters)", nl}},
      // Numbers past their limit fail their line, the value shown as written.
      {"frame count one past the limit",
       "257\n1\n1\n0\nred\nx\n",
       {"Line 1: Frame count 257. Expected frame count of at most 256.", "Line is: '257'", nl}},
      {"frame count past 32 bits",
       "99999999999999999999\n1\n1\n0\nred\nx\n",
       {"Line 1: Frame count 99999999999999999999. Expected frame count of at most 256.",
        "Line is: '99999999999999999999'", nl}},
      {"frame count past the limit, letters after it",
       "0000300x\n1\n1\n0\nred\nx\n",
       {"Line 1: Frame count 300. Expected frame count of at most 256.", "Line is: '0000300x'",
        nl}},
      {"width past the limit",
       "1\n99999999999\n1\n0\nred\nx\n",
       {"Line 2: Sprite width 99999999999. Expected width of at most 256.",
        "Line is: '99999999999'", nl}},
      {"height one past the largest int",
       "1\n1\n2147483648\n0\nred\nx\n",
       {"Line 3: Sprite height 2147483648. Expected height of at most 256.",
        "Line is: '2147483648'", nl}},
      {"slowdown one past the largest int",
       "1\n1\n1\n2147483648\nred\nx\n",
       {"Line 4: Sprite slowdown 2147483648. Expected slowdown of at most 2147483647.",
        "Line is: '2147483648'", nl}},
      {"slowdown far below 0",
       "1\n1\n1\n-99999999999\nred\nx\n",
       {"Line 4: Sprite slowdown -99999999999. Expected slowdown of 0 or more.",
        "Line is: '-99999999999'", nl}},
      // Large claims fail at the first row the file does not have.
      {"largest frame count",
       "256\n1\n1\n0\nred\nx\ny\n",
       {"Line 8: Line width 0, expected 1.", "Line is: ''", nl}},
      {"largest height",
       "1\n1\n256\n0\nred\nx\ny\n",
       {"Line 8: Line width 0, expected 1.", "Line is: ''", nl}},
      {"largest sizes",
       "256\n256\n256\n0\nred\nabc\n",
       {"Line 6: Line width 3, expected 256.", "Line is: 'abc'", nl}},
      // Files that end early: every missing line reads as an empty one.
      {"empty file",
       "",
       {"Line 1: Frame count 0. Expected frame count greater than 0.", "Line is: ''", nl}},
      {"ends after line 1",
       "2\n",
       {"Line 2: Sprite width 0. Expected width greater than 0.", "Line is: ''", nl}},
      {"ends after line 2 without line feed",
       "2\n3",
       {"Line 3: Sprite height 0. Expected height greater than 0.", "Line is: ''", nl}},
      {"ends after line 3, line 4 passes as 0",
       "2\n3\n1\n",
       {"Line 5: Invalid Sprite color.", "Line is: ''", nl}},
      {"ends before the rows",
       "1\n3\n1\n0\nred\n",
       {"Line 6: Line width 0, expected 3.", "Line is: ''", nl}},
      {"ends inside a frame without line feed",
       "1\n3\n2\n0\nred\nabc",
       {"Line 7: Line width 0, expected 3.", "Line is: ''", nl}},
      // UTF-8 files: their lines as numbered in the file, widths in characters.
      {"UTF-8: nothing after the marker",
       "#utf-8\n",
       {"Line 2: Frame count 0. Expected frame count greater than 0.", "Line is: ''", nl}},
      {"UTF-8: a Latin-1 byte",
       "#utf-8\n1\n4\n1\n0\nred\ncaf\xE9\n",
       {"Line 7: Invalid UTF-8 at byte 4.", "Line is: 'caf\xE9'", nl}},
      {"UTF-8: a row of two characters",
       "#utf-8\n1\n3\n1\n0\nred\n\xE2\x99\xA5\xE2\x99\xA5\n",
       {"Line 7: Line width 2, expected 3.", "Line is: '\xE2\x99\xA5\xE2\x99\xA5'", nl}},
  };
  for (const BadFile& c : cases) {
    SCOPED_TRACE(c.what);
    // The same file is rewritten for each case and the same label reused, which works because a
    // failed load leaves nothing behind under "s".
    dir.writeFile("s.txt", c.contents);
    EXPECT_EQ(rm.loadSprite("s.txt", "s"), -1);
    Lines expected = {loadingLine("s", "s.txt")};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    // Every case logs an identical loading line, so this relies on messagesFrom() starting at the
    // last one. Comparing the whole list also fails on an extra line, not just on a wrong one.
    EXPECT_EQ(messagesFrom(expected.front()), expected);
    // The loading line is INFO, every line of the failure ERROR.
    EXPECT_EQ(qwtest::logLevelOf(expected.front()), "INFO");
    // Starts at 1 because entry 0 is the loading line, whose level was checked above.
    for (std::size_t i = 1; i < expected.size(); i++)
      EXPECT_EQ(qwtest::logLevelOf(expected[i]), "ERROR") << expected[i];
    // Comes after the log checks because a failed look-up logs a warning of its own, which would
    // otherwise be appended to the messages compared above.
    EXPECT_EQ(rm.getSprite("s"), nullptr);
  }
}

// A file that cannot be opened gives a single error line after the loading line, with no line
// number, no quote and no closing "not loaded" line.
TEST_F(ResourceManagerTest, MissingSpriteFileIsReported) {
  EXPECT_EQ(rm.loadSprite("nowhere.txt", "s"), -1);
  EXPECT_EQ(
      messagesFrom(loadingLine("s", "nowhere.txt")),
      (Lines{loadingLine("s", "nowhere.txt"),
             "qw::ResourceManager::loadSprite() - Could not open sprite file 'nowhere.txt'."}));
  EXPECT_EQ(qwtest::logLevelOf(
                "qw::ResourceManager::loadSprite() - Could not open sprite file 'nowhere.txt'."),
            "ERROR");
  EXPECT_EQ(rm.getSprite("s"), nullptr);
}

// Ends the process with a message when it is not destroyed within `seconds`:
// a read that blocks (a FIFO) or never ends (/dev/zero) would otherwise hang
// the suite instead of failing it.
class Watchdog {
 public:
  // The thread starts in the initialiser list and uses the mutex, the condition variable and the
  // flag at once. Members are initialised in the order of their declaration, so m_thread has to
  // stay declared last.
  Watchdog(std::string what, int seconds)
      : m_thread([this, what, seconds] {
          std::unique_lock<std::mutex> lock(m_mutex);
          // wait_for() with a predicate returns the predicate's final value, so false means the
          // time ran out with m_done still unset. The predicate also covers spurious wake-ups and
          // a destructor that ran before the wait began.
          if (!m_done_changed.wait_for(lock, std::chrono::seconds(seconds),
                                       [this] { return m_done; })) {
            // Written straight to stderr, because the process ends on the next line and no test
            // result would be reported any more.
            std::fprintf(stderr, "%s: not done after %d s\n", what.c_str(), seconds);
            // The test thread may be stuck inside a blocking read, where no exception or flag from
            // here could reach it, so the whole process is ended.
            std::abort();
          }
        }) {}
  ~Watchdog() {
    {
      // The inner block releases the mutex before join(). The waiting thread must take the mutex
      // again to leave wait_for(), so holding it across join() would deadlock.
      const std::lock_guard<std::mutex> lock(m_mutex);
      m_done = true;
    }
    m_done_changed.notify_all();
    // Destroying a std::thread that is still joinable calls std::terminate(). Joining also keeps
    // the other members alive until the thread has stopped using them.
    m_thread.join();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_done_changed;
  // Read and written only with m_mutex held.
  bool m_done = false;
  std::thread m_thread;
};

// What is not a sprite file to read is refused at once, by what the opened
// file is and how large, with one line giving the reason.
TEST_F(ResourceManagerTest, FilesThatNeverEndOrNeverOpenAreRefusedAtOnce) {
  namespace fs = std::filesystem;
  const std::string refused =
      "qw::ResourceManager::loadSprite() - Could not read sprite file 's': ";
  const struct {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing. Each one
    // creates the entry "s" in the current directory.
    void (*make)();
    std::string line;
  } cases[] = {
      // open() of a FIFO without a writer waits for one, for ever.
      {"a FIFO", [] { ASSERT_EQ(mkfifo("s", 0644), 0); }, refused + "not a regular file."},
      {"a link to /dev/zero", [] { fs::create_symlink("/dev/zero", "s"); },
       refused + "not a regular file."},
      {"a folder", [] { fs::create_directory("s"); }, refused + "not a regular file."},
      {"a sparse file of 2 GiB",
       [] {
         // resize_file() needs an existing file, so one is created first. The temporary stream
         // closes at the end of the statement, before the size is changed.
         std::ofstream("s").put('1');
         // Extending the file leaves a hole after the first byte, so 2147483648 bytes are claimed
         // without being written. The ULL suffix keeps the shift from overflowing an int.
         fs::resize_file("s", 2ULL << 30);
       },
       refused + "larger than 16908324 bytes."},
      {"a file one byte past the limit",
       [] {
         std::ofstream("s").put('1');
         // One byte over is the smallest size that must be refused. The expected message spells
         // the limit in digits, so a change of the constant has to be repeated there and in the
         // case above.
         fs::resize_file("s", qw::MAX_SPRITE_FILE_BYTES + 1);
       },
       refused + "larger than 16908324 bytes."},
  };
  // A sprite loaded beforehand shows that the refusals leave the existing entries of the table
  // alone.
  dir.writeFile("keep.txt", "1\n1\n1\n0\nred\nk\n");
  ASSERT_EQ(rm.loadSprite("keep.txt", "keep"), 0);
  const qw::Sprite* const p_keep = rm.getSprite("keep");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    // Clears what the previous case made, be it a file, folder, FIFO or link. remove_all() does
    // not follow links, so only the link goes, not /dev/zero. The error_code overload reports
    // errors without throwing, and nothing exists yet in the first round.
    fs::remove_all("s", ignored);
    c.make();
    {
      // The enclosing block ends the watchdog right after the load, so the 60 seconds cover that
      // call only and not the log checks below.
      const Watchdog watchdog(c.what, 60);
      EXPECT_EQ(rm.loadSprite("s", "s"), -1);
    }
    EXPECT_EQ(messagesFrom(loadingLine("s", "s")), (Lines{loadingLine("s", "s"), c.line}));
    EXPECT_EQ(qwtest::logLevelOf(c.line), "ERROR");
    EXPECT_EQ(rm.getSprite("s"), nullptr);
    EXPECT_EQ(rm.getSprite("keep"), p_keep);
  }
}

// ---------------------------------------------------------------------------
// Sprite loader: files that load.

struct GoodFile {
  const char* what;
  std::string contents;
  // Width and height count characters, not bytes, which matters for the UTF-8 case.
  int width, height, slowdown;
  qw::Color color;
  // One string per frame, its rows joined from top to bottom without separators: the rows "ab" and
  // "cd" give "abcd".
  Lines frames;
};

// Besides plain files, this pins what the loader tolerates: leading zeros ("007" is 7 frames), an
// empty slowdown line read as 0, one carriage return before the line feed, a last row without line
// feed, and anything after the last frame.
TEST_F(ResourceManagerTest, GoodSpriteFilesLoadTheirFrames) {
  const std::vector<GoodFile> cases = {
      {"two 3 x 1 frames", "2\n3\n1\n4\nred\nabc\ndef\n", 3, 1, 4, qw::RED, {"abc", "def"}},
      {"leading zeros",
       "007\n1\n1\n2\nblue\na\nb\nc\nd\ne\nf\ng\n",
       1,
       1,
       2,
       qw::BLUE,
       {"a", "b", "c", "d", "e", "f", "g"}},
      {"empty slowdown line", "1\n2\n2\n\nwhite\nab\ncd\n", 2, 2, 0, qw::WHITE, {"abcd"}},
      {"colour with carriage return", "1\n1\n1\n1\nred\r\nx\n", 1, 1, 1, qw::RED, {"x"}},
      {"carriage return and line feed everywhere",
       "2\r\n2\r\n2\r\n3\r\nmagenta\r\nab\r\ncd\r\nef\r\ngh\r\n",
       2,
       2,
       3,
       qw::MAGENTA,
       {"abcd", "efgh"}},
      {"extra lines after the last frame",
       "1\n2\n1\n1\ncyan\n/\\\nmore\n\n1\n",
       2,
       1,
       1,
       qw::CYAN,
       {"/\\"}},
      {"spaces kept byte for byte",
       "1\n3\n2\n1\nblack\n o \n   \n",
       3,
       2,
       1,
       qw::BLACK,
       {" o    "}},
      {"last row without line feed", "1\n3\n1\n1\nyellow\nabc", 3, 1, 1, qw::YELLOW, {"abc"}},
      {"green", "1\n1\n1\n1\ngreen\n#\n", 1, 1, 1, qw::GREEN, {"#"}},
      // A frame's string is its characters' UTF-8.
      {"UTF-8, three characters a row",
       "#utf-8\r\n1\r\n3\r\n2\r\n1\r\ngreen\r\n\xE2\x99\xA5\xC3\xA9 "
       "\r\n\xE2\x94\x80\xE2\x94\xBC\xE2\x94\x80\r\n",
       3,
       2,
       1,
       qw::GREEN,
       {"\xE2\x99\xA5\xC3\xA9 \xE2\x94\x80\xE2\x94\xBC\xE2\x94\x80"}},
  };
  // Loaded sprites stay in the table and a look-up finds the earliest of equal labels, so each
  // case needs a label of its own. A shared one would keep returning the first case's sprite.
  int n = 0;
  for (const GoodFile& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string label = "good" + std::to_string(n++);
    dir.writeFile(label, c.contents);
    ASSERT_EQ(rm.loadSprite(label, label), 0);
    const qw::Sprite* p = rm.getSprite(label);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getLabel(), label);
    EXPECT_EQ(p->getWidth(), c.width);
    EXPECT_EQ(p->getHeight(), c.height);
    EXPECT_EQ(p->getSlowdown(), c.slowdown);
    EXPECT_EQ(p->getColor(), c.color);
    // Fatal on a mismatch, because the loop below runs to the sprite's frame count and would index
    // past the end of c.frames.
    ASSERT_EQ(p->getFrameCount(), static_cast<int>(c.frames.size()));
    for (int f = 0; f < p->getFrameCount(); f++) {
      // Blanks are part of the picture: the rows " o " and "   " must come back as all six
      // characters, not trimmed.
      EXPECT_EQ(p->getFrame(f).getString(), c.frames[f]) << "frame " << f;
      // In the UTF-8 case the first row takes 3 + 2 + 1 = 6 bytes but has a width of 3.
      EXPECT_EQ(p->getFrame(f).getWidth(), c.width);
      EXPECT_EQ(p->getFrame(f).getHeight(), c.height);
    }
    // A load logs only its loading line.
    EXPECT_EQ(messagesFrom(loadingLine(label, label)), (Lines{loadingLine(label, label)}));
  }
}

// ---------------------------------------------------------------------------
// Sprite table.

const char* const ONE_FRAME = "1\n1\n1\n1\nred\nx\n";

// Labels run from "s0" up to the last place, all loaded from one file, since neither the file nor
// its contents have to be unique.
TEST_F(ResourceManagerTest, FullSpriteTableRefusesBeforeOpeningTheFile) {
  dir.writeFile("one.txt", ONE_FRAME);
  for (int i = 0; i < qw::MAX_SPRITES; i++) {
    ASSERT_EQ(rm.loadSprite("one.txt", "s" + std::to_string(i)), 0) << i;
  }
  // A file that does not exist: the full table is reported, not the file.
  EXPECT_EQ(rm.loadSprite("absent.txt", "extra"), -1);
  EXPECT_EQ(messagesFrom(loadingLine("extra", "absent.txt")),
            (Lines{loadingLine("extra", "absent.txt"),
                   "qw::ResourceManager::loadSprite() - Sprite array is full. Cannot load new "
                   "sprite."}));
  EXPECT_EQ(
      qwtest::logLevelOf(
          "qw::ResourceManager::loadSprite() - Sprite array is full. Cannot load new sprite."),
      "WARNING");
  EXPECT_EQ(rm.getSprite("extra"), nullptr);

  // Unloading one makes room for exactly one more.
  ASSERT_EQ(rm.unloadSprite("s250"), 0);
  EXPECT_EQ(rm.loadSprite("one.txt", "late"), 0);
  EXPECT_NE(rm.getSprite("late"), nullptr);
  // The second load after a single unload must fail again, which shows that exactly one place was
  // freed.
  EXPECT_EQ(rm.loadSprite("one.txt", "later"), -1);
  // The first and last of the original labels are still found, so removing one from the middle
  // lost neither end.
  EXPECT_NE(rm.getSprite("s0"), nullptr);
  EXPECT_NE(rm.getSprite("s499"), nullptr);
}

// Loading does not reject a label already in use. Look-up and unload both take the earliest entry,
// so unloading "dup" once removes "a" and uncovers "b".
TEST_F(ResourceManagerTest, DuplicateLabelsKeepBothAndFindTheFirst) {
  dir.writeFile("a.txt", "1\n1\n1\n1\nred\na\n");
  dir.writeFile("b.txt", "1\n1\n1\n1\nred\nb\n");
  ASSERT_EQ(rm.loadSprite("a.txt", "dup"), 0);
  ASSERT_EQ(rm.loadSprite("b.txt", "dup"), 0);
  ASSERT_NE(rm.getSprite("dup"), nullptr);
  EXPECT_EQ(rm.getSprite("dup")->getFrame(0).getString(), "a");
  ASSERT_EQ(rm.unloadSprite("dup"), 0);
  ASSERT_NE(rm.getSprite("dup"), nullptr);
  EXPECT_EQ(rm.getSprite("dup")->getFrame(0).getString(), "b");
}

TEST_F(ResourceManagerTest, UnloadingTheMiddleSpriteKeepsTheOthersInOrder) {
  dir.writeFile("one.txt", ONE_FRAME);
  ASSERT_EQ(rm.loadSprite("one.txt", "first"), 0);
  ASSERT_EQ(rm.loadSprite("one.txt", "second"), 0);
  ASSERT_EQ(rm.loadSprite("one.txt", "third"), 0);
  ASSERT_EQ(rm.loadSprite("one.txt", "first"), 0);  // a later twin of "first"
  // Taken before the unload, so the checks below show that the remaining sprites are the same
  // objects and not merely equal labels.
  qw::Sprite* p_first = rm.getSprite("first");
  qw::Sprite* p_third = rm.getSprite("third");

  EXPECT_EQ(rm.unloadSprite("second"), 0);
  // back() is the newest message, so each such check has to follow its call directly. A failed
  // getSprite() in between would add a line of its own.
  EXPECT_EQ(qwtest::logMessages().back(),
            "qw::ResourceManager::unloadSprite() - Unloading sprite with label 'second'.");
  EXPECT_EQ(qwtest::logLevelOf(qwtest::logMessages().back()), "DEBUG");
  EXPECT_EQ(rm.getSprite("first"), p_first);
  EXPECT_EQ(rm.getSprite("third"), p_third);
  EXPECT_EQ(rm.getSprite("second"), nullptr);
  EXPECT_EQ(qwtest::logMessages().back(),
            "qw::ResourceManager::getSprite() - Could not find loaded Sprite with label "
            "'second'.");
  EXPECT_EQ(qwtest::logLevelOf(qwtest::logMessages().back()), "WARNING");

  EXPECT_EQ(rm.unloadSprite("second"), -1);
  EXPECT_EQ(qwtest::logMessages().back(),
            "qw::ResourceManager::unloadSprite() - Could not find loaded Sprite with label "
            "'second'.");
  EXPECT_EQ(qwtest::logLevelOf(qwtest::logMessages().back()), "WARNING");

  // The earlier "first" goes first; the twin is then found.
  EXPECT_EQ(rm.unloadSprite("first"), 0);
  EXPECT_NE(rm.getSprite("first"), nullptr);
  // Both sprites have the same label and contents, so only the address tells the twin from the one
  // just unloaded.
  EXPECT_NE(rm.getSprite("first"), p_first);
  EXPECT_EQ(rm.getSprite("third"), p_third);
}

// Near misses on every side: different case, a trailing space and a mere prefix of the label must
// all fail.
TEST_F(ResourceManagerTest, SpriteLookUpIsExact) {
  EXPECT_EQ(rm.getSprite("hero"), nullptr);
  EXPECT_EQ(qwtest::logMessages().back(),
            "qw::ResourceManager::getSprite() - Could not find loaded Sprite with label 'hero'.");
  dir.writeFile("one.txt", ONE_FRAME);
  ASSERT_EQ(rm.loadSprite("one.txt", "hero"), 0);
  EXPECT_NE(rm.getSprite("hero"), nullptr);
  EXPECT_EQ(rm.getSprite("Hero"), nullptr);
  EXPECT_EQ(rm.getSprite("hero "), nullptr);
  EXPECT_EQ(rm.getSprite("her"), nullptr);
}

TEST_F(ResourceManagerTest, StartUpAndShutDown) {
  EXPECT_EQ(rm.getType(), "ResourceManager");
  EXPECT_FALSE(rm.isStarted());
  EXPECT_EQ(rm.startUp(), 0);
  EXPECT_TRUE(rm.isStarted());
  // A second startUp() still returns 0; only the log shows that it did nothing new. The second
  // shutDown() below behaves alike.
  EXPECT_EQ(rm.startUp(), 0);
  dir.writeFile("one.txt", ONE_FRAME);
  writeWav("beep.wav");
  ASSERT_EQ(rm.loadSprite("one.txt", "s"), 0);
  ASSERT_EQ(rm.loadSound("beep.wav", "beep"), 0);
  rm.shutDown();
  EXPECT_FALSE(rm.isStarted());
  rm.shutDown();
  // The six lines cover both repeated calls and both loads in order. They are compared before the
  // look-ups below, since the failed one logs a warning.
  EXPECT_EQ(messagesFrom("ResourceManager is started up."),
            (Lines{"ResourceManager is started up.", "ResourceManager is already started.",
                   loadingLine("s", "one.txt"),
                   "qw::ResourceManager::loadSound() - Loading sound with label 'beep' from file "
                   "'beep.wav'.",
                   "ResourceManager is shutting down.", "ResourceManager is already shut down."}));
  for (const char* line :
       {"ResourceManager is started up.", "ResourceManager is already started.",
        "ResourceManager is shutting down.", "ResourceManager is already shut down."})
    EXPECT_EQ(qwtest::logLevelOf(line), "INFO") << line;
  // Sprites are gone, sounds stay.
  EXPECT_EQ(rm.getSprite("s"), nullptr);
  // shutDown() treats the tables differently: it empties the sprites but leaves sounds loaded.
  EXPECT_NE(rm.getSound("beep"), nullptr);
  // Loading works while stopped.
  EXPECT_EQ(rm.loadSprite("one.txt", "s"), 0);
  EXPECT_NE(rm.getSprite("s"), nullptr);
}

// ---------------------------------------------------------------------------
// Sound table.

std::string soundLoading(const std::string& label, const std::string& file) {
  return "qw::ResourceManager::loadSound() - Loading sound with label '" + label + "' from file '" +
         file + "'.";
}

std::string musicLoading(const std::string& label, const std::string& file) {
  return "qw::ResourceManager::loadMusic() - Loading music with label '" + label + "' from file '" +
         file + "'.";
}

TEST_F(ResourceManagerTest, SoundLoadsUnderItsLabel) {
  writeWav("pop.wav");
  ASSERT_EQ(rm.loadSound("pop.wav", "pop"), 0);
  // A successful load logs nothing beyond its loading line, so this comparison must precede the
  // failing look-up of "Pop".
  EXPECT_EQ(messagesFrom(soundLoading("pop", "pop.wav")), (Lines{soundLoading("pop", "pop.wav")}));
  EXPECT_EQ(qwtest::logLevelOf(soundLoading("pop", "pop.wav")), "INFO");
  qw::Sound* p = rm.getSound("pop");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getLabel(), "pop");
  EXPECT_EQ(rm.getSound("Pop"), nullptr);
  EXPECT_EQ(qwtest::logMessages().back(),
            "qw::ResourceManager::getSound() - Could not find loaded Sound with label 'Pop'.");
  EXPECT_EQ(qwtest::logLevelOf(qwtest::logMessages().back()), "WARNING");
}

// The Sound fails first and logs its lines, then the manager adds its own error on getting the
// failure back, so the order of the lines follows the calls from the inside out.
TEST_F(ResourceManagerTest, MissingSoundFileLogsTheSoundWarningThenTheManagerError) {
  EXPECT_EQ(rm.loadSound("missing.wav", "gone"), -1);
  EXPECT_EQ(messagesFrom(soundLoading("gone", "missing.wav")),
            (Lines{soundLoading("gone", "missing.wav"),
                   "qw::Sound::loadSound() - Cannot decode 'missing.wav': No such file or "
                   "directory.",
                   "qw::Sound::loadSound() - Could not load sound file 'missing.wav'.",
                   "qw::ResourceManager::loadSound() - Unable to load Sound 'gone' from file."}));
  EXPECT_EQ(qwtest::logLevelOf("qw::Sound::loadSound() - Could not load sound file 'missing.wav'."),
            "WARNING");
  EXPECT_EQ(qwtest::logLevelOf(
                "qw::ResourceManager::loadSound() - Unable to load Sound 'gone' from file."),
            "ERROR");
  EXPECT_EQ(rm.getSound("gone"), nullptr);
}

TEST_F(ResourceManagerTest, FullSoundTableRefusesWithoutReadingTheFile) {
  writeWav("pop.wav");
  for (int i = 0; i < qw::MAX_SOUNDS; i++) {
    ASSERT_EQ(rm.loadSound("pop.wav", "p" + std::to_string(i)), 0) << i;
  }
  // The file does not exist, yet the log names the full table and has no decoding error, which
  // proves that the room is checked before the file is touched.
  EXPECT_EQ(rm.loadSound("absent.wav", "extra"), -1);
  EXPECT_EQ(messagesFrom(soundLoading("extra", "absent.wav")),
            (Lines{soundLoading("extra", "absent.wav"),
                   "qw::ResourceManager::loadSound() - Sound array is full. Cannot load new "
                   "Sound."}));
  EXPECT_EQ(qwtest::logLevelOf(qwtest::logMessages().back()), "WARNING");
  ASSERT_EQ(rm.unloadSound("p0"), 0);
  EXPECT_EQ(rm.loadSound("pop.wav", "late"), 0);
  EXPECT_EQ(rm.loadSound("pop.wav", "later"), -1);
  EXPECT_NE(rm.getSound("p49"), nullptr);
  EXPECT_NE(rm.getSound("late"), nullptr);
}

TEST_F(ResourceManagerTest, UnloadingTheFirstSoundKeepsTheOthersInOrder) {
  writeWav("pop.wav");
  ASSERT_EQ(rm.loadSound("pop.wav", "a"), 0);
  ASSERT_EQ(rm.loadSound("pop.wav", "b"), 0);
  ASSERT_EQ(rm.loadSound("pop.wav", "c"), 0);
  ASSERT_EQ(rm.loadSound("pop.wav", "b"), 0);  // a later twin of "b"
  // With two entries labelled "b", this is the earlier one. It must still be the one found after
  // "a" in front of it is gone.
  qw::Sound* p_b = rm.getSound("b");
  qw::Sound* p_c = rm.getSound("c");

  EXPECT_EQ(rm.unloadSound("a"), 0);
  EXPECT_EQ(qwtest::logMessages().back(),
            "qw::ResourceManager::unloadSound() - Unloading sound with label 'a'.");
  EXPECT_EQ(qwtest::logLevelOf(qwtest::logMessages().back()), "DEBUG");
  EXPECT_EQ(rm.getSound("b"), p_b);
  EXPECT_EQ(rm.getSound("c"), p_c);
  EXPECT_EQ(rm.getSound("a"), nullptr);
  EXPECT_EQ(rm.unloadSound("a"), -1);
  EXPECT_EQ(qwtest::logMessages().back(),
            "qw::ResourceManager::unloadSound() - Could not find loaded Sound with label 'a'.");
  EXPECT_EQ(qwtest::logLevelOf(qwtest::logMessages().back()), "WARNING");
  EXPECT_EQ(rm.unloadSound("b"), 0);
  EXPECT_NE(rm.getSound("b"), nullptr);
  // The address differs from p_b, so the entry now found is the twin that was loaded later.
  EXPECT_NE(rm.getSound("b"), p_b);
}

// ---------------------------------------------------------------------------
// Music table.

TEST_F(ResourceManagerTest, MissingMusicFileLogsTheMusicWarningThenTheManagerError) {
  EXPECT_EQ(rm.loadMusic("missing.wav", "tune"), -1);
  EXPECT_EQ(
      messagesFrom(musicLoading("tune", "missing.wav")),
      (Lines{musicLoading("tune", "missing.wav"),
             "qw::Music::loadMusic() - Cannot decode 'missing.wav': No such file or directory.",
             "qw::Music::loadMusic() - Could not associate music buffer with file 'missing.wav'.",
             "qw::ResourceManager::loadMusic() - Unable to load Music 'tune' from file."}));
  EXPECT_EQ(
      qwtest::logLevelOf(
          "qw::Music::loadMusic() - Could not associate music buffer with file 'missing.wav'."),
      "WARNING");
  EXPECT_EQ(qwtest::logLevelOf(
                "qw::ResourceManager::loadMusic() - Unable to load Music 'tune' from file."),
            "ERROR");
  EXPECT_EQ(rm.getMusic("tune"), nullptr);
}

TEST_F(ResourceManagerTest, UnloadedMusicIsNoLongerFound) {
  writeWav("tune.wav");
  ASSERT_EQ(rm.loadMusic("tune.wav", "tune"), 0);
  EXPECT_EQ(messagesFrom(musicLoading("tune", "tune.wav")),
            (Lines{musicLoading("tune", "tune.wav")}));
  ASSERT_NE(rm.getMusic("tune"), nullptr);
  EXPECT_EQ(rm.getMusic("tune")->getLabel(), "tune");
  EXPECT_EQ(rm.getMusic("Tune"), nullptr);

  // Unloading empties a music's label, so "" could match entries that are already unloaded. It is
  // therefore refused with its own warning rather than looked up.
  EXPECT_EQ(rm.unloadMusic(""), -1);
  EXPECT_EQ(qwtest::logMessages().back(),
            "qw::ResourceManager::unloadMusic() - Cannot unload Music with label \"\". Ignoring.");
  EXPECT_EQ(qwtest::logLevelOf(qwtest::logMessages().back()), "WARNING");
  EXPECT_NE(rm.getMusic("tune"), nullptr);

  EXPECT_EQ(rm.unloadMusic("tune"), 0);
  EXPECT_EQ(qwtest::logMessages().back(),
            "qw::ResourceManager::unloadMusic() - Unloading music with label 'tune'.");
  EXPECT_EQ(qwtest::logLevelOf(qwtest::logMessages().back()), "DEBUG");
  EXPECT_EQ(rm.getMusic("tune"), nullptr);
  EXPECT_EQ(qwtest::logMessages().back(),
            "qw::ResourceManager::getMusic() - Could not find loaded Music with label 'tune'.");
  EXPECT_EQ(qwtest::logLevelOf(qwtest::logMessages().back()), "WARNING");
  // The emptied label does not make the unloaded music reachable either.
  EXPECT_EQ(rm.getMusic(""), nullptr);
  // A second unload fails like an unknown label, because the entry no longer carries the name
  // "tune".
  EXPECT_EQ(rm.unloadMusic("tune"), -1);
  EXPECT_EQ(qwtest::logMessages().back(),
            "qw::ResourceManager::unloadMusic() - Could not find loaded Music with label 'tune'.");
  EXPECT_EQ(qwtest::logLevelOf(qwtest::logMessages().back()), "WARNING");
}

TEST_F(ResourceManagerTest, ShutDownStopsMusicButKeepsItLoaded) {
  writeWav("tune.wav");
  // shutDown() on a manager that is not started only logs that it is already shut down, so the
  // manager has to be started for the music to be stopped.
  ASSERT_EQ(rm.startUp(), 0);
  ASSERT_EQ(rm.loadMusic("tune.wav", "tune"), 0);
  qw::Music* p_music = rm.getMusic("tune");
  ASSERT_NE(p_music, nullptr);
  p_music->play(true);
  ASSERT_TRUE(p_music->isPlaying());
  rm.shutDown();
  EXPECT_FALSE(p_music->isPlaying());
  // The same pointer shows that the music was stopped in place, not dropped and loaded again.
  // Sprites, by contrast, do not survive shutDown().
  EXPECT_EQ(rm.getMusic("tune"), p_music);
}

TEST_F(ResourceManagerTest, FullMusicTableRefusesWithoutReadingTheFile) {
  fillMusic();
  EXPECT_EQ(rm.loadMusic("absent.wav", "extra"), -1);
  EXPECT_EQ(messagesFrom(musicLoading("extra", "absent.wav")),
            (Lines{musicLoading("extra", "absent.wav"), music_full}));
  EXPECT_EQ(qwtest::logLevelOf(musicLoading("extra", "absent.wav")), "INFO");
  EXPECT_EQ(qwtest::logLevelOf(music_full), "WARNING");
  EXPECT_EQ(rm.getMusic("extra"), nullptr);
  // -1 skips nothing: the refused load must not have displaced any of the loaded entries.
  expectMusicFoundBut(-1);
}

TEST_F(ResourceManagerTest, FullMusicTableReusesThePlaceOfStoppedUnloadedMusic) {
  fillMusic();
  ASSERT_EQ(rm.unloadMusic("m10"), 0);
  // Being stopped is the condition for reuse; unloaded music that still plays keeps its place, as
  // the next test shows.
  ASSERT_FALSE(music[10]->isPlaying());
  // A failing file leaves the table as it was, the unloaded music included.
  EXPECT_EQ(rm.loadMusic("absent.wav", "new"), -1);
  // This succeeds only if the failed load just before did not use up the place of "m10".
  EXPECT_EQ(rm.loadMusic("tune.wav", "new"), 0);
  ASSERT_NE(rm.getMusic("new"), nullptr);
  EXPECT_EQ(rm.getMusic("new")->getLabel(), "new");
  // Index 10 is left out, as its label was emptied and its place now belongs to "new".
  expectMusicFoundBut(10);
  // No unloaded music is left to make room.
  EXPECT_EQ(rm.loadMusic("tune.wav", "newer"), -1);
  EXPECT_EQ(qwtest::logMessages().back(), music_full);
  expectMusicFoundBut(10);
}

TEST_F(ResourceManagerTest, FullMusicTableKeepsUnloadedMusicThatIsPlaying) {
  fillMusic();
  // Started before the unload, so that the music is unloaded while it plays.
  music[5]->play(true);
  ASSERT_TRUE(music[5]->isPlaying());
  ASSERT_EQ(rm.unloadMusic("m5"), 0);
  // The table has one unloaded entry, but that one is playing, so there is no place to reuse and
  // the load is refused.
  EXPECT_EQ(rm.loadMusic("tune.wav", "new"), -1);
  EXPECT_EQ(qwtest::logMessages().back(), music_full);
  // Still alive and playing, only unreachable by label.
  EXPECT_TRUE(music[5]->isPlaying());
  EXPECT_EQ(rm.getMusic("m5"), nullptr);
  music[5]->stop();
  // The same load that was refused above now works. Only the stop() lies between them, so it is
  // what made the place free. music[5] is not used after this point.
  EXPECT_EQ(rm.loadMusic("tune.wav", "new"), 0);
  EXPECT_NE(rm.getMusic("new"), nullptr);
  expectMusicFoundBut(5);
}

}  // namespace
