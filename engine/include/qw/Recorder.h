#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <qw/Recording.h>
#include <qw/detail/SaveMacros.h>

namespace qw {

class Event;

/// Records a game into a recording file (see Recording.h): the header, every
/// keyboard, mouse and text event the input manager delivers, with its step,
/// and the world's hash every RECORDING_CHECK_EVERY steps. Each line is
/// flushed to the system as it is written, so a game that crashes leaves a
/// recording cut short, but readable up to that point. Handed to the game
/// manager with GameManager::setRecorder(); the game keeps it alive.
class Recorder {
 public:
  Recorder() = default;
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  /// Creates (truncates) `file` and writes the header: the engine's version,
  /// the game's name and version, the seed of the shared random source
  /// (sharedRandom(), so seed it first), the step length, the display's grid
  /// and a hash of the game's data files. 0, or -1 with one ERROR line and
  /// one line on standard error naming the file and the system's reason.
  int open(const std::string& file, const std::string& game_name, const std::string& game_version,
           const std::vector<std::string>& data_files);
  bool isOpen() const;

  /// Steps are counted from the one after open(): the game manager's step
  /// count then is step 0 of the recording.
  /// Records a keyboard, mouse or text event delivered in step `step` (the
  /// game manager's count); other
  /// events are not input and are left out.
  void recordInput(int step, const Event& event);
  /// Called by the game manager after each step is drawn: writes the world's
  /// hash on the steps it checks (0, 30, 60, ...).
  void endStep(int step);
  /// Writes the end line ("end STEPS", the steps run since open()) and
  /// closes the file. 0, or -1 when the file was not open or could not be
  /// written.
  int close();
  /// Steps recorded so far (or in all, once closed).
  int getSteps() const;

 private:
  void write(const std::string& text);

  std::FILE* m_p_file = nullptr;
  int m_first_step = 0;  ///< the game manager's step count at open()
  int m_steps = 0;
  std::string m_file;
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
