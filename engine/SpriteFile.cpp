#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <istream>
#include <streambuf>
#include <utility>

#include <qw/Color.h>
#include <qw/Frame.h>
#include <qw/SpriteFile.h>
#include <qw/utility.h>

namespace qw {

namespace {

// Hands out the lines of a sprite file one by one, carriage return removed.
// Every read past the end of the file gives an empty line.
class LineReader {
 public:
  explicit LineReader(std::istream& in) : m_in(in) {}

  std::string next() {
    std::string line;
    m_past_end = !std::getline(m_in, line);
    if (m_past_end) {
      line.clear();
    }
    discardCarriageReturn(line);
    m_line_number++;
    return line;
  }

  // Number of the line returned last, counting from 1; wide enough for any
  // frame count times height.
  long long lineNumber() const { return m_line_number; }
  // Whether the line returned last lay past the end of the file.
  bool pastEnd() const { return m_past_end; }

 private:
  std::istream& m_in;
  long long m_line_number = 0;
  bool m_past_end = false;
};

// A number line as read: the way atoi reads (leading white space, one
// optional sign, then digits up to the first other character; no digits give
// 0), but with no bound: `value` saturates past the 32-bit range, `text` keeps
// the number in decimal as written, leading zeros dropped.
struct NumberRead {
  long long value = 0;
  std::string text;
};

NumberRead readNumber(const std::string& line) {
  std::string::size_type i = 0;
  while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) {
    i++;
  }
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
    negative = line[i] == '-';
    i++;
  }
  const long long saturated = static_cast<long long>(INT_MAX) + 1;
  NumberRead number;
  for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); i++) {
    if (number.text.empty() && line[i] == '0') {
      continue;
    }
    number.text.push_back(line[i]);
    number.value = std::min(saturated, number.value * 10 + (line[i] - '0'));
  }
  if (number.text.empty()) {
    number.text = "0";
  } else if (negative) {
    number.text.insert(0, 1, '-');
    number.value = -number.value;
  }
  return number;
}

// True when every character is one of 0 to 9 (an empty line included).
bool isAllDigits(const std::string& line) {
  for (char c : line) {
    if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

// Reads bytes in place, without a copy.
class BytesBuffer : public std::streambuf {
 public:
  explicit BytesBuffer(std::string& bytes) { setg(&bytes[0], &bytes[0], &bytes[0] + bytes.size()); }
};

// Whether the regular file `fd` starts with the UTF-8 marker's line.
bool startsWithMarker(int fd) {
  const std::string marker = UTF8_SPRITE_MARKER;
  char start[16];
  const ssize_t got = pread(fd, start, marker.size() + 2, 0);
  if (got <= 0) {
    return false;
  }
  const std::string line(start, static_cast<std::size_t>(got));
  return line.rfind(marker + "\n", 0) == 0 || line.rfind(marker + "\r\n", 0) == 0;
}

// Reads a whole sprite file into `p_bytes`, or says why not; `p_marked` says
// whether it starts with the UTF-8 marker (which allows a longer file). The
// file is opened without waiting (a FIFO with no writer would block open()),
// then the opened file itself is looked at, so nothing can swap it in between.
SpriteFileProblem readBytes(const std::string& filename, std::string* p_bytes, bool* p_marked) {
  *p_marked = false;
  const int fd = open(filename.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    return SpriteFileProblem::CANNOT_OPEN;
  }
  struct stat status;
  SpriteFileProblem problem = SpriteFileProblem::NONE;
  long long limit = MAX_SPRITE_FILE_BYTES;
  if (fstat(fd, &status) != 0) {
    problem = SpriteFileProblem::CANNOT_OPEN;
  } else if (!S_ISREG(status.st_mode)) {
    problem = SpriteFileProblem::NOT_REGULAR_FILE;
  } else {
    *p_marked = startsWithMarker(fd);
    limit = *p_marked ? MAX_UTF8_SPRITE_FILE_BYTES : MAX_SPRITE_FILE_BYTES;
    if (status.st_size > limit) {
      problem = SpriteFileProblem::FILE_TOO_LARGE;
    }
  }
  if (problem == SpriteFileProblem::NONE) {
    // A file that grows while it is read is cut one byte past the limit.
    p_bytes->resize(static_cast<std::size_t>(status.st_size));
    std::size_t used = 0;
    for (;;) {
      if (used == p_bytes->size()) {
        if (static_cast<long long>(used) > limit) {
          problem = SpriteFileProblem::FILE_TOO_LARGE;
          break;
        }
        p_bytes->resize(std::min<std::size_t>(used + 4096, static_cast<std::size_t>(limit) + 1));
      }
      const ssize_t got = ::read(fd, &(*p_bytes)[used], p_bytes->size() - used);
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got < 0) {
        problem = SpriteFileProblem::CANNOT_OPEN;
        break;
      }
      if (got == 0) {
        break;
      }
      used += static_cast<std::size_t>(got);
    }
    p_bytes->resize(used);
  }
  close(fd);
  return problem;
}

// The code points of a UTF-8 row, or false with the place (from 0) of its
// first byte that does not begin a well-formed sequence: the decoder makes such
// a byte U+FFFD, whose UTF-8 is not what stands there.
bool decodeRow(const std::string& line, std::u32string* p_row, std::size_t* p_bad) {
  *p_row = decodeUtf8(line);
  std::size_t place = 0;
  for (const char32_t code : *p_row) {
    const std::string bytes = encodeUtf8(code);
    if (line.compare(place, bytes.size(), bytes) != 0) {
      *p_bad = place;
      return false;
    }
    place += bytes.size();
  }
  return true;
}

const char* const COLOR_WORDS[] = {"black", "red",     "green", "yellow",
                                   "blue",  "magenta", "cyan",  "white"};

}  // namespace

