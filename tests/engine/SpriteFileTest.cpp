// Tests of qw::SpriteFile: which problem each broken file has, on which line,
// with the loader's words for it; the sprite of a good file; reading from disk.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <qw/LogManager.h>
#include <qw/Sprite.h>
#include <qw/SpriteFile.h>

#include "TestSupport.h"

namespace {

using Problem = qw::SpriteFileProblem;

// Feeds the text to the reader through a string stream, so these cases need no disk. The stream is
// gone once this returns, so the result has to stand on its own: the tests ask it for its problem,
// line, header and sprite only afterwards. Problems of the file itself, such as its size or kind,
// are tested through read() further down.
qw::SpriteFile parse(const std::string& contents) {
  std::istringstream in(contents);
  return qw::SpriteFile::parse(in);
}

// Runs a table of broken files through parse() and checks everything a failed result reports. To
// add a case, count lines from 1 in the whole file, the marker line included, and give the message
// word for word.
TEST(SpriteFileTest, ProblemLineAndMessage) {
  struct Case {
    const char* name;
    // Built from a C string literal, so a zero byte inside a case would end its contents there.
    std::string contents;
    Problem problem;
    long long line_number;
    // The line at fault as it stands in the file, less its line end: a leading space or a byte
    // order mark stays, while the carriage return of a CR LF file is gone.
    std::string line;
    bool past_end;
    // For a bad number the message shows the value read up to the first character that does not
    // fit, not the whole line: "3x" is reported as width 3 and "#UTF-8" as frame count 0. That is
    // why a NUMBER_NOT_DIGITS message can say "Sprite width 3. Expected width greater than 0."
    std::string message;
  };
  // Joined to the "1" at run time because a \x escape takes in every hex digit after it; written
  // in one literal, the 1 would become part of the last escape.
  const std::string bom = "\xEF\xBB\xBF";
  // Some literals below are split for the same reason, as in "\x80" "a". The order of checks shows
  // in "0300x": the 300 is already over 256 when the letter is reached, so the problem is
  // NUMBER_TOO_LARGE and not NUMBER_NOT_DIGITS.
  const std::vector<Case> cases = {
      {"zero frames", "0\n3\n1\n4\nred\nabc\n", Problem::NUMBER_TOO_SMALL, 1, "0", false,
       "Line 1: Frame count 0. Expected frame count greater than 0."},
      {"negative slowdown", "1\n3\n1\n-2\nred\nabc\n", Problem::NUMBER_TOO_SMALL, 4, "-2", false,
       "Line 4: Sprite slowdown -2. Expected slowdown of 0 or more."},
      {"leading space", " 1\n3\n1\n4\nred\nabc\n", Problem::NUMBER_NOT_DIGITS, 1, " 1", false,
       "Line 1: Frame count 1. Expected frame count greater than 0."},
      {"byte order mark", bom + "1\n3\n1\n4\nred\nabc\n", Problem::NUMBER_TOO_SMALL, 1, bom + "1",
       false, "Line 1: Frame count 0. Expected frame count greater than 0."},
      {"digit and letter", "1\n3x\n1\n4\nred\nabc\n", Problem::NUMBER_NOT_DIGITS, 2, "3x", false,
       "Line 2: Sprite width 3. Expected width greater than 0."},
      {"too large", "1\n3\n99999999999\n4\nred\nabc\n", Problem::NUMBER_TOO_LARGE, 3, "99999999999",
       false, "Line 3: Sprite height 99999999999. Expected height of at most 256."},
      {"one frame too many", "257\n3\n1\n4\nred\nabc\n", Problem::NUMBER_TOO_LARGE, 1, "257", false,
       "Line 1: Frame count 257. Expected frame count of at most 256."},
      {"too large before a letter", "1\n0300x\n1\n4\nred\nabc\n", Problem::NUMBER_TOO_LARGE, 2,
       "0300x", false, "Line 2: Sprite width 300. Expected width of at most 256."},
      {"far below 0", "-000000000000000000000012345678901234\n", Problem::NUMBER_TOO_SMALL, 1,
       "-000000000000000000000012345678901234", false,
       "Line 1: Frame count -12345678901234. Expected frame count greater than 0."},
      {"empty file", "", Problem::NUMBER_TOO_SMALL, 1, "", true,
       "Line 1: Frame count 0. Expected frame count greater than 0."},
      {"capital colour", "1\n3\n1\n4\nCyan\nabc\n", Problem::UNKNOWN_COLOR, 5, "Cyan", false,
       "Line 5: Invalid Sprite color."},
      {"ends after the header", "1\n3\n1\n4\n", Problem::UNKNOWN_COLOR, 5, "", true,
       "Line 5: Invalid Sprite color."},
      {"short row", "2\n5\n3\n1\ngreen\naaaaa\naaaaa\naaaaa\nbbbbb\nbbbb\nbbbbb\n",
       Problem::ROW_WIDTH, 10, "bbbb", false, "Line 10: Line width 4, expected 5."},
      {"non-ASCII row", "1\n2\n1\n0\nred\na\xC3\xA9\n", Problem::ROW_WIDTH, 6, "a\xC3\xA9", false,
       "Line 6: Line width 3, expected 2."},
      // A file whose last line has no line feed ends there as well.
      {"ends before its last frame", "2\n2\n1\n0\nred\nab", Problem::ROW_WIDTH, 7, "", true,
       "Line 7: Line width 0, expected 2."},
      {"empty row inside the file", "2\n2\n1\n0\nred\nab\n\nzz\n", Problem::ROW_WIDTH, 7, "", false,
       "Line 7: Line width 0, expected 2."},
      // A first line like the marker but not it is a bad frame count, as ever.
      {"marker in capitals", "#UTF-8\n1\n2\n1\n0\nred\nab\n", Problem::NUMBER_TOO_SMALL, 1,
       "#UTF-8", false, "Line 1: Frame count 0. Expected frame count greater than 0."},
      {"marker after a space", " #utf-8\n1\n2\n1\n0\nred\nab\n", Problem::NUMBER_TOO_SMALL, 1,
       " #utf-8", false, "Line 1: Frame count 0. Expected frame count greater than 0."},
      // UTF-8 files: lines as numbered in the file, the marker's included.
      {"UTF-8: only the marker", "#utf-8\n", Problem::NUMBER_TOO_SMALL, 2, "", true,
       "Line 2: Frame count 0. Expected frame count greater than 0."},
      {"UTF-8: a bad width", "#utf-8\n1\n2x\n1\n0\nred\nab\n", Problem::NUMBER_NOT_DIGITS, 3, "2x",
       false, "Line 3: Sprite width 2. Expected width greater than 0."},
      {"UTF-8: slowdown too large", "#utf-8\n1\n2\n1\n2147483648\nred\nab\n",
       Problem::NUMBER_TOO_LARGE, 5, "2147483648", false,
       "Line 5: Sprite slowdown 2147483648. Expected slowdown of at most 2147483647."},
      {"UTF-8: a bad colour", "#utf-8\n1\n2\n1\n0\nrot\nab\n", Problem::UNKNOWN_COLOR, 6, "rot",
       false, "Line 6: Invalid Sprite color."},
      // Widths count characters: "a\u00e9" is 2 wide, "\u2665\u2665\u2665" 3.
      {"UTF-8: a row too wide",
       "#utf-8\n1\n2\n2\n0\nred\na\xC3\xA9\n\xE2\x99\xA5\xE2\x99\xA5\xE2\x99\xA5\n",
       Problem::ROW_WIDTH, 8, "\xE2\x99\xA5\xE2\x99\xA5\xE2\x99\xA5", false,
       "Line 8: Line width 3, expected 2."},
      {"UTF-8: ends before a row", "#utf-8\n1\n2\n2\n0\nred\n\xC3\xA9\xC3\xA9\n",
       Problem::ROW_WIDTH, 8, "", true, "Line 8: Line width 0, expected 2."},
      // Malformed UTF-8, the place of the first bad byte counting from 1.
      {"UTF-8: a Latin-1 byte", "#utf-8\n1\n3\n1\n0\nred\nca\xE9\n", Problem::BAD_UTF8, 7, "ca\xE9",
       false, "Line 7: Invalid UTF-8 at byte 3."},
      {"UTF-8: a lone continuation byte",
       "#utf-8\r\n1\r\n2\r\n1\r\n0\r\nred\r\n\x80"
       "a\r\n",
       Problem::BAD_UTF8, 7,
       "\x80"
       "a",
       false, "Line 7: Invalid UTF-8 at byte 1."},
      {"UTF-8: cut short", "#utf-8\n1\n2\n1\n0\nred\na\xE2\x99\n", Problem::BAD_UTF8, 7,
       "a\xE2\x99", false, "Line 7: Invalid UTF-8 at byte 2."},
      {"UTF-8: overlong", "#utf-8\n1\n2\n1\n0\nred\n\xC0\xAFx\n", Problem::BAD_UTF8, 7, "\xC0\xAFx",
       false, "Line 7: Invalid UTF-8 at byte 1."},
      {"UTF-8: a surrogate", "#utf-8\n1\n2\n1\n0\nred\nx\xED\xA0\x80\n", Problem::BAD_UTF8, 7,
       "x\xED\xA0\x80", false, "Line 7: Invalid UTF-8 at byte 2."},
      {"UTF-8: past U+10FFFF", "#utf-8\n1\n2\n1\n0\nred\n\xF4\x90\x80\x80x\n", Problem::BAD_UTF8, 7,
       "\xF4\x90\x80\x80x", false, "Line 7: Invalid UTF-8 at byte 1."},
      {"UTF-8: second frame", "#utf-8\n2\n1\n1\n0\nred\n\xC3\xA9\n\xFF\n", Problem::BAD_UTF8, 8,
       "\xFF", false, "Line 8: Invalid UTF-8 at byte 1."},
  };
  for (const Case& c : cases) {
    // The checks below do not stop the test, so the trace is what ties a failure to its row of the
    // table.
    SCOPED_TRACE(c.name);
    qw::SpriteFile file = parse(c.contents);
    EXPECT_EQ(file.getProblem(), c.problem);
    EXPECT_EQ(file.getLineNumber(), c.line_number);
    EXPECT_EQ(file.getLine(), c.line);
    EXPECT_EQ(file.isPastEnd(), c.past_end);
    EXPECT_EQ(file.getMessage(), c.message);
    EXPECT_EQ(file.takeSprite(), nullptr);
  }
}

// The header of a failed file can still be asked for, and it shows how far reading got.
TEST(SpriteFileTest, HeaderKeepsWhatPassedBeforeTheProblem) {
  qw::SpriteFile file = parse("3\n7\n0\n4\nred\n");
  EXPECT_EQ(file.getProblem(), Problem::NUMBER_TOO_SMALL);
  EXPECT_EQ(file.getHeader().frame_count, 3);
  EXPECT_EQ(file.getHeader().width, 7);
  EXPECT_EQ(file.getHeader().height, 0);
  EXPECT_EQ(file.getHeader().slowdown, 0);

  file = parse("2\n5\n3\n1\ngreen\naaaaa\n");
  EXPECT_EQ(file.getProblem(), Problem::ROW_WIDTH);
  EXPECT_EQ(file.getHeader().frame_count, 2);
  EXPECT_EQ(file.getHeader().width, 5);
  EXPECT_EQ(file.getHeader().height, 3);
  EXPECT_EQ(file.getHeader().slowdown, 1);
}

TEST(SpriteFileTest, GoodFileGivesItsSpriteOnce) {
  // CR LF line ends, an empty slowdown line, and a line after the last frame.
  qw::SpriteFile file = parse("2\r\n3\r\n2\r\n\r\nyellow\r\nab \r\n  c\r\ndef\r\nghi\r\nextra\r\n");
  EXPECT_EQ(file.getProblem(), Problem::NONE);
  // Lines count from 1, so 0 means that no line is at fault.
  EXPECT_EQ(file.getLineNumber(), 0);
  EXPECT_EQ(file.getMessage(), "");
  EXPECT_EQ(file.getHeader().frame_count, 2);
  // Ownership passes to the caller here, which is why the second call below gives null.
  const std::unique_ptr<qw::Sprite> p_sprite = file.takeSprite();
  // Has to be an ASSERT, since the lines below dereference the pointer.
  ASSERT_NE(p_sprite, nullptr);
  EXPECT_EQ(file.takeSprite(), nullptr);
  EXPECT_EQ(p_sprite->getLabel(), "");
  EXPECT_EQ(p_sprite->getWidth(), 3);
  EXPECT_EQ(p_sprite->getHeight(), 2);
  // An empty number line reads as 0, which the slowdown allows. The same empty line as a frame
  // count, width or height would be too small.
  EXPECT_EQ(p_sprite->getSlowdown(), 0);
  EXPECT_EQ(p_sprite->getColor(), qw::YELLOW);
  ASSERT_EQ(p_sprite->getFrameCount(), 2);
  // Rows are joined with nothing between them: "ab " and "  c" make the 6 cells of a 3 x 2 frame,
  // so the spaces at the ends of rows count.
  EXPECT_EQ(p_sprite->getFrame(0).getString(), "ab   c");
  EXPECT_EQ(p_sprite->getFrame(1).getString(), "defghi");
}

// A file marked UTF-8 holds a code point per cell; the string of a frame is
// their UTF-8. An unmarked file with the same rows holds their bytes.
TEST(SpriteFileTest, UTF8FileGivesFramesOfCodePoints) {
  // Two frames of 3 x 2 characters, with characters of one to four bytes. The first row is 3
  // characters but 3 + 1 + 2 = 6 bytes, the width the unmarked file further down is refused for.
  const std::string rows =
      "\xE2\x99\xA5 \xC3\xA9\n\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80\n"
      "\xF0\x9F\x90\x9B"
      "ab\nabc\n";
  // The line after the last frame holds a byte that is never valid in UTF-8. The file still has to
  // load, so text after the last frame must not be checked.
  qw::SpriteFile file = parse("#utf-8\r\n2\r\n3\r\n2\r\n5\r\ncyan\r\n" + rows + "extra\xFF\n");
  ASSERT_EQ(file.getProblem(), Problem::NONE) << file.getMessage();
  EXPECT_TRUE(file.isUtf8());
  EXPECT_EQ(file.headerLine(1), 2);
  const std::unique_ptr<qw::Sprite> p_sprite = file.takeSprite();
  ASSERT_NE(p_sprite, nullptr);
  EXPECT_EQ(p_sprite->getWidth(), 3);
  EXPECT_EQ(p_sprite->getHeight(), 2);
  EXPECT_EQ(p_sprite->getSlowdown(), 5);
  EXPECT_EQ(p_sprite->getColor(), qw::CYAN);
  ASSERT_EQ(p_sprite->getFrameCount(), 2);
  const qw::Frame first = p_sprite->getFrame(0);
  EXPECT_TRUE(first.hasCodePoints());
  EXPECT_EQ(first.getCodePoints(), U"\u2665 \u00e9\u2500\u2500\u2500");
  EXPECT_EQ(first.getString(), "\xE2\x99\xA5 \xC3\xA9\xE2\x94\x80\xE2\x94\x80\xE2\x94\x80");
  // No split is needed in this literal: \U takes exactly eight digits, so the "ab" after it stays
  // text.
  EXPECT_EQ(p_sprite->getFrame(1).getCodePoints(), U"\U0001F41Bababc");

  // Without the marker the same rows are bytes: too wide.
  qw::SpriteFile bytes = parse("2\n3\n2\n5\ncyan\n" + rows);
  EXPECT_FALSE(bytes.isUtf8());
  EXPECT_EQ(bytes.getProblem(), Problem::ROW_WIDTH);
  EXPECT_EQ(bytes.getMessage(), "Line 6: Line width 6, expected 3.");
  // An ASCII file loads as bytes, exactly as before.
  qw::SpriteFile ascii = parse("1\n3\n1\n0\nred\nabc\n");
  const std::unique_ptr<qw::Sprite> p_ascii = ascii.takeSprite();
  ASSERT_NE(p_ascii, nullptr);
  // The marker decides how cells are held, not the characters in the rows.
  EXPECT_FALSE(p_ascii->getFrame(0).hasCodePoints());
  EXPECT_EQ(p_ascii->getFrame(0).getString(), "abc");
}

// The largest sprite the limits allow, written as the size limit reckons
// it, is exactly that long and loads; one byte more is not read.
TEST(SpriteFileTest, TheLargestSpriteFileLoadsAndOneByteMoreIsRefused) {
  // Files are written through this object and then read by bare name, so it must outlive every
  // read in the test.
  qwtest::ScopedWorkDir dir(false);
  // Each header line is as long as its limit lets it be, with a two-byte line end: 3 x 5 bytes for
  // the 256s, 12 for the slowdown and 9 for the longest colour word make 36.
  std::string contents = std::to_string(qw::MAX_SPRITE_FRAMES) + "\r\n" +
                         std::to_string(qw::MAX_SPRITE_WIDTH) + "\r\n" +
                         std::to_string(qw::MAX_SPRITE_HEIGHT) + "\r\n2147483647\r\nmagenta\r\n";
  const std::string row = std::string(static_cast<std::size_t>(qw::MAX_SPRITE_WIDTH), '#') + "\r\n";
  // 256 x 256 = 65536 rows of 258 bytes are 16908288 bytes; with the 36 of the header that gives
  // the 16908324 expected below.
  for (int r = 0; r < qw::MAX_SPRITE_FRAMES * qw::MAX_SPRITE_HEIGHT; r++)
    contents += row;
  EXPECT_EQ(static_cast<long long>(contents.size()), qw::MAX_SPRITE_FILE_BYTES);
  // Pins the limit as a plain number, so a change to one of the sprite limits shows up here and in
  // the message checked below.
  EXPECT_EQ(qw::MAX_SPRITE_FILE_BYTES, 16908324);

  dir.writeFile("largest.txt", contents);
  qw::SpriteFile largest = qw::SpriteFile::read("largest.txt");
  EXPECT_EQ(largest.getProblem(), Problem::NONE);
  const std::unique_ptr<qw::Sprite> p_sprite = largest.takeSprite();
  ASSERT_NE(p_sprite, nullptr);
  EXPECT_EQ(p_sprite->getFrameCount(), qw::MAX_SPRITE_FRAMES);
  EXPECT_EQ(p_sprite->getSlowdown(), 2147483647);

  // The added byte comes after the last frame, where parsing would ignore it, so the size alone is
  // what gets this file refused.
  dir.writeFile("larger.txt", contents + "\n");
  const qw::SpriteFile larger = qw::SpriteFile::read("larger.txt");
  EXPECT_EQ(larger.getProblem(), Problem::FILE_TOO_LARGE);
  EXPECT_EQ(larger.getMessage(), "larger than 16908324 bytes");
  // The problem concerns the whole file, so no line is named.
  EXPECT_EQ(larger.getLineNumber(), 0);

  // A UTF-8 file may hold four bytes a cell.
  std::string utf8 = std::string(qw::UTF8_SPRITE_MARKER) + "\r\n" +
                     contents.substr(0, contents.find("magenta\r\n") + 9);
  std::string wide_row;
  for (int c = 0; c < qw::MAX_SPRITE_WIDTH; c++)
    wide_row += "\xF0\x9F\x90\x9B";
  wide_row += "\r\n";
  for (int r = 0; r < qw::MAX_SPRITE_FRAMES * qw::MAX_SPRITE_HEIGHT; r++)
    utf8 += wide_row;
  // The marker line adds 8 bytes, and a row is now 256 x 4 + 2 = 1026 bytes long.
  EXPECT_EQ(static_cast<long long>(utf8.size()), qw::MAX_UTF8_SPRITE_FILE_BYTES);
  dir.writeFile("largest-utf8.txt", utf8);
  qw::SpriteFile largest_utf8 = qw::SpriteFile::read("largest-utf8.txt");
  EXPECT_EQ(largest_utf8.getProblem(), Problem::NONE) << largest_utf8.getMessage();
  EXPECT_TRUE(largest_utf8.isUtf8());
  dir.writeFile("larger-utf8.txt", utf8 + "\n");
  const qw::SpriteFile larger_utf8 = qw::SpriteFile::read("larger-utf8.txt");
  EXPECT_EQ(larger_utf8.getProblem(), Problem::FILE_TOO_LARGE);
  EXPECT_EQ(larger_utf8.getMessage(),
            "larger than " + std::to_string(qw::MAX_UTF8_SPRITE_FILE_BYTES) + " bytes");
  // Unmarked, as long a file is refused.
  dir.writeFile("unmarked.txt", utf8.substr(8));
  EXPECT_EQ(qw::SpriteFile::read("unmarked.txt").getProblem(), Problem::FILE_TOO_LARGE);

  // The name looks like that of a sprite file, so the refusal has to come from what the entry is.
  std::filesystem::create_directory("folder.txt");
  const qw::SpriteFile folder = qw::SpriteFile::read("folder.txt");
  EXPECT_EQ(folder.getProblem(), Problem::NOT_REGULAR_FILE);
  EXPECT_EQ(folder.getMessage(), "not a regular file");
}

TEST(SpriteFileTest, ReadsFromDiskWithoutLogging) {
  qwtest::ScopedWorkDir dir(false);
  // The log must be open before the reads; otherwise a message written by them could go unnoticed.
  ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
  dir.writeFile("good.txt", "1\n2\n1\n0\nblue\n<>\n");
  dir.writeFile("bad.txt", "1\n2\n1\n0\nBlue\n<>\n");

  qw::SpriteFile good = qw::SpriteFile::read("good.txt");
  EXPECT_EQ(good.getProblem(), Problem::NONE);
  const std::unique_ptr<qw::Sprite> p_sprite = good.takeSprite();
  ASSERT_NE(p_sprite, nullptr);
  EXPECT_EQ(p_sprite->getFrame(0).getString(), "<>");
  // The capital in "Blue" makes the colour unknown, so a failure from parsing is covered as well
  // as one from opening.
  EXPECT_EQ(qw::SpriteFile::read("bad.txt").getProblem(), Problem::UNKNOWN_COLOR);
  const qw::SpriteFile missing = qw::SpriteFile::read("missing.txt");
  EXPECT_EQ(missing.getProblem(), Problem::CANNOT_OPEN);
  EXPECT_EQ(missing.getLineNumber(), 0);
  // Unlike a file that is too large or not regular, one that cannot be opened comes with no words
  // of its own.
  EXPECT_EQ(missing.getMessage(), "");

  qw::LogManager::getInstance().shutDown();
  const std::vector<std::string> expected = {"LogManager is started up.",
                                             "LogManager is shutting down."};
  // Compares the whole list, so a single message from the good, bad or missing file would fail the
  // test. The shutdown message is expected too, so the log is read after shutDown().
  EXPECT_EQ(qwtest::logMessages(), expected);
}

}  // namespace
