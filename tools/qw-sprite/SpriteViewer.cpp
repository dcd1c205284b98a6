/*
 * Lets the keyboard steer one sprite's playback and draws its state around it. Key presses change
 * m_paused and the stored animation; the next draw() reads both and either lets the base class
 * play the sprite or draws the current frame itself. The constructor reads the display's size for
 * the centre, so the display must be up by then.
 */
#include "SpriteViewer.h"

#include <utility>

#include <qw/DisplayManager.h>
#include <qw/EventKeyboard.h>
#include <qw/GameManager.h>
#include <qw/Sprite.h>

#include "SpriteText.h"

SpriteViewer::SpriteViewer(const std::string& label, std::string title)
    : m_title(std::move(title)) {
  setType("SpriteViewer");
  setCollisionResponse(qw::IGNORE);
  const qw::DisplayManager& display = qw::DisplayManager::getInstance();
  setPosition(qw::Vector(static_cast<float>(display.getHorizontal() / 2),
                         static_cast<float>(display.getVertical() / 2)));
  setSprite(label);
}

bool SpriteViewer::isPaused() const {
  return m_paused;
}

void SpriteViewer::step(int delta) {
  qw::Animation animation = getAnimation();
  const int count = animation.getSprite()->getFrameCount();
  // The remainder keeps the sign of its left side, so count is added before the second one: from
  // frame 0 of 4, a step of -1 gives -1, then 3.
  animation.setFrameIndex(((animation.getFrameIndex() + delta) % count + count) % count);
  animation.setSlowdownCount(0);
  // The changes were made to a local copy and take effect only here.
  setAnimation(animation);
  m_paused = true;
}

int SpriteViewer::eventHandler(const qw::Event* p_e) {
  if (p_e->getType() != qw::KEYBOARD_EVENT || getAnimation().getSprite() == nullptr) {
    return 0;
  }
  const auto* p_key = dynamic_cast<const qw::EventKeyboard*>(p_e);
  // Only the press counts; a release of the same key would otherwise toggle the pause back.
  if (p_key->getKeyboardAction() != qw::KEY_PRESSED) {
    return 0;
  }
  switch (p_key->getKey()) {
    case qw::Keyboard::SPACE:
      m_paused = !m_paused;
      return 1;
    case qw::Keyboard::LEFT_ARROW:
      step(-1);
      return 1;
    case qw::Keyboard::RIGHT_ARROW:
      step(1);
      return 1;
    case qw::Keyboard::Q:
      qw::GameManager::getInstance().setGameOver();
      return 1;
    default:
      return 0;
  }
}

int SpriteViewer::draw() {
  const qw::Animation animation = getAnimation();
  const qw::Sprite* p_sprite = animation.getSprite();
  if (p_sprite == nullptr) {
    return -1;
  }
  const int index = animation.getFrameIndex();
  // Paused, the frame is drawn without advancing the animation.
  const int result = m_paused ? p_sprite->draw(index, getPosition()) : qw::Object::draw();

  const qw::DisplayManager& display = qw::DisplayManager::getInstance();
  const float middle = static_cast<float>(display.getHorizontal() / 2);
  // The index was read before drawing, so the line names the frame the animation held then, even
  // if the base class has advanced it since.
  const std::string status = m_title + " - frame " + std::to_string(index) + " (0 to " +
                             std::to_string(p_sprite->getFrameCount() - 1) + ") - " +
                             spriteSummary(*p_sprite) + (m_paused ? " - paused" : "");
  display.drawString(qw::Vector(middle, 1), status, qw::JUSTIFY_CENTER, qw::WHITE);
  display.drawString(qw::Vector(middle, static_cast<float>(display.getVertical() - 2)),
                     "space: pause   left/right: step   Q: quit", qw::JUSTIFY_CENTER, qw::WHITE);
  return result;
}
