#pragma once

#include <qw/Manager.h>

namespace qw {

const int FRAME_TIME_DEFAULT = 33;  // milliseconds per loop step

// Starts and stops every other manager and runs the fixed-rate game loop.
class GameManager : public Manager {
 public:
  static GameManager& getInstance();

  GameManager(const GameManager&) = delete;
  GameManager& operator=(const GameManager&) = delete;

  // Starts log, display, input, resource and world managers, in that order,
  // all of them even when one fails. 0 when all started, else -1 (and no
  // "GameManager is started up." line); either way shutDown() is then due.
  int startUp() override;
  // Shuts them down in the reverse order (the world first, the log last).
  void shutDown() override;

  // Runs steps until the game-over flag is set (tested before every step).
  // Without a successful startUp() it returns at once, with one line on
  // standard error.
  void run();

  // One loop step: step event, input, world update, draw, swap, then sleep to
  // the 33 ms budget less `adjust`. Returns this step's oversleep (or carried
  // overrun) in microseconds, never negative: the next step's adjustment.
  long long runStep(long long adjust);

  void setGameOver(bool new_game_over = true);
  bool getGameOver() const;
  int getStepCount() const;
  int getFrameTime() const;  // milliseconds

 private:
  GameManager();

  bool m_game_over = false;
  bool m_ready = false;  // the last startUp() started every manager
  int m_step_count = 0;
  int m_frame_time = FRAME_TIME_DEFAULT;
};

}  // namespace qw
