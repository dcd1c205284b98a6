/*
 * Carries one key and what happened to it; the constructor sets only the type, so the sender fills
 * in both.
 */
#include <qw/EventKeyboard.h>

namespace qw {

EventKeyboard::EventKeyboard() {
  setType(KEYBOARD_EVENT);
}

void EventKeyboard::setKey(Keyboard::Key new_key) {
  m_key_val = new_key;
}

Keyboard::Key EventKeyboard::getKey() const {
  return m_key_val;
}

void EventKeyboard::setKeyboardAction(EventKeyboardAction new_action) {
  m_keyboard_action = new_action;
}

EventKeyboardAction EventKeyboard::getKeyboardAction() const {
  return m_keyboard_action;
}

}  // namespace qw
