#pragma once

// Shared helpers for the tests: a fresh temporary working directory (with the
// font linked in, so the display can start) and reading the log back.

#include <functional>
#include <string>
#include <vector>

namespace qwtest {

// Makes a fresh directory under the system's temporary directory and makes it
// the working directory; restores the old one and removes it on destruction.
class ScopedWorkDir {
 public:
  explicit ScopedWorkDir(bool with_font = true);
  ~ScopedWorkDir();

  ScopedWorkDir(const ScopedWorkDir&) = delete;
  ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;

  const std::string& path() const { return m_path; }
  // Writes `contents` to a file relative to the directory (parents created).
  std::string writeFile(const std::string& name, const std::string& contents) const;

 private:
  std::string m_path;
  std::string m_old_cwd;
};

// Starts an X server of its own (Xvfb with one screen of `screen`, such as
// "3840x1080x24") and points DISPLAY at it; puts DISPLAY back on
// destruction. The server ends with the process, not before: the window
// library keeps its connection until exit, and a lost server ends the
// process. Throws when the server does not start.
class ScopedXServer {
 public:
  explicit ScopedXServer(const std::string& screen);
  ~ScopedXServer();

  ScopedXServer(const ScopedXServer&) = delete;
  ScopedXServer& operator=(const ScopedXServer&) = delete;

  const std::string& display() const { return m_display; }

 private:
  std::string m_display;
  bool m_had_display = false;
  std::string m_old_display;
};

// The whole log file of the working directory, and its lines without the
// "[HH:MM:SS] %8s: " prefix (the prefix is checked by the log tests). The
// lines the graphics library writes ("SFML: ...", such as a vertical sync
// it cannot set) depend on the machine: logMessages() leaves them out.
// The whole file, as bytes; empty when it cannot be read.
std::string readFile(const std::string& path);
std::string readLogFile();
std::vector<std::string> logMessages();
const char* const LIBRARY_LINE_START = "SFML: ";
// Whether some line of the log (without prefix) equals `message`.
bool logHas(const std::string& message);
// How many lines of the log (without prefix) equal `message`.
int logCount(const std::string& message);
// The level name (without its padding) of the last log line whose message
// equals `message`, or "" when there is none.
std::string logLevelOf(const std::string& message);

// Asks `condition` every 10 ms until it holds (true) or `timeout_s` of real
// time have passed (false): for what another thread, process or server does.
bool waitUntil(const std::function<bool()>& condition, double timeout_s = 30.0);

// Path of the font the build put beside the sources.
std::string fontPath();
// Path of the repository's game data folder ("tarrowen").
std::string dataPath();

}  // namespace qwtest
