/*
 * Holds a frame as a string plus, when it was given as code points, those code points, and draws
 * it centred on a position. The setters keep the pair in step: setString() drops the code points,
 * setCodePoints() rebuilds the string from them. draw() asks FrameClip for the rows and columns
 * worth drawing, then sends each cell to the display, through drawCell() when code points are held
 * and through drawCh() otherwise.
 */
#include <cstddef>
#include <cstdint>
#include <utility>

#include <qw/DisplayManager.h>
#include <qw/Frame.h>
#include <qw/LogManager.h>
#include <qw/Rgb.h>
#include <qw/utility.h>

#include "DisplayInternals.h"
#include "FrameClip.h"

namespace qw {

Frame::Frame() = default;

// The size is not checked against the string; draw() copes with one that is too short or too long.
Frame::Frame(int new_width, int new_height, std::string frame_str)
    : m_width(new_width), m_height(new_height), m_frame_str(std::move(frame_str)) {}

Frame::Frame(int new_width, int new_height, std::u32string code_points)
    : m_width(new_width), m_height(new_height) {
  setCodePoints(std::move(code_points));
}

void Frame::setWidth(int new_width) {
  m_width = new_width;
}
int Frame::getWidth() const {
  return m_width;
}
void Frame::setHeight(int new_height) {
  m_height = new_height;
}
int Frame::getHeight() const {
  return m_height;
}
void Frame::setString(std::string new_frame_str) {
  m_frame_str = std::move(new_frame_str);
  m_code_points.clear();
}
std::string Frame::getString() const {
  return m_frame_str;
}
void Frame::setCodePoints(std::u32string code_points) {
  m_frame_str.clear();
  // Encoded before the move below, which takes the argument's contents.
  for (const char32_t code : code_points)
    m_frame_str += encodeUtf8(code);
  m_code_points = std::move(code_points);
}
const std::u32string& Frame::getCodePoints() const {
  return m_code_points;
}
bool Frame::hasCodePoints() const {
  return !m_code_points.empty();
}

int Frame::draw(Vector position, Color color) const {
  // Fails before any clipping; a frame with content returns 0 even when none of its cells shows.
  if (m_frame_str.empty()) {
    LogManager::getInstance().writeLog(ERROR, "qw::Frame::draw(): Cannot draw empty frame.");
    return -1;
  }
  const DisplayManager& display = DisplayManager::getInstance();
  // Only the rows and columns that may show in the window.
  const FrameSpan span = DisplayInternals::frameClip(display).clip(position, m_width, m_height);
  const int x_offset = m_width / 2;
  const int y_offset = m_height / 2;
  const bool code_points = hasCodePoints();
  // Counts code points or bytes, one per cell, to match the drawing call used below.
  const std::uint64_t size = code_points ? m_code_points.size() : m_frame_str.size();
  // As drawCh() does: white, and a WARNING per character drawn.
  const bool invalid = code_points && !display.isQuillwingColorValid(color) &&
                       DisplayInternals::eventWindow(display) != nullptr;
  const Rgb fg = toRgb(invalid ? COLOR_DEFAULT : color);
  const Rgb bg = toRgb(display.getBackgroundColor());
  // Places grow row after row, so the first one past the string ends the
  // drawing; a short string never makes the loops run over its full size.
  for (int y = span.first_row; y < span.end_row; y++) {
    // 64-bit, since a row times a width can exceed an int. With width 10, first column 6 and 25
    // characters, row 2 starts at 20 and place 26 is past the end, so the drawing stops there.
    const std::uint64_t row_start =
        static_cast<std::uint64_t>(y) * static_cast<std::uint64_t>(m_width);
    if (row_start + static_cast<std::uint64_t>(span.first_column) >= size)
      break;
    const float cell_y = FrameClip::cellPosition(position.getY(), y, y_offset);
    for (int x = span.first_column; x < span.end_column; x++) {
      const std::uint64_t place = row_start + static_cast<std::uint64_t>(x);
      if (place >= size)
        break;
      const Vector cell(FrameClip::cellPosition(position.getX(), x, x_offset), cell_y);
      if (invalid)
        LogManager::getInstance().writeLog(
            WARNING, "Invalid color provided. Using default quillwing color for character.");
      if (code_points)
        display.drawCell(cell, m_code_points[static_cast<std::size_t>(place)], fg, bg);
      else
        display.drawCh(cell, m_frame_str[static_cast<std::size_t>(place)], color);
    }
  }
  return 0;
}

}  // namespace qw
