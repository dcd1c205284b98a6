#pragma once

#include <qw/Object.h>

// The title screen and the game's keyboard controller; lives for the whole
// run. P starts a game while the menu is active, Q quits at any time. Starts
// the looping start music when made.
class GameStart : public qw::Object {
 public:
  GameStart();

  int eventHandler(const qw::Event* p_e) override;
  // Draws the title only while the menu is active; always 0.
  int draw() override;

  // Builds one game: cursor, pin board, score, slow effect, three spawners and
  // a one-insect sequence; switches the menu off.
  void startGame();

  void setMenuActive(bool menu_active);
  bool getMenuActive() const;

 private:
  bool m_menu_active = true;
};
