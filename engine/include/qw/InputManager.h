#pragma once

#include <qw/detail/SaveMacros.h>
// The engine's names (A, T, LEFT ...) stay undefined for SFML's headers too.
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>
#include <vector>

#include <qw/EventKeyboard.h>
#include <qw/EventMouse.h>
#include <qw/Manager.h>
#include <qw/Recording.h>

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
  /// Then delivers the events given to injectInput() since, or during a
  /// replay the recording's events of the step instead of either.
  void getInput() const;

  /// Queues a keyboard, mouse or text event (other events are ignored) to be
  /// delivered by the next getInput() as if the window had sent it: recorded
  /// when the game records. For tests and scripted players.
  void injectInput(const Event& event);

  Keyboard::Key mapSFMLKeyToQuillwingKey(sf::Keyboard::Key key) const;
  bool isSFMLKeyValid(sf::Keyboard::Key key) const;
  Mouse::Button mapSFMLButtonToQuillwingButton(sf::Mouse::Button button) const;
  bool isSFMLButtonValid(sf::Mouse::Button button) const;

 private:
  InputManager();

  mutable std::vector<Recording::Input> m_injected;
  // The full-screen keys whose press toggled: their release is not
  // delivered either.
  mutable std::vector<Keyboard::Key> m_toggle_keys_down;
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
