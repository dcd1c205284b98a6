/*
 * Turns a sprite and its frames into the strings the tool prints. spriteSummary gets its colour
 * word from colorName, while frameAsText cuts a frame's flat run of cells into rows and boxes
 * them. Both paths check the colour with isValid first, and no state is kept between calls.
 */
#include "SpriteText.h"

#include <qw/utility.h>

namespace {

// Indexed by the value of qw::Color, so the words must stay in that enum's order.
const char* const COLOR_NAMES[] = {"black", "red",     "green", "yellow",
                                   "blue",  "magenta", "cyan",  "white"};

bool isValid(qw::Color color) {
  // As unsigned, a negative value becomes huge, so one comparison rejects both ends.
  return static_cast<unsigned>(color) <= static_cast<unsigned>(qw::WHITE);
}

}  // namespace

std::string colorName(qw::Color color) {
  return isValid(color) ? COLOR_NAMES[color] : "unknown";
}

std::string spriteSummary(const qw::Sprite& sprite) {
  const int count = sprite.getFrameCount();
  return std::to_string(count) + (count == 1 ? " frame of " : " frames of ") +
         std::to_string(sprite.getWidth()) + " x " + std::to_string(sprite.getHeight()) +
         ", slowdown " + std::to_string(sprite.getSlowdown()) + ", " + colorName(sprite.getColor());
}

std::string frameAsText(const qw::Frame& frame, qw::Color color, bool ansi) {
  const int width = frame.getWidth();
  const int height = frame.getHeight();
  const std::string chars = frame.getString();
  const std::string edge =
      "+" + std::string(static_cast<std::string::size_type>(width), '-') + "+\n";
  // Foreground colours 30 (black) to 37 (white), in the engine's order.
  const std::string on =
      "\x1b[" + std::to_string(30 + (isValid(color) ? static_cast<int>(color) : 7)) + "m";
  const std::string off = "\x1b[0m";

  const std::u32string& code_points = frame.getCodePoints();
  // The edge is the width plus two '+' and a newline: for width 5, 8 - 3 = 5.
  const std::string::size_type columns = edge.size() - 3;
  std::string text = edge;
  for (int y = 0; y < height; y++) {
    const std::string::size_type start = static_cast<std::string::size_type>(y * width);
    std::string row;
    if (frame.hasCodePoints()) {
      // One character a cell, written as UTF-8.
      std::u32string cells = start < code_points.size() ? code_points.substr(start, columns) : U"";
      // Padded before encoding, since one cell may take several UTF-8 bytes.
      cells.resize(columns, U' ');
      for (const char32_t code : cells)
        row += qw::encodeUtf8(code);
    } else {
      // substr throws when start is past the end, hence the test. With width 5 and 7 characters,
      // row 1 gets 2 characters and 3 spaces; row 2, starting at 10, is blank.
      row = start < chars.size() ? chars.substr(start, columns) : "";
      row.resize(columns, ' ');  // a hand-made frame may hold fewer characters
    }
    text += "|";
    text += ansi ? on + row + off : row;
    text += "|\n";
  }
  return text + edge;
}
