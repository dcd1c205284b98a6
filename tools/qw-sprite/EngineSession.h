#pragma once

#include <string>
#include <vector>

// One line the engine logged, without its time stamp.
struct LogLine {
  std::string level;  // "ERROR", "WARNING", ...
  std::string message;
};

// Runs the engine's log (and, for `show`, the whole engine) in a temporary
// directory of its own, so that the user's quillwing.log is left alone and the
// lines a call logs can be read back. Paths given by the user keep working:
// the working directory is changed only while the log starts.
class EngineSession {
 public:
  EngineSession() = default;
  // Shuts the engine down and removes the directory.
  ~EngineSession();

  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;

  // Makes the directory and starts the log there, at level WARNING with
  // flushing on. -1 with a message on standard error when it cannot.
  int open();

  // Starts every manager, the window titled `title` included, in the working
  // directory, so that the display finds its font as in any game. -1 when the
  // engine does not start; takeLines() then gives its reasons.
  int startGame(const std::string& title);

  // The WARNING, ERROR and CRITICAL lines logged since the last call.
  std::vector<LogLine> takeLines();

 private:
  // Runs `start` with the session's directory as the working directory.
  template <typename F>
  int inDirectory(F start);

  std::string m_dir;
  std::string m_log_file;
  long m_log_read = 0;  // bytes of the log file already handed out
  bool m_game_started = false;
};
