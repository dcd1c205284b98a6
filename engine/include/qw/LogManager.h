#pragma once

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>

#include <qw/Manager.h>
#include <qw/detail/SaveMacros.h>

namespace qw {

/// Lower values are more severe. Any other value is named "UNKNOWN".
enum LogLevel : int {
  CRITICAL = 0,
  ERROR = 1,
  WARNING = 2,
  INFO = 3,
  DEBUG = 4,
  ALL = 5,
};

const std::string LOGFILE_NAME = "quillwing.log";

/// When LOGFILE_NAME is held by another running copy of the program, the log
/// goes to the first free one of "quillwing-2.log" .. "quillwing-16.log".
const int LOGFILE_NAMES_MAX = 16;

/// The default most bytes the log file holds (10 MiB); see setSizeLimit().
const long long LOG_SIZE_LIMIT = 10LL * 1024 * 1024;

/// A message written in each of this many loop steps in a row is folded from
/// the next step on; while folded, one count line is written every
/// LOG_FOLD_REPORT_STEPS steps (about 30 s of 33 ms steps).
const int LOG_FOLD_AFTER_STEPS = 10;
const int LOG_FOLD_REPORT_STEPS = 909;

/// The engine's log: one "[HH:MM:SS] %8s: message" line per message in
/// LOGFILE_NAME of the working directory, truncated at every startUp().
/// Started first and shut down last. While not started, every message goes to
/// standard error in a two-line form instead; after a startUp() that failed
/// (and said why on standard error), messages are dropped without a word
/// until the next startUp().
///
/// One copy at a time: a started log holds an advisory lock (flock) on its
/// file, which ends with the process. A second copy of the program in the
/// same folder finds it held, writes its own log under the next free name
/// (LOGFILE_NAMES_MAX) and says so once on standard error.
///
/// Bounded in size: once a line would take a regular log file past the size
/// limit, the file is cut back to its first lines (those within the first
/// tenth of the limit), one WARNING line says how many lines and bytes were
/// dropped there in all, and writing goes on after it. The file can pass the
/// limit by one line, when that line alone is longer than what there is to
/// drop.
///
/// Bounded: once the loop runs (see beginStep), a message (its formatted
/// text, at one level) that comes back in each of more than
/// LOG_FOLD_AFTER_STEPS steps in a row is written for those first steps, then
/// once as "\<message\> [repeated each step: folded from here on, counted every
/// 30 s]", then only counted: "\<message\> [repeated N times in the last S s]"
/// every LOG_FOLD_REPORT_STEPS steps, when a step goes by without it, and at
/// shutDown(). The note stands for one of the counted messages. Within one
/// step nothing is folded before that. A write that fails (a full disk) is
/// said once on standard error and otherwise ignored. Locked, since library
/// threads (audio) write too.
class LogManager : public Manager {
 public:
  static LogManager& getInstance();
  ~LogManager() override;

  LogManager(const LogManager&) = delete;
  LogManager& operator=(const LogManager&) = delete;

  /// Opens (truncates) the log file: LOGFILE_NAME, or the next free name
  /// when another running copy holds it. When it cannot, -1 and one line on
  /// standard error naming the file and the system's reason; the log is then
  /// silent until the next startUp().
  int startUp() override;
  void shutDown() override;

  /// Writes one line when `level` <= the log level. Returns the length of the
  /// formatted message, 0 when filtered out, -1 when not started.
  int writeLog(LogLevel level, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
  /// The same at level ALL: written only when the log level is ALL.
  int writeLog(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  /// The levelled form with a va_list; the caller must know the log is started.
  int vwriteLog(LogLevel level, const char* fmt, va_list args);
  /// Writes the formatted message and a line feed to standard error, whether
  /// the log is started or not: for the failures the person running the
  /// program has to see. Returns the length of the message.
  int writeStderr(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  /// The name of the file the log writes (or last wrote) in the working
  /// directory: LOGFILE_NAME unless another copy held it; "" before the first
  /// successful startUp().
  std::string getLogFileName() const;
  /// Whether the last startUp() failed: messages are then dropped (-1)
  /// without the not-started notice, as the reason was said once.
  bool isSilent() const;

  /// The most bytes the log file holds (LOG_SIZE_LIMIT unless set); values
  /// below 0 count as 0. Kept across startUp() like the level.
  void setSizeLimit(long long bytes);
  long long getSizeLimit() const;

  void setLogLevel(LogLevel new_level);
  LogLevel getLogLevel() const;
  /// Flush the file after every line. Until the first beginStep() after a
  /// startUp() every line is flushed anyway, so that a start-up that dies
  /// still leaves its lines in the file.
  void setFlush(bool do_flush);

  /// Called by the game manager as each loop step begins: ends the previous
  /// step for the folding of repeated messages.
  void beginStep();

  /// "CRITICAL" .. "ALL", "UNKNOWN" for any other value.
  static std::string getLogLevelString(LogLevel level);

 private:
  /// How often a message came back in the steps in a row up to the current.
  struct Repeat {
    LogLevel level;
    long long last_step;  ///< the last step it was written or counted in
    int steps;            ///< steps in a row with it, up to last_step
    bool folded;
    long long count;  ///< folded since since_step
    long long since_step;
    std::chrono::steady_clock::time_point since;
  };

  LogManager();
  int openFile();
  int writeStderrNotice(const char* fmt) const;
  bool folds(LogLevel level, const std::string& message);
  void writeCount(const std::string& message, Repeat& repeat);
  void writeLine(LogLevel level, const std::string& message);
  void putLine(const std::string& line);
  void dropToHead();
  void noteWriteError(int error);

  std::FILE* m_p_file = nullptr;
  std::string m_file_name;
  bool m_silent = false;
  // The size bound, for a regular file: bytes and lines in the file, the
  // first lines kept (up to m_head_bytes), where the lines that may be
  // dropped begin (after the head and the note of what was), and the totals
  // dropped.
  bool m_bounded = false;
  long long m_size_limit = LOG_SIZE_LIMIT;
  long long m_bytes = 0;
  long long m_lines = 0;
  bool m_head_done = false;
  long long m_head_bytes = 0;
  long long m_head_lines = 0;
  long long m_body_bytes = 0;
  long long m_body_lines = 0;
  long long m_dropped_bytes = 0;
  long long m_dropped_lines = 0;
  bool m_do_flush = false;
  LogLevel m_log_level = DEBUG;
  long long m_step = 0;  ///< steps begun since startUp(); 0 while starting up
  std::unordered_map<std::string, Repeat> m_repeats;  ///< those of the last two steps
  bool m_write_error_said = false;
  std::recursive_mutex m_mutex;
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
