#include <cerrno>
#include <cstring>

#include <qw/LogManager.h>
#include <qw/utility.h>

namespace qw {

LogManager::LogManager() {
  setType("LogManager");
}

LogManager::~LogManager() {
  if (m_p_file != nullptr) {
    std::fclose(m_p_file);
    m_p_file = nullptr;
  }
}

LogManager& LogManager::getInstance() {
  static LogManager instance;
  return instance;
}

int LogManager::startUp() {
  if (isStarted()) {
    writeLog(INFO, "LogManager is already started.");
    return 0;
  }
  m_p_file = std::fopen(LOGFILE_NAME.c_str(), "w+");
  if (m_p_file == nullptr) {
    const int error = errno;
    writeStderr(
        "cannot open the log file '%s': %s; start the program in a folder where it can "
        "write %s",
        absolutePath(LOGFILE_NAME).c_str(), std::strerror(error), LOGFILE_NAME.c_str());
    return -1;
  }
  Manager::startUp();
  writeLog(INFO, "LogManager is started up.");
  return 0;
}

void LogManager::shutDown() {
  if (!isStarted())
    return;
  writeLog(INFO, "LogManager is shutting down.");
  std::fclose(m_p_file);
  m_p_file = nullptr;
  Manager::shutDown();
}

int LogManager::writeStderrNotice(const char* fmt) const {
  std::fprintf(stderr,
               "The LogManager is not started but was requested to write a log. This message is "
               "written to stderr as writing to the log is not possible.\n");
  std::fprintf(stderr, "The message without arguments was \"%s\".\n", fmt);
  return -1;
}

int LogManager::writeLog(LogLevel level, const char* fmt, ...) {
  if (!isStarted())
    return writeStderrNotice(fmt);
  va_list args;
  va_start(args, fmt);
  const int count = vwriteLog(level, fmt, args);
  va_end(args);
  return count;
}

int LogManager::writeLog(const char* fmt, ...) {
  if (!isStarted())
    return writeStderrNotice(fmt);
  // Level ALL passes the filter exactly when the log level is above DEBUG.
  va_list args;
  va_start(args, fmt);
  const int count = vwriteLog(ALL, fmt, args);
  va_end(args);
  return count;
}

int LogManager::writeStderr(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const int count = std::vfprintf(stderr, fmt, args);
  va_end(args);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  return count;
}

int LogManager::vwriteLog(LogLevel level, const char* fmt, va_list args) {
  if (level > m_log_level)
    return 0;
  std::fprintf(m_p_file, "[%s] %8s: ", getTimeString(), getLogLevelString(level).c_str());
  const int count = std::vfprintf(m_p_file, fmt, args);
  std::fputc('\n', m_p_file);
  if (m_do_flush)
    std::fflush(m_p_file);
  return count;
}

void LogManager::setLogLevel(LogLevel new_level) {
  m_log_level = new_level;
}
LogLevel LogManager::getLogLevel() const {
  return m_log_level;
}
void LogManager::setFlush(bool do_flush) {
  m_do_flush = do_flush;
}

std::string LogManager::getLogLevelString(LogLevel level) {
  switch (level) {
    case CRITICAL:
      return "CRITICAL";
    case ERROR:
      return "ERROR";
    case WARNING:
      return "WARNING";
    case INFO:
      return "INFO";
    case DEBUG:
      return "DEBUG";
    case ALL:
      return "ALL";
  }
  return "UNKNOWN";
}

}  // namespace qw
