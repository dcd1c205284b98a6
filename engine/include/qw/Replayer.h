#pragma once

#include <string>
#include <vector>

#include <qw/Recording.h>
#include <qw/detail/SaveMacros.h>

namespace qw {

/// Plays a recording again: seeds the shared random source with the recorded
/// seed, has the input manager deliver the recorded events at their steps in
/// place of the window's (only closing the window and the Q key still count:
/// they stop the replay), and compares the world with the recorded hashes.
/// Handed to the game manager with GameManager::setReplayer(); the game keeps
/// it alive.
class Replayer {
 public:
  enum class Outcome {
    NOT_STARTED,  ///< no recording open
    PLAYING,
    FINISHED,   ///< every recorded step was played and matched
    CUT_SHORT,  ///< the recording has no end line: played up to where it ends
    DIVERGED,   ///< the world differed from the recording at a checked step
    STOPPED,    ///< ended early by Q or by closing the window
  };

  /// Frames drawn in a fast replay: every DRAW_EVERY-th step, and the last.
  static const int DRAW_EVERY = 30;

  /// Reads `file` and checks it against this game: a file that is not a
  /// recording, of another format version, of another game or game version,
  /// step length or grid, recorded with other data files, damaged or too
  /// large is refused. 0 and the shared random source seeded; or -1, with one
  /// ERROR line and one line on standard error saying why, and nothing changed.
  /// The game manager's next step is the recording's step 0.
  /// `fast`: steps run without sleeping, and drawing is skipped but on every
  /// DRAW_EVERY-th step and the last.
  int open(const std::string& file, const std::string& game_name, const std::string& game_version,
           const std::vector<std::string>& data_files, bool fast = false);

  /// Broadcasts the recorded events of step `step` to every object, in order.
  void deliverInputs(int step);
  /// Called by the game manager after step `step` is drawn: compares the world
  /// with the recording where it holds a hash for the step. False when the
  /// replay is over (diverged with one ERROR line and one line on standard
  /// error naming the step and the first object that differs; or the
  /// recording's last step played, with one line on standard error when it
  /// was cut short).
  bool endStep(int step);
  /// Ends the replay early (the window closed, Q pressed).
  void stop();

  bool isFast() const;
  /// Whether step `step` is painted on the screen.
  bool shouldDraw(int step) const;
  Outcome getOutcome() const;
  /// Steps the recording holds.
  int getSteps() const;
  /// Steps played so far.
  int getStepsPlayed() const;
  const Recording& getRecording() const;

 private:
  Recording m_recording;
  std::string m_file;
  bool m_fast = false;
  Outcome m_outcome = Outcome::NOT_STARTED;
  std::size_t m_next_input = 0;
  std::size_t m_next_check = 0;
  int m_first_step = 0;  ///< the game manager's step count at open()
  int m_last_step = -1;  ///< the last step played (recording's count)
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
