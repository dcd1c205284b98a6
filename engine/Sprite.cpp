/*
 * Keeps a sprite's frames in the order added, together with the one size they must share and the
 * colour they are all drawn in. Frames enter through addFrame(), which enforces the maximum count
 * and the common size; getFrame() and draw() then pick them by an index from 0. Label and slowdown
 * are only stored here for callers.
 */
#include <cstddef>
#include <utility>

#include <qw/LogManager.h>
#include <qw/Sprite.h>

namespace qw {

Sprite::Sprite(int max_frames) : m_max_frame_count(max_frames) {}

Sprite::~Sprite() = default;

// Frames already held are not resized; once there is one, addFrame() accepts only frames matching
// the new value.
void Sprite::setWidth(int new_width) {
  m_width = new_width;
}
int Sprite::getWidth() const {
  return m_width;
}
void Sprite::setHeight(int new_height) {
  m_height = new_height;
}
int Sprite::getHeight() const {
  return m_height;
}
int Sprite::getFrameCount() const {
  return static_cast<int>(m_frames.size());
}
void Sprite::setColor(Color new_color) {
  m_color = new_color;
}
Color Sprite::getColor() const {
  return m_color;
}
void Sprite::setLabel(std::string new_label) {
  m_label = std::move(new_label);
}
std::string Sprite::getLabel() const {
  return m_label;
}
void Sprite::setSlowdown(int new_sprite_slowdown) {
  m_slowdown = new_sprite_slowdown;
}
int Sprite::getSlowdown() const {
  return m_slowdown;
}

int Sprite::addFrame(Frame new_frame) {
  // A negative maximum (a caller error) counts as a sprite that is always full.
  if (getFrameCount() >= m_max_frame_count) {
    LogManager::getInstance().writeLog(
        ERROR, "qw::Sprite::addFrame() - Cannot add frame as Sprite frames are full.");
    return -1;
  }
  // The first frame sets the size, replacing whatever setWidth() and setHeight() stored. This
  // comes after the full check, so a refused frame leaves the size alone.
  if (m_frames.empty()) {
    m_width = new_frame.getWidth();
    m_height = new_frame.getHeight();
  }
  if (new_frame.getWidth() != m_width || new_frame.getHeight() != m_height) {
    LogManager::getInstance().writeLog(
        WARNING,
        "qw::Sprite::addFrame() - New Frame does not match Sprite width or height. Ignoring.");
    return -1;
  }
  m_frames.push_back(std::move(new_frame));
  return 0;
}

// Gives a copy of the frame; a number out of range gives a default Frame without a log line,
// whereas draw() logs an error. With 3 frames, 0 to 2 are valid.
Frame Sprite::getFrame(int frame_number) const {
  if (frame_number < 0 || frame_number >= getFrameCount()) {
    return Frame();
  }
  return m_frames[static_cast<std::size_t>(frame_number)];
}

int Sprite::draw(int frame_number, Vector position) const {
  if (frame_number < 0 || frame_number >= getFrameCount()) {
    LogManager::getInstance().writeLog(
        ERROR, "qw::Sprite::draw() - Cannot draw frame outside sprite's frames.");
    return -1;
  }
  m_frames[static_cast<std::size_t>(frame_number)].draw(position, m_color);
  return 0;
}

}  // namespace qw
