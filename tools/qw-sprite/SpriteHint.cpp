/*
 * Turns the problem a qw::SpriteFile reports into a sentence that tells the user what to change,
 * or into an empty string when there is nothing to add. The caller passes the file and the lines
 * readLines() gave for it to spriteHint(), which first sorts out problems that belong to no line,
 * a byte order mark and a file that ends too soon, and then hands over to the hint for a colour, a
 * row or a number. Line numbers from the file count from 1, indexes into the lines from 0. Nothing
 * is kept between calls.
 */
#include "SpriteHint.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>

#include <qw/utility.h>

namespace {

const char BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";
const char COLOR_LIST[] = "black, red, green, yellow, blue, magenta, cyan, white";
// Keep these in step with COLOR_LIST: the list is what the user reads, these are what a word is
// compared with.
const char* const COLOR_WORDS[] = {"black", "red",     "green", "yellow",
                                   "blue",  "magenta", "cyan",  "white"};
// In the order of the header's lines, so that headerField() - 1 is the index.
const char* const HEADER_LINES[] = {"the frame count", "the width", "the height", "the slowdown",
                                    "the colour"};

std::string counted(long long n, const std::string& thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// A character as a sentence names it: "a space", "'x'", "the byte 0xC3".
std::string describe(char c) {
  switch (c) {
    case ' ':
      return "a space";
    case '\t':
      return "a tab";
    case '\r':
      return "a carriage return";
    default:
      break;
  }
  // Where char is signed, the byte 0xC3 would otherwise be negative and print as 0xFFFFFFC3.
  const unsigned char byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte < 0x7F) {
    return std::string("'") + c + "'";
  }
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", byte);
  return std::string("the byte ") + hex;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Lines before the header: the UTF-8 marker's.
long long headerOffset(const qw::SpriteFile& file) {
  return file.headerLine(1) - 1;
}

// Which header line (1: frame count ... 5: colour) the problem's line is.
long long headerField(const qw::SpriteFile& file) {
  return file.getLineNumber() - headerOffset(file);
}

// A row's length as the loader counts it: bytes, or in a UTF-8 file
// characters (every byte but the continuation bytes 10xxxxxx starts one).
long long rowLength(const std::string& row, bool utf8) {
  if (!utf8) {
    return static_cast<long long>(row.size());
  }
  // The top two bits of a continuation byte are 10, which is 2 after the shift. The two bytes C3
  // A9 give 3 and 2, so they count as one character.
  return std::count_if(row.begin(), row.end(),
                       [](char c) { return (static_cast<unsigned char>(c) >> 6) != 2; });
}

std::string endedHint(const qw::SpriteFile& file) {
  // The reported line is the first one missing, so the last one present is the line before it.
  const long long line_count = file.getLineNumber() - 1;
  if (line_count == 0) {
    return "the file is empty";
  }
  const std::string ends = "the file ends after line " + std::to_string(line_count);
  // A row problem past the end means the header was complete and the rows ran out; with another
  // problem the header itself is cut short.
  if (file.getProblem() != qw::SpriteFileProblem::ROW_WIDTH) {
    return ends + ", before line " + std::to_string(file.getLineNumber()) + ", " +
           HEADER_LINES[std::min<long long>(headerField(file), 5) - 1];
  }
  const qw::SpriteFileHeader& header = file.getHeader();
  const long long first_row = file.headerLine(5) + 1;
  const long long rows = static_cast<long long>(header.frame_count) * header.height;
  const long long whole = (line_count - first_row + 1) / header.height;
  return ends + ", before the frames its header promises: " + counted(header.frame_count, "frame") +
         " of " + counted(header.height, "row") + ", on lines " + std::to_string(first_row) +
         " to " + std::to_string(first_row - 1 + rows) + "; it holds " +
         counted(whole, "whole frame");
}

std::string numberHint(const qw::SpriteFile& file) {
  const std::string& line = file.getLine();
  if (file.getProblem() == qw::SpriteFileProblem::NUMBER_TOO_LARGE) {
    return "";  // the message names the limit
  }
  const std::string rule = "; a number line holds the digits 0 to 9 and nothing else";
  if (line.empty()) {
    return "the line is empty; line " + std::to_string(file.getLineNumber()) + " holds " +
           HEADER_LINES[headerField(file) - 1];
  }
  const std::string::size_type first = line.find_first_not_of(" \t");
  const std::string::size_type last = line.find_last_not_of(" \t");
  // For " 12 " first is 1 and last is 2, which leaves "12". A line of blanks alone leaves nothing
  // and is described further down by its first blank.
  const std::string middle = first == std::string::npos ? "" : line.substr(first, last - first + 1);
  if (!middle.empty() && std::all_of(middle.begin(), middle.end(), isDigit)) {
    const bool before = first > 0;
    const bool after = last + 1 < line.size();
    if (!before && !after) {
      return "";  // digits only: the message says what is wrong with the value
    }
    if (before && after) {
      return "the number has white space around it" + rule;
    }
    // One blank character is named; more are white space.
    const std::string::size_type blanks = before ? first : line.size() - last - 1;
    // "12" followed by one tab gives "a tab after it"; two spaces in front give "white space
    // before it".
    const std::string what = blanks > 1 ? "white space" : describe(before ? line[0] : line.back());
    return "the number has " + what + (before ? " before it" : " after it") + rule;
  }
  // This finds a character in any case: an empty line and a line of digits alone have both
  // returned above.
  const auto p_other = std::find_if(line.begin(), line.end(), [](char c) { return !isDigit(c); });
  std::string hint = "the line holds " + describe(*p_other) + ", which is not a digit" + rule;
  // A first line starting with '#' looks like an attempt at the marker, so the exact form is
  // spelled out.
  if (file.getLineNumber() == 1 && line[0] == '#') {
    hint += std::string("; a UTF-8 sprite file's first line is ") + qw::UTF8_SPRITE_MARKER +
            ", in lower case with nothing else on it";
  }
  return hint;
}

// Trimming and lower-casing serve the comparison alone: " Red " becomes "red", is found, and the
// hint ends with the word to write. An unknown word gets the list without a suggestion.
std::string colorHint(const std::string& line) {
  const std::string::size_type first = line.find_first_not_of(" \t");
  std::string word = first == std::string::npos
                         ? ""
                         : line.substr(first, line.find_last_not_of(" \t") - first + 1);
  for (char& c : word) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  std::string hint = std::string("the colour is one of ") + COLOR_LIST +
                     ", in lower case with nothing else on the line";
  for (const char* p_color : COLOR_WORDS) {
    if (word == p_color) {
      return hint + ": write '" + word + "'";
    }
  }
  return hint;
}

std::string rowHint(const qw::SpriteFile& file, const std::vector<std::string>& lines) {
  const std::string& line = file.getLine();
  const qw::SpriteFileHeader& header = file.getHeader();
  const bool utf8 = file.isUtf8();
  const long long non_ascii =
      std::count_if(line.begin(), line.end(), [](char c) { return (c & 0x80) != 0; });
  // Comes before the length checks, because here the bytes explain the wrong width: three
  // characters of two bytes each count as 6.
  if (non_ascii > 0 && !utf8) {
    return "the row holds non-ASCII characters, and each of their bytes counts (and is drawn) "
           "as one character: its " +
           counted(rowLength(line, true), "character") + " take " +
           counted(static_cast<long long>(line.size()), "byte") + "; start the file with a line " +
           qw::UTF8_SPRITE_MARKER + " to have each character take one cell, or use ASCII " +
           "characters only";
  }
  const long long width = header.width;
  if (rowLength(line, utf8) > width) {
    return "";
  }
  // Rows an editor stripped of trailing spaces are all too short, and none
  // of them ends in a space.
  const long long first = file.headerLine(5);  // the rows' first line, counting from 0
  const long long rows = static_cast<long long>(header.frame_count) * header.height;
  // The header may promise more rows than the file has, so the end is cut to the lines present.
  // With first at 5 and 12 rows it is 17, but 15 for a file of 15 lines.
  const std::size_t end = static_cast<std::size_t>(
      std::min<long long>(first + rows, static_cast<long long>(lines.size())));
  long long short_rows = 0;
  for (std::size_t i = static_cast<std::size_t>(first); i < end; i++) {
    const std::string& row = lines[i];
    const long long length = rowLength(row, utf8);
    if (length == width) {
      continue;
    }
    // One row that is too long, or short yet ending in a space, speaks against stripped spaces,
    // and the hint is dropped. An empty row fits the idea: it may have been all spaces.
    if (length > width || (!row.empty() && row.back() == ' ')) {
      return "";
    }
    short_rows++;
  }
  const long long all_rows = static_cast<long long>(end) - first;
  std::string which;
  if (short_rows == all_rows) {
    which = all_rows == 1 ? "the one row is" : "all " + std::to_string(all_rows) + " rows are";
  } else {
    which = std::to_string(short_rows) + " of the " + std::to_string(all_rows) + " rows " +
            (short_rows == 1 ? "is" : "are");
  }
  return which + " shorter than " + std::to_string(header.width) +
         " characters and none ends in a space: an editor may have stripped the spaces at the "
         "ends of the rows; pad every row with spaces to " +
         counted(header.width, "character");
}

}  // namespace

std::vector<std::string> readLines(const std::string& filename) {
  std::vector<std::string> lines;
  std::ifstream in(filename, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // A carriage return left at the end would count as one more character and could hide a row
    // that is too short.
    qw::discardCarriageReturn(line);
    lines.push_back(line);
  }
  return lines;
}

std::string spriteHint(const qw::SpriteFile& file, const std::vector<std::string>& lines) {
  const qw::SpriteFileProblem problem = file.getProblem();
  if (problem == qw::SpriteFileProblem::NONE || problem == qw::SpriteFileProblem::CANNOT_OPEN ||
      problem == qw::SpriteFileProblem::NOT_REGULAR_FILE ||
      problem == qw::SpriteFileProblem::FILE_TOO_LARGE) {
    return "";
  }
  // Asked before the switch, since the mark would otherwise show up as a strange byte in a number
  // line.
  if (file.getLineNumber() == 1 && file.getLine().rfind(BYTE_ORDER_MARK, 0) == 0) {
    return "the file starts with a UTF-8 byte order mark (the bytes EF BB BF, which editors do "
           "not show): save it without one";
  }
  // Past the end there is no line to quote, and a ROW_WIDTH problem means missing rows here but a
  // row of the wrong length in the switch below.
  if (file.isPastEnd()) {
    return endedHint(file);
  }
  switch (problem) {
    case qw::SpriteFileProblem::UNKNOWN_COLOR:
      return colorHint(file.getLine());
    case qw::SpriteFileProblem::BAD_UTF8:
      return "the file says it holds UTF-8 (its first line is " +
             std::string(qw::UTF8_SPRITE_MARKER) +
             ") but this row does not: save the file as UTF-8 (it may have been saved in "
             "another encoding, such as Latin-1)";
    case qw::SpriteFileProblem::ROW_WIDTH:
      return rowHint(file, lines);
    default:
      return numberHint(file);
  }
}
