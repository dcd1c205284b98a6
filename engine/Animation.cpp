/*
 * Steps through a sprite's frames as it is drawn. setSprite() starts at frame 0, and each draw()
 * paints the current frame first and then decides, from the sprite's slowdown, whether the next
 * call shows another one. The sprite is held by a plain pointer and is not deleted here, so it
 * must stay alive while it is set. Frame index and slowdown count live in this object, not in the
 * sprite.
 */
#include <utility>

#include <qw/Animation.h>
#include <qw/LogManager.h>
#include <qw/Sprite.h>

namespace qw {

Animation::Animation() = default;

void Animation::setSprite(Sprite* p_new_sprite) {
  m_p_sprite = p_new_sprite;
  // A copy of the label: a later change made directly on the sprite does not reach
  // getSpriteLabel().
  m_name = p_new_sprite != nullptr ? p_new_sprite->getLabel() : std::string();
  m_index = 0;
  m_slowdown_count = 0;
}

Sprite* Animation::getSprite() const {
  return m_p_sprite;
}

void Animation::setSpriteLabel(std::string new_label) {
  if (m_p_sprite == nullptr) {
    LogManager::getInstance().writeLog(
        WARNING, "Cannot set Sprite label if Animation Sprite is NULL. Ignoring.");
    return;
  }
  m_name = new_label;
  // The move empties new_label, so m_name has to be copied before it.
  m_p_sprite->setLabel(std::move(new_label));
}

std::string Animation::getSpriteLabel() const {
  return m_name;
}

void Animation::setFrameIndex(int new_index) {
  // Without a sprite there are no frames, so every index is refused.
  const int frame_count = m_p_sprite != nullptr ? m_p_sprite->getFrameCount() : 0;
  if (new_index < 0 || new_index >= frame_count) {
    LogManager::getInstance().writeLog(
        WARNING, "New frame index %d is outside Sprite frame count %d. Ignoring.", new_index,
        frame_count);
    return;
  }
  m_index = new_index;
}

int Animation::getFrameIndex() const {
  return m_index;
}
void Animation::setSlowdownCount(int new_slowdown_count) {
  m_slowdown_count = new_slowdown_count;
}
int Animation::getSlowdownCount() const {
  return m_slowdown_count;
}

Box Animation::getBox() const {
  if (m_p_sprite == nullptr) {
    LogManager::getInstance().writeLog(WARNING,
                                       "qw::Animation::getBox() - Animation Sprite is NULL. "
                                       "Returning unit Box centered at (0, 0).");
    return Box(Vector(-0.5f, -0.5f), 1.0f, 1.0f);
  }
  const float width = static_cast<float>(m_p_sprite->getWidth());
  const float height = static_cast<float>(m_p_sprite->getHeight());
  // The box is centered on the origin: a 5 by 3 sprite gets the corner (-2.5, -1.5).
  return Box(Vector(-width * 0.5f, -height * 0.5f), width, height);
}

int Animation::draw(Vector position) {
  if (m_p_sprite == nullptr) {
    LogManager::getInstance().writeLog(
        WARNING, "qw::Animation::draw() - Animation has no sprite. Cannot draw.");
    return -1;
  }
  m_p_sprite->draw(m_index, position);

  const int slowdown = m_p_sprite->getSlowdown();
  // A slowdown of 0 freezes the animation on its current frame.
  if (slowdown == 0) {
    return 0;
  }
  // Wide enough for a slowdown count set to the largest int.
  const long long count = static_cast<long long>(m_slowdown_count) + 1;
  // With a slowdown of 3, two draws store 1 and 2, and the third resets the count and advances the
  // frame.
  if (count < slowdown) {
    m_slowdown_count = static_cast<int>(count);
    return 0;
  }
  m_slowdown_count = 0;
  m_index++;
  if (m_index >= m_p_sprite->getFrameCount()) {
    m_index = 0;
  }
  return 0;
}

}  // namespace qw
