#pragma once

#include <qw/Event.h>
#include <qw/detail/SaveMacros.h>

namespace qw {

inline const std::string KEYBOARD_EVENT = "qw::keyboard";

namespace Keyboard {
/// The engine's own key codes, 0 to 75 without gaps (the text-entry keys
/// from BACKSPACE on came after PAUSE).
// clang-format off
enum Key : int {
  UNDEFINED_KEY = -1,
  ESCAPE = 0,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  GRAVE,
  NUM1, NUM2, NUM3, NUM4, NUM5, NUM6, NUM7, NUM8, NUM9, NUM0,
  MINUS,
  PLUS,
  TAB,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  ENTER,
  PERIOD,
  COMMA,
  SLASH,
  LEFT_SHIFT,
  RIGHT_SHIFT,
  LEFT_CONTROL,
  RIGHT_CONTROL,
  SPACE,
  LEFT_ARROW,
  RIGHT_ARROW,
  UP_ARROW,
  DOWN_ARROW,
  PAUSE,
  BACKSPACE,
  DELETE,
  INSERT,
  HOME,
  END,
  PAGE_UP,
  PAGE_DOWN,
  LEFT_ALT,
  RIGHT_ALT,
};
// clang-format on
}  // namespace Keyboard

enum EventKeyboardAction : int {
  UNDEFINED_KEYBOARD_ACTION = -1,
  KEY_PRESSED = 0,
  KEY_RELEASED = 1,
};

/// A key going down or up (no repeats while held).
class EventKeyboard : public Event {
 public:
  EventKeyboard();

  void setKey(Keyboard::Key new_key);
  Keyboard::Key getKey() const;
  void setKeyboardAction(EventKeyboardAction new_action);
  EventKeyboardAction getKeyboardAction() const;

 private:
  Keyboard::Key m_key_val = Keyboard::UNDEFINED_KEY;
  EventKeyboardAction m_keyboard_action = UNDEFINED_KEYBOARD_ACTION;
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
