#include <cctype>
#include <climits>
#include <fstream>
#include <istream>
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

// Reads a number the way atoi does (leading white space, one optional sign,
// then digits up to the first other character; no digits give 0), saturating
// at INT_MIN / INT_MAX instead of overflowing. Sets *p_overflow when it did.
int readNumber(const std::string& line, bool* p_overflow) {
  std::string::size_type i = 0;
  while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) {
    i++;
  }
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
    negative = line[i] == '-';
    i++;
  }
  long long value = 0;
  *p_overflow = false;
  for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); i++) {
    if (!*p_overflow) {
      value = value * 10 + (line[i] - '0');
      if (value > static_cast<long long>(INT_MAX) + 1) {
        *p_overflow = true;
      }
    }
  }
  if (negative) {
    value = -value;
  }
  if (*p_overflow || value > INT_MAX || value < INT_MIN) {
    *p_overflow = true;
    return negative ? INT_MIN : INT_MAX;
  }
  return static_cast<int>(value);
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

const char* const COLOR_WORDS[] = {"black", "red",     "green", "yellow",
                                   "blue",  "magenta", "cyan",  "white"};

}  // namespace

SpriteFile SpriteFile::read(const std::string& filename) {
  std::ifstream file(filename, std::ios::in | std::ios::binary);
  if (!file.is_open()) {
    SpriteFile result;
    result.m_problem = SpriteFileProblem::CANNOT_OPEN;
    return result;
  }
  return parse(file);
}

SpriteFile SpriteFile::parse(std::istream& in) {
  SpriteFile result;
  LineReader reader(in);
  const auto fail = [&result, &reader](SpriteFileProblem problem, const std::string& line,
                                       long long value) {
    result.m_problem = problem;
    result.m_line_number = reader.lineNumber();
    result.m_line = line;
    result.m_past_end = reader.pastEnd();
    result.m_value = value;
    result.m_p_sprite.reset();
    return std::move(result);
  };

  // Lines 1 to 4: frame count, width, height (at least 1), slowdown (at least
  // 0). The range is tested before the digits, as the message shows the value.
  int* const fields[] = {&result.m_header.frame_count, &result.m_header.width,
                         &result.m_header.height, &result.m_header.slowdown};
  for (int i = 0; i < 4; i++) {
    const std::string line = reader.next();
    bool overflow = false;
    const int value = readNumber(line, &overflow);
    const int minimum = i < 3 ? 1 : 0;
    if (value < minimum) {
      return fail(SpriteFileProblem::NUMBER_TOO_SMALL, line, value);
    }
    if (!isAllDigits(line)) {
      return fail(SpriteFileProblem::NUMBER_NOT_DIGITS, line, value);
    }
    if (overflow) {
      return fail(SpriteFileProblem::NUMBER_TOO_LARGE, line, value);
    }
    *fields[i] = value;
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

  // The sprite's frame storage grows as frames arrive, so a huge frame count
  // or size costs nothing before the rows that would fill it have been read.
  result.m_p_sprite.reset(new Sprite(header.frame_count));
  result.m_p_sprite->setWidth(header.width);
  result.m_p_sprite->setHeight(header.height);
  result.m_p_sprite->setSlowdown(header.slowdown);
  result.m_p_sprite->setColor(static_cast<Color>(color));

  const std::string::size_type expected = static_cast<std::string::size_type>(header.width);
  for (int f = 0; f < header.frame_count; f++) {
    std::string frame_str;
    for (int r = 0; r < header.height; r++) {
      const std::string line = reader.next();
      if (line.size() != expected) {
        return fail(SpriteFileProblem::ROW_WIDTH, line, static_cast<long long>(line.size()));
      }
      frame_str += line;
    }
    result.m_p_sprite->addFrame(Frame(header.width, header.height, frame_str));
  }
  return result;
}

SpriteFileProblem SpriteFile::getProblem() const {
  return m_problem;
}

long long SpriteFile::getLineNumber() const {
  return m_line_number;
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
  const std::string value = std::to_string(m_value);
  switch (m_problem) {
    case SpriteFileProblem::NUMBER_TOO_SMALL:
    case SpriteFileProblem::NUMBER_NOT_DIGITS:
    case SpriteFileProblem::NUMBER_TOO_LARGE:
      switch (m_line_number) {
        case 1:
          return "Line 1: Frame count " + value + ". Expected frame count greater than 0.";
        case 2:
          return "Line 2: Sprite width " + value + ". Expected width greater than 0.";
        case 3:
          return "Line 3: Sprite height " + value + ". Expected height greater than 0.";
        default:
          return "Line 4: Sprite slowdown " + value + ". Expected slowdown of 0 or more.";
      }
    case SpriteFileProblem::UNKNOWN_COLOR:
      return "Line 5: Invalid Sprite color.";
    case SpriteFileProblem::ROW_WIDTH:
      return "Line " + std::to_string(m_line_number) + ": Line width " + value + ", expected " +
             std::to_string(m_header.width) + ".";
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
