#pragma once

#include <qw/detail/SaveMacros.h>
// The engine's names (A, T, LEFT ...) stay undefined for SFML's headers too.
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include <qw/EventKeyboard.h>
#include <qw/EventMouse.h>
#include <qw/Manager.h>

namespace qw {

/// Turns the window's pending events into keyboard and mouse events, each
/// broadcast to every object at once. Closing the window ends the game loop.
/// Starts only after the display manager.
class InputManager : public Manager {
 public:
  static InputManager& getInstance();

  InputManager(const InputManager&) = delete;
  InputManager& operator=(const InputManager&) = delete;

  /// -1 with a WARNING when the display manager is not started. Turns key
  /// repetition off while started.
  int startUp() override;
  void shutDown() override;

  /// Drains and delivers every pending window event; called once per step.
  void getInput() const;

  Keyboard::Key mapSFMLKeyToQuillwingKey(sf::Keyboard::Key key) const;
  bool isSFMLKeyValid(sf::Keyboard::Key key) const;
  Mouse::Button mapSFMLButtonToQuillwingButton(sf::Mouse::Button button) const;
  bool isSFMLButtonValid(sf::Mouse::Button button) const;

 private:
  InputManager();
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
