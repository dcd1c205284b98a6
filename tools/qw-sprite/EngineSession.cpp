#include "EngineSession.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>

#include <qw/DisplayManager.h>
#include <qw/GameManager.h>
#include <qw/LogManager.h>

namespace {

// "[HH:MM:SS]  WARNING: message" into its level and message; the whole line
// as the message when it has another shape.
LogLine parseLogLine(const std::string& line) {
  // For "[12:00:00]  WARNING: x" the stamp ends at index 9 and the level at 19; the 8 characters
  // from index 11, " WARNING", lose their padding and the message starts at 21.
  const std::string::size_type stamp_end = line.find("] ");
  const std::string::size_type level_end =
      stamp_end == std::string::npos ? std::string::npos : line.find(": ", stamp_end + 2);
  if (line.empty() || line[0] != '[' || level_end == std::string::npos) {
    return {"", line};
  }
  std::string level = line.substr(stamp_end + 2, level_end - stamp_end - 2);
  level.erase(0, level.find_first_not_of(' '));
  return {level, line.substr(level_end + 2)};
}

}  // namespace

EngineSession::~EngineSession() {
  if (m_game_started) {
    qw::GameManager::getInstance().shutDown();
  } else {
    qw::LogManager::getInstance().shutDown();
  }
  if (!m_dir.empty()) {
    std::remove(m_log_file.c_str());
    rmdir(m_dir.c_str());
  }
}

template <typename F>
int EngineSession::inDirectory(F start) {
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr || chdir(m_dir.c_str()) != 0) {
    std::fprintf(stderr, "qw-sprite: cannot enter %s: %s\n", m_dir.c_str(), std::strerror(errno));
    return -1;
  }
  const int result = start();
  if (chdir(cwd) != 0) {
    std::fprintf(stderr, "qw-sprite: cannot return to %s: %s\n", cwd, std::strerror(errno));
    return -1;
  }
  return result;
}

int EngineSession::open() {
  const char* p_tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(p_tmp != nullptr && *p_tmp != '\0' ? p_tmp : "/tmp") + "/qw-sprite.XXXXXX";
  if (mkdtemp(&pattern[0]) == nullptr) {
    std::fprintf(stderr, "qw-sprite: cannot make a temporary directory: %s\n",
                 std::strerror(errno));
    return -1;
  }
  m_dir = pattern;
  m_log_file = m_dir + "/" + qw::LOGFILE_NAME;
  qw::LogManager& log = qw::LogManager::getInstance();
  if (inDirectory([&log] { return log.startUp(); }) != 0) {
    std::fprintf(stderr, "qw-sprite: cannot write the engine's log in %s\n", m_dir.c_str());
    return -1;
  }
  log.setLogLevel(qw::WARNING);
  // takeLines() reads the file through a stream of its own, so lines must not wait in the log's
  // buffer.
  log.setFlush(true);
  return 0;
}

int EngineSession::startGame(const std::string& title) {
  qw::DisplayManager::getInstance().setWindowTitle(title);
  m_game_started = true;
  // In the user's working directory, where the display looks for its font
  // first; the log, started already, stays in the session's directory.
  return qw::GameManager::getInstance().startUp();
}

std::vector<LogLine> EngineSession::takeLines() {
  std::vector<LogLine> lines;
  std::ifstream in(m_log_file, std::ios::binary);
  in.seekg(m_log_read);
  std::string line;
  while (std::getline(in, line)) {
    if (in.eof()) {
      break;  // a line still being written: left for the next call
    }
    // The offset moves only past complete lines, by their length plus the line feed: "ab" adds 3.
    m_log_read += static_cast<long>(line.size()) + 1;
    // Lines written at INFO before the level was set reach the file late.
    LogLine parsed = parseLogLine(line);
    // Lines of another shape have an empty level, so they are handed out too.
    if (parsed.level != "INFO" && parsed.level != "DEBUG" && parsed.level != "ALL") {
      lines.push_back(std::move(parsed));
    }
  }
  return lines;
}
