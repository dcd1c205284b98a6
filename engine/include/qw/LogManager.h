#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include <qw/Manager.h>

namespace qw {

// Lower values are more severe. Any other value is named "UNKNOWN".
enum LogLevel : int {
  CRITICAL = 0,
  ERROR = 1,
  WARNING = 2,
  INFO = 3,
  DEBUG = 4,
  ALL = 5,
};

const std::string LOGFILE_NAME = "quillwing.log";

// The engine's log: one "[HH:MM:SS] %8s: message" line per message in
// LOGFILE_NAME of the working directory, truncated at every startUp().
// Started first and shut down last. While not started, every message goes to
// standard error in a two-line form instead.
class LogManager : public Manager {
 public:
  static LogManager& getInstance();
  ~LogManager() override;

  LogManager(const LogManager&) = delete;
  LogManager& operator=(const LogManager&) = delete;

  // Opens (truncates) the log file. When it cannot, -1 and one line on
  // standard error naming the file and the system's reason.
  int startUp() override;
  void shutDown() override;

  // Writes one line when `level` <= the log level. Returns the length of the
  // formatted message, 0 when filtered out, -1 when not started.
  int writeLog(LogLevel level, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
  // The same at level ALL: written only when the log level is ALL.
  int writeLog(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  // The levelled form with a va_list; the caller must know the log is started.
  int vwriteLog(LogLevel level, const char* fmt, va_list args);
  // Writes the formatted message and a line feed to standard error, whether
  // the log is started or not: for the failures the person running the
  // program has to see. Returns the length of the message.
  int writeStderr(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  void setLogLevel(LogLevel new_level);
  LogLevel getLogLevel() const;
  void setFlush(bool do_flush);

  // "CRITICAL" .. "ALL", "UNKNOWN" for any other value.
  static std::string getLogLevelString(LogLevel level);

 private:
  LogManager();
  int writeStderrNotice(const char* fmt) const;

  std::FILE* m_p_file = nullptr;
  bool m_do_flush = false;
  LogLevel m_log_level = DEBUG;
};

}  // namespace qw
