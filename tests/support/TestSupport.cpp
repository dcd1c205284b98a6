/*
 * Prepares the surroundings of a test and reads back what the engine logged. The two scoped
 * classes change state of the whole process, the working directory and the environment, and put
 * back the directory and DISPLAY when they end. The log functions open the log by a relative name,
 * so they must run while the test's directory is still current. logHas() and logCount() work on
 * the stripped lines of logMessages(), while logLevelOf() reads the raw lines, as it needs the
 * prefix.
 */
#include "TestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

namespace fs = std::filesystem;

namespace qwtest {

ScopedWorkDir::ScopedWorkDir(bool with_font) {
  m_old_cwd = fs::current_path().string();
  // mkdtemp() replaces the six X's in place, so the string holds the real path afterwards.
  std::string templ = (fs::temp_directory_path() / "qwtest-XXXXXX").string();
  if (mkdtemp(templ.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  m_path = templ;
  fs::current_path(m_path);
  if (with_font)
    fs::create_symlink(fontPath(), fs::path(m_path) / "qw-font.ttf");
}

ScopedWorkDir::~ScopedWorkDir() {
  // The error code keeps these calls from throwing out of a destructor. The directory is left
  // before it is removed, and remove_all() deletes the font's link, not the font.
  std::error_code ec;
  fs::current_path(m_old_cwd, ec);
  fs::remove_all(m_path, ec);
}

std::string ScopedWorkDir::writeFile(const std::string& name, const std::string& contents) const {
  // The name must be relative: an absolute one would replace the directory in this join.
  fs::path p = fs::path(m_path) / name;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << contents;
  return p.string();
}

ScopedXServer::ScopedXServer(const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0)
    throw std::runtime_error("pipe failed");
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have died before prctl() took effect, and then no signal would come; a
    // changed parent id shows it.
    if (getppid() != parent)
      _exit(1);
    close(fds[0]);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    // Reached when Xvfb cannot be run. The write end closes with the child, so the parent reads
    // the end of the pipe at once instead of waiting out the 30 seconds.
    _exit(127);
  }
  // While the parent held this end open, read() would never report that the child is gone.
  close(fds[1]);
  // The server writes its display number and a line feed once it listens.
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    // Waiting in steps of 100 ms lets the loop look at the deadline; a plain read() could block
    // for good.
    pollfd readable{fds[0], POLLIN, 0};
    if (poll(&readable, 1, 100) <= 0)
      continue;
    char buffer[32];
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    if (got <= 0)
      break;
    number.append(buffer, static_cast<std::size_t>(got));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    throw std::runtime_error("Xvfb with screen " + screen + " did not start");
  }
  m_display = ":" + number.substr(0, number.find('\n'));
  const char* p_old = std::getenv("DISPLAY");
  m_had_display = p_old != nullptr;
  m_old_display = p_old != nullptr ? p_old : "";
  setenv("DISPLAY", m_display.c_str(), 1);
  setenv("XAUTHORITY", "/dev/null", 1);
}

ScopedXServer::~ScopedXServer() {
  if (m_had_display)
    setenv("DISPLAY", m_old_display.c_str(), 1);
  else
    unsetenv("DISPLAY");
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string readLogFile() {
  return readFile("quillwing.log");
}

std::vector<std::string> logMessages() {
  std::vector<std::string> messages;
  std::istringstream in(readLogFile());
  std::string line;
  // 11 characters of time stamp, 8 of level and 2 for the colon and space make 21. A line not
  // starting with '[' is kept whole.
  const std::string::size_type prefix = std::string("[00:00:00] ").size() + 10;
  while (std::getline(in, line)) {
    std::string message = line.size() >= prefix && line[0] == '[' ? line.substr(prefix) : line;
    if (message.compare(0, std::strlen(LIBRARY_LINE_START), LIBRARY_LINE_START) != 0)
      messages.push_back(std::move(message));
  }
  return messages;
}

bool logHas(const std::string& message) {
  return logCount(message) > 0;
}

int logCount(const std::string& message) {
  const auto messages = logMessages();
  return static_cast<int>(std::count(messages.begin(), messages.end(), message));
}

std::string logLevelOf(const std::string& message) {
  // "[HH:MM:SS] " then the level right-aligned in 8 columns, then ": ".
  const std::string::size_type level_at = std::string("[00:00:00] ").size();
  const std::string::size_type message_at = level_at + 10;
  std::string level;
  std::istringstream in(readLogFile());
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() >= message_at && line[0] == '[' &&
        line.compare(message_at, std::string::npos, message) == 0) {
      // No return here, so a later match replaces an earlier one. The field " WARNING" gives
      // "WARNING"; "CRITICAL" fills all 8 columns.
      const std::string field = line.substr(level_at, 8);
      level = field.substr(field.find_first_not_of(' '));
    }
  }
  return level;
}

// The path has to be absolute, as the link to it is made in another directory.
std::string fontPath() {
  return QW_TEST_FONT;
}
bool waitUntil(const std::function<bool()>& condition, double timeout_s) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_s);
  // The condition comes before the clock, so one that already holds succeeds even with a timeout
  // of 0, and it is asked once more after the last sleep.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::string dataPath() {
  return QW_TEST_DATA;
}

}  // namespace qwtest