SpriteFile SpriteFile::read(const std::string& filename) {
  std::string bytes;
  bool marked = false;
  const SpriteFileProblem problem = readBytes(filename, &bytes, &marked);
  if (problem != SpriteFileProblem::NONE) {
    SpriteFile result;
    result.m_problem = problem;
    result.m_utf8 = marked;
    return result;
  }
  BytesBuffer buffer(bytes);
  std::istream in(&buffer);
  return parse(in);
}

SpriteFile SpriteFile::parse(std::istream& in) {
  SpriteFile result;
  LineReader reader(in);
  const auto fail = [&result, &reader](SpriteFileProblem problem, const std::string& line,
                                       long long value, const std::string& value_text = "") {
    result.m_problem = problem;
    result.m_line_number = reader.lineNumber();
    result.m_line = line;
    result.m_past_end = reader.pastEnd();
    result.m_value = value;
    result.m_value_text = value_text;
    result.m_p_sprite.reset();
    return std::move(result);
  };

  // The marker, then frame count, width, height (1 to their limits),
  // slowdown (0 or more). The range is tested before the digits, as the
  // message shows the value.
  std::string first = reader.next();
  result.m_utf8 = first == UTF8_SPRITE_MARKER;
  if (result.m_utf8) {
    first = reader.next();
  }
  int* const fields[] = {&result.m_header.frame_count, &result.m_header.width,
                         &result.m_header.height, &result.m_header.slowdown};
  const int maximums[] = {MAX_SPRITE_FRAMES, MAX_SPRITE_WIDTH, MAX_SPRITE_HEIGHT, INT_MAX};
  for (int i = 0; i < 4; i++) {
    const std::string line = i == 0 ? first : reader.next();
    const NumberRead number = readNumber(line);
    const int minimum = i < 3 ? 1 : 0;
    if (number.value < minimum) {
      return fail(SpriteFileProblem::NUMBER_TOO_SMALL, line, 0, number.text);
    }
    if (number.value > maximums[i]) {
      return fail(SpriteFileProblem::NUMBER_TOO_LARGE, line, 0, number.text);
    }
    if (!isAllDigits(line)) {
      return fail(SpriteFileProblem::NUMBER_NOT_DIGITS, line, 0, number.text);
    }
    *fields[i] = static_cast<int>(number.value);
  }
  const SpriteFileHeader& header = result.m_header;

  const std::string color_line = reader.next();
  int color = -1;
  for (int c = 0; c <= WHITE; c++) {
    if (color_line == COLOR_WORDS[c]) {
      color = c;
      break;
    }
  }
  if (color < 0) {
    return fail(SpriteFileProblem::UNKNOWN_COLOR, color_line, 0);
  }

  // The sprite's frame storage grows as frames arrive, so a large frame count
  // or size costs nothing before the rows that would fill it have been read.
  result.m_p_sprite.reset(new Sprite(header.frame_count));
  result.m_p_sprite->setWidth(header.width);
  result.m_p_sprite->setHeight(header.height);
  result.m_p_sprite->setSlowdown(header.slowdown);
  result.m_p_sprite->setColor(static_cast<Color>(color));

  const std::string::size_type expected = static_cast<std::string::size_type>(header.width);
  for (int f = 0; f < header.frame_count; f++) {
    std::string frame_str;
    std::u32string code_points;
    for (int r = 0; r < header.height; r++) {
      const std::string line = reader.next();
      std::string::size_type length = line.size();
      if (result.m_utf8) {
        std::u32string row;
        std::size_t bad = 0;
        if (!decodeRow(line, &row, &bad)) {
          return fail(SpriteFileProblem::BAD_UTF8, line, static_cast<long long>(bad) + 1);
        }
        length = row.size();
        code_points += row;
      } else {
        frame_str += line;
      }
      if (length != expected) {
        return fail(SpriteFileProblem::ROW_WIDTH, line, static_cast<long long>(length));
      }
    }
    if (result.m_utf8) {
      result.m_p_sprite->addFrame(Frame(header.width, header.height, std::move(code_points)));
    } else {
      result.m_p_sprite->addFrame(Frame(header.width, header.height, std::move(frame_str)));
    }
  }
  return result;
}

