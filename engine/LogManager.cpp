/*
 * Writes levelled messages to a log file and folds those that repeat step after step into
 * occasional counts. Both writeLog() forms go through vwriteLog(), which filters by level,
 * formats, and asks folds() whether the line is to be held back; writeLine() does the output.
 * beginStep() must be called once per step, since it advances m_step and reports or drops the
 * entries in m_repeats. Step 0 is the start-up phase, without folding and with a flush after each
 * line. The recursive m_mutex guards this state and lets shutDown() log while holding it.
 */
#include <cerrno>
#include <cstring>
#include <vector>

#include <qw/LogManager.h>
#include <qw/utility.h>

namespace qw {

namespace {

// Distinct messages followed at once; beyond that new ones are not folded.
const std::size_t REPEATS_TRACKED = 4096;

std::string formatMessage(const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  char small[512];
  // The first pass uses up the copy, so args is still fresh for a second one. The count leaves out
  // the terminator: 511 characters fit the small buffer, while 512 need a second pass into 513
  // bytes.
  const int count = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (count < 0)
    return std::string();
  if (static_cast<std::size_t>(count) < sizeof small)
    return std::string(small, static_cast<std::size_t>(count));
  std::vector<char> large(static_cast<std::size_t>(count) + 1);
  std::vsnprintf(large.data(), large.size(), fmt, args);
  return std::string(large.data(), static_cast<std::size_t>(count));
}

}  // namespace

LogManager::LogManager() {
  setType("LogManager");
}

LogManager::~LogManager() {
  // The file is still open here only if shutDown() did not run; counts of folded messages are then
  // not written.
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
  // This mode empties an existing log file.
  m_p_file = std::fopen(LOGFILE_NAME.c_str(), "w+");
  if (m_p_file == nullptr) {
    // Saved at once, because the calls that build the message may change errno.
    const int error = errno;
    writeStderr(
        "cannot open the log file '%s': %s; start the program in a folder where it can "
        "write %s",
        absolutePath(LOGFILE_NAME).c_str(), std::strerror(error), LOGFILE_NAME.c_str());
    return -1;
  }
  {
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Puts a restarted log back into the start-up phase, with nothing folded and write errors
    // reported anew.
    m_step = 0;
    m_repeats.clear();
    m_write_error_said = false;
  }
  // Sets the started flag, without which the next writeLog() would go to stderr.
  Manager::startUp();
  writeLog(INFO, "LogManager is started up.");
  return 0;
}

void LogManager::shutDown() {
  if (!isStarted())
    return;
  const std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // Pending counts have to go out while the file is open and the entries still exist.
  for (auto& entry : m_repeats) {
    if (entry.second.folded && entry.second.count > 0)
      writeCount(entry.first, entry.second);
  }
  m_repeats.clear();
  // Back to step 0, so that the closing line is neither folded nor left in the buffer.
  m_step = 0;
  writeLog(INFO, "LogManager is shutting down.");
  const int closed = std::fclose(m_p_file);
  const int error = errno;
  // Cleared before noteWriteError(), which would otherwise call clearerr() on a closed stream.
  m_p_file = nullptr;
  if (closed == EOF)
    noteWriteError(error);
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
  // Filtered messages return before any formatting, so they cost little. For the others the result
  // is the message length, even when folds() holds the line back.
  if (level > m_log_level)
    return 0;
  const std::string message = formatMessage(fmt, args);
  const std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!folds(level, message))
    writeLine(level, message);
  return static_cast<int>(message.size());
}

void LogManager::beginStep() {
  const std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!isStarted())
    return;
  // Messages missing from the step that ended start afresh; folded ones
  // report their count.
  for (auto it = m_repeats.begin(); it != m_repeats.end();) {
    Repeat& repeat = it->second;
    // m_step is still the step that just ended, so a different last_step means the message did not
    // occur in it. A message therefore has to appear in consecutive steps to stay tracked.
    if (repeat.last_step != m_step) {
      if (repeat.folded && repeat.count > 0)
        writeCount(it->first, repeat);
      // erase() returns the next entry, which is why the loop header does not advance the
      // iterator.
      it = m_repeats.erase(it);
      continue;
    }
    // Counts the ended step too: with since_step 10 and m_step 12, three steps are covered.
    if (repeat.folded && m_step + 1 - repeat.since_step >= LOG_FOLD_REPORT_STEPS)
      writeCount(it->first, repeat);
    ++it;
  }
  // The first call moves the step from 0 to 1, which turns folding on and leaves flushing to
  // m_do_flush.
  m_step++;
}

// Returns true when the caller must not write the message. The caller holds m_mutex.
bool LogManager::folds(LogLevel level, const std::string& message) {
  if (m_step == 0)
    return false;
  const auto found = m_repeats.find(message);
  if (found == m_repeats.end()) {
    if (m_repeats.size() < REPEATS_TRACKED)
      m_repeats.emplace(message, Repeat{level, m_step, 1, false, 0, 0, {}});
    return false;
  }
  Repeat& repeat = found->second;
  // Entries are keyed by text alone, so the same text at another level is written as usual and
  // leaves the entry untouched.
  if (repeat.level != level)
    return false;
  // Several occurrences within one step raise steps only once, so a burst in a single step does
  // not start folding.
  if (repeat.last_step != m_step) {
    repeat.last_step = m_step;
    repeat.steps++;
  }
  if (repeat.steps <= LOG_FOLD_AFTER_STEPS)
    return false;
  if (!repeat.folded) {
    repeat.folded = true;
    repeat.since_step = m_step;
    repeat.since = std::chrono::steady_clock::now();
    // Takes the place of the plain line when folding starts; the caller then writes nothing more.
    writeLine(level, message + " [repeated each step: folded from here on, counted every 30 s]");
  }
  repeat.count++;
  return true;
}

void LogManager::writeCount(const std::string& message, Repeat& repeat) {
  const auto elapsed = std::chrono::steady_clock::now() - repeat.since;
  // Adding 500 rounds to the nearest second: 29600 ms becomes 30100 / 1000 = 30.
  const long long seconds =
      (std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() + 500) / 1000;
  writeLine(repeat.level, message + " [repeated " + std::to_string(repeat.count) +
                              (repeat.count == 1 ? " time" : " times") + " in the last " +
                              std::to_string(seconds) + " s]");
  repeat.count = 0;
  // The current step is already in the count just written, so the next period begins with the one
  // after it.
  repeat.since_step = m_step + 1;
  repeat.since = std::chrono::steady_clock::now();
}

// The caller holds m_mutex, and the file must be open.
void LogManager::writeLine(LogLevel level, const std::string& message) {
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "[%s] %8s: ", getTimeString(),
                getLogLevelString(level).c_str());
  if (std::fputs(prefix, m_p_file) == EOF ||
      std::fwrite(message.data(), 1, message.size(), m_p_file) != message.size() ||
      std::fputc('\n', m_p_file) == EOF)
    noteWriteError(errno);
  // While starting up every line goes out at once: the start-up may die.
  if ((m_do_flush || m_step == 0) && std::fflush(m_p_file) == EOF)
    noteWriteError(errno);
}

void LogManager::noteWriteError(int error) {
  // Resets the stream's error flag, so that later writes are judged on their own.
  if (m_p_file != nullptr)
    std::clearerr(m_p_file);
  if (m_write_error_said)
    return;
  m_write_error_said = true;
  // Goes to stderr because writeLog() would lead back here through writeLine().
  writeStderr("cannot write the log file '%s': %s; the program goes on, its log is incomplete",
              absolutePath(LOGFILE_NAME).c_str(), std::strerror(error));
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
