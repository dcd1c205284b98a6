#pragma once

#include <qw/Manager.h>
#include <qw/TimeSource.h>
#include <qw/detail/SaveMacros.h>

namespace qw {

const int FRAME_TIME_DEFAULT = 33;  ///< milliseconds per loop step

/// Starts and stops every other manager and runs the fixed-rate game loop.
class Recorder;
class Replayer;

class GameManager : public Manager {
 public:
  static GameManager& getInstance();

  GameManager(const GameManager&) = delete;
  GameManager& operator=(const GameManager&) = delete;

  /// Starts log, display, input, resource and world managers, in that order,
  /// all of them even when one fails. 0 when all started, else -1 (and no
  /// "GameManager is started up." line); either way shutDown() is then due.
  int startUp() override;
  /// Shuts them down in the reverse order (the world first, the log last).
  void shutDown() override;

  /// Runs steps until the game-over flag is set (tested before every step).
  /// Without a successful startUp() it returns at once, with one line on
  /// standard error.
  void run();

  /// One loop step: step event, input, world update, draw, swap, then sleep to
  /// the 33 ms budget less `adjust`. Returns this step's oversleep (or carried
  /// overrun) in microseconds, the next step's adjustment: never negative and
  /// at most one step's budget (33000), so that after a stall (a stopped
  /// process, a long handler) at most a step or two run back to back.
  long long runStep(long long adjust);

  /// The clock the loop reads and sleeps on; null restores the system's
  /// monotonic clock (the default). `p_source` must outlive its use.
  void setTimeSource(TimeSource* p_source);
  TimeSource& getTimeSource() const;

  /// Records the game's input and world into `p_recorder` (opened by the
  /// game), or stops recording with null. The game keeps it alive while set.
  void setRecorder(Recorder* p_recorder);
  Recorder* getRecorder() const;
  /// Plays `p_replayer`'s recording (opened by the game) in place of the
  /// window's input; run() ends when the replay is over. Null: input from the
  /// window again. The game keeps it alive while set.
  void setReplayer(Replayer* p_replayer);
  Replayer* getReplayer() const;

  void setGameOver(bool new_game_over = true);
  bool getGameOver() const;
  int getStepCount() const;
  int getFrameTime() const;  ///< milliseconds

 private:
  GameManager();

  bool m_game_over = false;
  bool m_ready = false;  ///< the last startUp() started every manager
  int m_step_count = 0;
  int m_frame_time = FRAME_TIME_DEFAULT;
  TimeSource* m_p_time_source;
  Recorder* m_p_recorder = nullptr;
  Replayer* m_p_replayer = nullptr;
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
