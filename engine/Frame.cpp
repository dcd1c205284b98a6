#include <cstddef>
#include <utility>

#include <qw/DisplayManager.h>
#include <qw/Frame.h>
#include <qw/LogManager.h>

namespace qw {

Frame::Frame() = default;

Frame::Frame(int new_width, int new_height, std::string frame_str)
    : m_width(new_width), m_height(new_height), m_frame_str(std::move(frame_str)) {}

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
}
std::string Frame::getString() const {
  return m_frame_str;
}

int Frame::draw(Vector position, Color color) const {
  if (m_frame_str.empty()) {
    LogManager::getInstance().writeLog(ERROR, "qw::Frame::draw(): Cannot draw empty frame.");
    return -1;
  }
  const int x_offset = m_width / 2;
  const int y_offset = m_height / 2;
  const std::size_t size = m_frame_str.size();
  const DisplayManager& display = DisplayManager::getInstance();
  // Places grow row after row, so the first one past the string ends the
  // drawing; a short string never makes the loops run over its full size.
  std::size_t place = 0;
  for (int y = 0; y < m_height && place < size; y++) {
    for (int x = 0; x < m_width && place < size; x++, place++) {
      const Vector cell(position.getX() + static_cast<float>(x - x_offset),
                        position.getY() + static_cast<float>(y - y_offset));
      display.drawCh(cell, m_frame_str[place], color);
    }
  }
  return 0;
}

}  // namespace qw