SpriteFileProblem SpriteFile::getProblem() const {
  return m_problem;
}

long long SpriteFile::getLineNumber() const {
  return m_line_number;
}

bool SpriteFile::isUtf8() const {
  return m_utf8;
}

long long SpriteFile::headerLine(int field) const {
  return field + (m_utf8 ? 1 : 0);
}

const std::string& SpriteFile::getLine() const {
  return m_line;
}

bool SpriteFile::isPastEnd() const {
  return m_past_end;
}

const SpriteFileHeader& SpriteFile::getHeader() const {
  return m_header;
}

std::string SpriteFile::getMessage() const {
  const std::string& value = m_value_text;
  const std::string line = "Line " + std::to_string(m_line_number) + ": ";
  const long long field = m_line_number - (m_utf8 ? 1 : 0);
  switch (m_problem) {
    case SpriteFileProblem::NUMBER_TOO_SMALL:
    case SpriteFileProblem::NUMBER_NOT_DIGITS:
      switch (field) {
        case 1:
          return line + "Frame count " + value + ". Expected frame count greater than 0.";
        case 2:
          return line + "Sprite width " + value + ". Expected width greater than 0.";
        case 3:
          return line + "Sprite height " + value + ". Expected height greater than 0.";
        default:
          return line + "Sprite slowdown " + value + ". Expected slowdown of 0 or more.";
      }
    case SpriteFileProblem::NUMBER_TOO_LARGE:
      switch (field) {
        case 1:
          return line + "Frame count " + value + ". Expected frame count of at most " +
                 std::to_string(MAX_SPRITE_FRAMES) + ".";
        case 2:
          return line + "Sprite width " + value + ". Expected width of at most " +
                 std::to_string(MAX_SPRITE_WIDTH) + ".";
        case 3:
          return line + "Sprite height " + value + ". Expected height of at most " +
                 std::to_string(MAX_SPRITE_HEIGHT) + ".";
        default:
          return line + "Sprite slowdown " + value + ". Expected slowdown of at most " +
                 std::to_string(INT_MAX) + ".";
      }
    case SpriteFileProblem::UNKNOWN_COLOR:
      return line + "Invalid Sprite color.";
    case SpriteFileProblem::ROW_WIDTH:
      return line + "Line width " + std::to_string(m_value) + ", expected " +
             std::to_string(m_header.width) + ".";
    case SpriteFileProblem::BAD_UTF8:
      return line + "Invalid UTF-8 at byte " + std::to_string(m_value) + ".";
    case SpriteFileProblem::NOT_REGULAR_FILE:
      return "not a regular file";
    case SpriteFileProblem::FILE_TOO_LARGE:
      return "larger than " +
             std::to_string(m_utf8 ? MAX_UTF8_SPRITE_FILE_BYTES : MAX_SPRITE_FILE_BYTES) + " bytes";
    case SpriteFileProblem::NONE:
    case SpriteFileProblem::CANNOT_OPEN:
      break;
  }
  return "";
}

std::unique_ptr<Sprite> SpriteFile::takeSprite() {
  return std::move(m_p_sprite);
}

}  // namespace qw
