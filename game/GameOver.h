#pragma once

#include <qw/Object.h>

// Ends a game in two stages: at once it removes the cursor, spawners, sequence
// and free insects; after one pass of its picture (time_to_live steps) it
// removes the rest, switches the start menu back on and removes itself.
class GameOver : public qw::Object {
 public:
  GameOver();

  // The first clean-up; called by the constructor.
  void deleteGameObjects();

  int eventHandler(const qw::Event* p_e) override;
  int draw() override;

  int getTimeToLive() const;
  // The points of the last game that ended in this run (0 before any): read
  // from the score when the game-over screen is made.
  static int getLastScore();

 private:
  int m_time_to_live = 0;
};
