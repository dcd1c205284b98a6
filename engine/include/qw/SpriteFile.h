#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include <qw/Sprite.h>
#include <qw/detail/SaveMacros.h>

namespace qw {

/// The most frames, columns and rows a sprite file may give (lines 1 to 3).
const int MAX_SPRITE_FRAMES = 256;
const int MAX_SPRITE_WIDTH = 256;
const int MAX_SPRITE_HEIGHT = 256;
/// The bytes of the largest sprite file the limits allow, written without
/// leading zeros: three number lines of three digits (256), the slowdown's
/// ten (2147483647), the longest colour word ("magenta"), then the rows of
/// the most frames of the largest size, every line ended by a carriage return
/// and a line feed. A longer file is refused before it is read.
const long long MAX_SPRITE_FILE_BYTES =
    3 * (3 + 2) + (10 + 2) + (7 + 2) +
    static_cast<long long>(MAX_SPRITE_FRAMES) * MAX_SPRITE_HEIGHT * (MAX_SPRITE_WIDTH + 2);

/// A sprite file whose first line is this (and nothing else, but a carriage
/// return) holds UTF-8: its header follows on lines 2 to 6 and each frame row
/// holds `width` UTF-8 characters, one code point per cell. A file without it
/// holds bytes, one per cell (its first line, the frame count, holds digits
/// only, so it never reads as the marker).
const char* const UTF8_SPRITE_MARKER = "#utf-8";
/// The bytes of the largest UTF-8 sprite file: the marker's line, the header
/// of the largest sprite file, and its rows of characters of four bytes.
const long long MAX_UTF8_SPRITE_FILE_BYTES =
    (6 + 2) + 3 * (3 + 2) + (10 + 2) + (7 + 2) +
    static_cast<long long>(MAX_SPRITE_FRAMES) * MAX_SPRITE_HEIGHT * (4 * MAX_SPRITE_WIDTH + 2);

/// What the first failed check of a sprite file found. The checks run in file
/// order: opening (a regular file of at most MAX_SPRITE_FILE_BYTES, or
/// MAX_UTF8_SPRITE_FILE_BYTES when it starts with the marker), the four number
/// lines, the colour line, then the frame rows.
enum class SpriteFileProblem {
  NONE,               ///< the file holds a sprite
  CANNOT_OPEN,        ///< the file could not be opened or read
  NOT_REGULAR_FILE,   ///< a folder, a device, a FIFO ...: nothing is read from it
  FILE_TOO_LARGE,     ///< longer than MAX_SPRITE_FILE_BYTES: nothing is read from it
  NUMBER_TOO_SMALL,   ///< a line 1 to 4 reads below 1 (line 4: below 0)
  NUMBER_NOT_DIGITS,  ///< a line 1 to 4 holds something besides the digits 0 to 9
  NUMBER_TOO_LARGE,   ///< a line 1 to 3 reads above its MAX_SPRITE_ limit, line 4 above 2^31 - 1
  UNKNOWN_COLOR,      ///< line 5 is not one of the eight colour words
  ROW_WIDTH,  ///< a frame row is not `width` bytes (UTF-8: characters) long (a missing one is 0)
  BAD_UTF8,   ///< a frame row of a UTF-8 file is not valid UTF-8
};

/// The four number lines of a sprite file, as far as they were read and
/// passed; the rest stay 0.
struct SpriteFileHeader {
  int frame_count = 0;
  int width = 0;
  int height = 0;
  int slowdown = 0;
};

/// One sprite file read and checked (format in docs/guide.md) without logging:
/// either the sprite, or the first problem with the line it was found on and
/// the loader's words for it. ResourceManager::loadSprite() logs those words;
/// qw-sprite explains them. A line past the end of the file reads as empty,
/// so a file that ends early fails the first check that needs what is missing.
class SpriteFile {
 public:
  /// Reads the file `filename` (bytes as they are; CR LF line ends read as LF).
  /// Opens it without waiting (a FIFO never blocks) and reads it only when
  /// the opened file is a regular one of at most MAX_SPRITE_FILE_BYTES.
  static SpriteFile read(const std::string& filename);
  /// Reads a sprite file's contents from `in`.
  static SpriteFile parse(std::istream& in);

  SpriteFileProblem getProblem() const;
  /// The line of the problem, counting from 1 (the marker line of a UTF-8
  /// file too); 0 for NONE and the opening problems.
  long long getLineNumber() const;
  /// Whether the file starts with UTF8_SPRITE_MARKER: its header lines are
  /// then lines 2 to 6, and its rows are read as UTF-8.
  bool isUtf8() const;
  /// The line number of the header line `field` (1: frame count ... 5: colour).
  long long headerLine(int field) const;
  /// That line as read, its carriage return removed ("" past the end).
  const std::string& getLine() const;
  /// Whether that line lies past the last line of the file.
  bool isPastEnd() const;
  const SpriteFileHeader& getHeader() const;
  /// The loader's message for the problem, such as "Line 1: Frame count 0.
  /// Expected frame count greater than 0." or "Line 1: Frame count 300.
  /// Expected frame count of at most 256." (a number as written, however
  /// long; the line as numbered in the file, so "Line 2: Frame count ..." in
  /// a UTF-8 file), "Line 7: Invalid UTF-8 at byte 3." (counting from 1); the
  /// reason a file is not read, "not a regular file" or "larger than 16908324
  /// bytes"; "" for NONE and CANNOT_OPEN.
  std::string getMessage() const;

  /// The sprite, unlabelled, handed over once: null after that, and when
  /// there is a problem.
  std::unique_ptr<Sprite> takeSprite();

 private:
  SpriteFile() = default;

  SpriteFileProblem m_problem = SpriteFileProblem::NONE;
  long long m_line_number = 0;
  std::string m_line;
  bool m_past_end = false;
  bool m_utf8 = false;
  SpriteFileHeader m_header;
  long long m_value = 0;     ///< a row's length, or the place of its first bad byte
  std::string m_value_text;  ///< a number line's value as read, in decimal
  std::unique_ptr<Sprite> m_p_sprite;
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
