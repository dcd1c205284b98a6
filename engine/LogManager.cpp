/*
 * Writes time-stamped messages to a log file of its own, and to stderr when that file cannot be
 * used. A message passes the level filter in vwriteLog(), then folds(), which holds back what
 * repeats step after step, then writeLine(), which adds the prefix and keeps the size limit, and
 * last putLine(), which writes and counts it. The caller marks steps with beginStep(); until its
 * first call the log is at step 0, where nothing is folded and each line is flushed. The mutex is
 * recursive because shutDown() logs while holding it.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
  // The first vsnprintf() uses up the list it is given, so it gets a copy and args stays fresh for
  // the second pass.
  va_copy(copy, args);
  char small[512];
  const int count = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (count < 0)
    return std::string();
  // count leaves out the terminating zero: 511 characters still fit in small, while 512 need the
  // second pass and a buffer of 513.
  if (static_cast<std::size_t>(count) < sizeof small)
    return std::string(small, static_cast<std::size_t>(count));
  std::vector<char> large(static_cast<std::size_t>(count) + 1);
  std::vsnprintf(large.data(), large.size(), fmt, args);
  return std::string(large.data(), static_cast<std::size_t>(count));
}

// LOGFILE_NAME for 1, else the number put before its extension:
// "quillwing-2.log".
std::string logFileName(int number) {
  if (number == 1)
    return LOGFILE_NAME;
  const std::string::size_type dot = LOGFILE_NAME.rfind('.');
  const std::string suffix = "-" + std::to_string(number);
  if (dot == std::string::npos)
    return LOGFILE_NAME + suffix;
  return LOGFILE_NAME.substr(0, dot) + suffix + LOGFILE_NAME.substr(dot);
}

}  // namespace

LogManager::LogManager() {
  setType("LogManager");
}

// Closes a file that shutDown() has not closed; pending repeat counts and the closing line are not
// written then.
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
  m_silent = false;
  if (openFile() != 0) {
    // Makes later writeLog() calls return -1 quietly instead of putting the notice on stderr each
    // time.
    m_silent = true;
    return -1;
  }
  {
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Back to step 0 with all counters cleared, so a second start does not carry over folds, sizes
    // or the write error already reported.
    m_step = 0;
    m_repeats.clear();
    m_write_error_said = false;
    m_bytes = m_lines = 0;
    m_head_done = false;
    m_head_bytes = m_head_lines = m_body_bytes = m_body_lines = 0;
    m_dropped_bytes = m_dropped_lines = 0;
  }
  Manager::startUp();
  writeLog(INFO, "LogManager is started up.");
  return 0;
}

// Opens the first log file name no other process holds, locks and
// truncates it. Without O_TRUNC at open: a file another copy holds is left
// whole.
int LogManager::openFile() {
  int fd = -1;
  std::string name;
  bool regular = false;
  for (int number = 1; number <= LOGFILE_NAMES_MAX && fd < 0; number++) {
    name = logFileName(number);
    fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0) {
      // Saved first, since close() may overwrite errno before the message is built.
      const int error = errno;
      if (fd >= 0)
        close(fd);
      writeStderr(
          "cannot open the log file '%s': %s; start the program in a folder where it can "
          "write %s",
          absolutePath(name).c_str(), std::strerror(error), name.c_str());
      return -1;
    }
    // Only a regular file is locked, cut and bounded: a device such as
    // /dev/null is shared by everything that writes to it.
    regular = S_ISREG(status.st_mode);
    // EWOULDBLOCK means that another open file holds the lock, so the loop goes on to the next
    // name: with the first two held, the third try is the name ending in -3. The lock lasts until
    // the file is closed, which is why the descriptor is kept and handed to fdopen().
    if (regular && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
      close(fd);
      fd = -1;
    }
  }
  // Reached without a file only when each name was held; a failed open() has already returned
  // above.
  if (fd < 0) {
    writeStderr(
        "cannot open the log file '%s': it and %s to %s are all held by other running copies "
        "of the program; start it in another folder",
        absolutePath(LOGFILE_NAME).c_str(), logFileName(2).c_str(), name.c_str());
    return -1;
  }
  if (regular && ftruncate(fd, 0) != 0) {
    const int error = errno;
    close(fd);
    writeStderr("cannot open the log file '%s': %s", absolutePath(name).c_str(),
                std::strerror(error));
    return -1;
  }
  std::FILE* p_file = fdopen(fd, "w+");
  if (p_file == nullptr) {
    const int error = errno;
    close(fd);
    writeStderr("cannot open the log file '%s': %s", absolutePath(name).c_str(),
                std::strerror(error));
    return -1;
  }
  if (name != LOGFILE_NAME)
    writeStderr(
        "the log file '%s' is held by another running copy of the program; this one "
        "writes its log to '%s'",
        absolutePath(LOGFILE_NAME).c_str(), absolutePath(name).c_str());
  // The members change together and only after every step has succeeded, so a failed start leaves
  // them as they were.
  const std::lock_guard<std::recursive_mutex> lock(m_mutex);
  m_p_file = p_file;
  m_file_name = name;
  m_bounded = regular;
  return 0;
}

void LogManager::shutDown() {
  if (!isStarted())
    return;
  const std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // Repeats counted since the last report would vanish with the table, so they are written while
  // the file is still open.
  for (auto& entry : m_repeats) {
    if (entry.second.folded && entry.second.count > 0)
      writeCount(entry.first, entry.second);
  }
  m_repeats.clear();
  // At step 0 the closing line is written unfolded and flushed at once, and does not enter the
  // table just cleared.
  m_step = 0;
  writeLog(INFO, "LogManager is shutting down.");
  const int closed = std::fclose(m_p_file);
  const int error = errno;
  // Cleared before noteWriteError(), which would otherwise call clearerr() on a closed stream.
  // fclose() can fail because it writes out what is still buffered.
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
    return m_silent ? -1 : writeStderrNotice(fmt);
  va_list args;
  va_start(args, fmt);
  const int count = vwriteLog(level, fmt, args);
  va_end(args);
  return count;
}

int LogManager::writeLog(const char* fmt, ...) {
  if (!isStarted())
    return m_silent ? -1 : writeStderrNotice(fmt);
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
  // Tested before formatting, so a filtered message costs little; it returns 0.
  if (level > m_log_level)
    return 0;
  const std::string message = formatMessage(fmt, args);
  const std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (!folds(level, message))
    writeLine(level, message);
  // A folded message returns its length too, so the caller cannot tell it from a written one.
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
    if (repeat.last_step != m_step) {
      if (repeat.folded && repeat.count > 0)
        writeCount(it->first, repeat);
      // erase() already gives the next entry, hence the continue past the increment.
      it = m_repeats.erase(it);
      continue;
    }
    // The number of steps the count covers, with the one just ended: folded in step 100, it is 130
    // - 100 = 30 at the end of step 129.
    if (repeat.folded && m_step + 1 - repeat.since_step >= LOG_FOLD_REPORT_STEPS)
      writeCount(it->first, repeat);
    ++it;
  }
  m_step++;
}

// True means that the message is held back and only counted. Needs m_mutex held, as it changes the
// table.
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
  // The text is tracked under the level it first came with; at another level it is written as
  // usual and leaves the entry alone.
  if (repeat.level != level)
    return false;
  // Counts steps, not messages: ten copies within one step raise it once. As beginStep() erases
  // entries that missed a step, these are steps in a row.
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
    writeLine(level, message + " [repeated each step: folded from here on, counted every 30 s]");
  }
  // The occurrence that caused the folding notice is counted as well.
  repeat.count++;
  return true;
}

// Goes straight to writeLine(), past folds(), so the table does not change under the loops in
// beginStep() and shutDown() that call this.
void LogManager::writeCount(const std::string& message, Repeat& repeat) {
  const auto elapsed = std::chrono::steady_clock::now() - repeat.since;
  // Rounds to the nearest second: 29600 ms gives 30, 29400 ms gives 29.
  const long long seconds =
      (std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() + 500) / 1000;
  writeLine(repeat.level, message + " [repeated " + std::to_string(repeat.count) +
                              (repeat.count == 1 ? " time" : " times") + " in the last " +
                              std::to_string(seconds) + " s]");
  repeat.count = 0;
  // beginStep() calls this before it raises m_step, so the next period begins with the step about
  // to start.
  repeat.since_step = m_step + 1;
  repeat.since = std::chrono::steady_clock::now();
}

void LogManager::writeLine(LogLevel level, const std::string& message) {
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "[%s] %8s: ", getTimeString(),
                getLogLevelString(level).c_str());
  const std::string line = prefix + message + "\n";
  // Cuts only if something follows the head and its note. Otherwise a single line longer than the
  // limit would cause a cut that frees nothing.
  if (m_bounded && m_bytes > m_body_bytes &&
      m_bytes + static_cast<long long>(line.size()) > m_size_limit)
    dropToHead();
  putLine(line);
  if (m_bounded && !m_head_done) {
    // The head is the run of lines that ends within a tenth of the limit. With a limit of 1000,
    // lines ending at bytes 60 and 95 belong to it, and one ending at 120 closes it.
    if (m_bytes <= m_size_limit / 10) {
      m_head_bytes = m_body_bytes = m_bytes;
      m_head_lines = m_body_lines = m_lines;
    } else {
      m_head_done = true;
    }
  }
}

void LogManager::putLine(const std::string& line) {
  if (std::fwrite(line.data(), 1, line.size(), m_p_file) != line.size())
    noteWriteError(errno);
  m_bytes += static_cast<long long>(line.size());
  // A message may hold newlines of its own, so they are counted rather than adding one.
  m_lines += std::count(line.begin(), line.end(), '\n');
  // While starting up every line goes out at once: the start-up may die.
  if ((m_do_flush || m_step == 0) && std::fflush(m_p_file) == EOF)
    noteWriteError(errno);
}

// Cuts the file back to its first lines and writes the note of all that was
// dropped after them.
void LogManager::dropToHead() {
  // A long line can force a cut before the head is full; it must not grow afterwards, since the
  // note now follows it.
  m_head_done = true;
  // The order matters: buffered text must go out before the cut or it would land after it, and the
  // position must move back because ftruncate() leaves it beyond the new end.
  if (std::fflush(m_p_file) == EOF || ftruncate(fileno(m_p_file), m_head_bytes) != 0 ||
      std::fseek(m_p_file, m_head_bytes, SEEK_SET) != 0) {
    noteWriteError(errno);
    return;
  }
  // Measured from the end of the earlier note, so notes are not counted as dropped: with head and
  // note ending at 250 and the file at 990, 740 bytes are added to the total.
  m_dropped_bytes += m_bytes - m_body_bytes;
  m_dropped_lines += m_lines - m_body_lines;
  m_bytes = m_head_bytes;
  m_lines = m_head_lines;
  char note[256];
  std::snprintf(note, sizeof note,
                "[%s] %8s: %lld lines (%lld bytes) of this log dropped here, to keep it under "
                "%lld bytes: its first lines and its latest\n",
                getTimeString(), getLogLevelString(WARNING).c_str(), m_dropped_lines,
                m_dropped_bytes, m_size_limit);
  putLine(note);
  m_body_bytes = m_bytes;
  m_body_lines = m_lines;
}

void LogManager::noteWriteError(int error) {
  if (m_p_file != nullptr)
    std::clearerr(m_p_file);
  // One report per start; a full disk would otherwise put a message on stderr for each line.
  if (m_write_error_said)
    return;
  m_write_error_said = true;
  writeStderr("cannot write the log file '%s': %s; the program goes on, its log is incomplete",
              absolutePath(m_file_name).c_str(), std::strerror(error));
}

std::string LogManager::getLogFileName() const {
  return m_file_name;
}
bool LogManager::isSilent() const {
  return m_silent;
}
void LogManager::setSizeLimit(long long bytes) {
  const std::lock_guard<std::recursive_mutex> lock(m_mutex);
  m_size_limit = std::max(0LL, bytes);
}
long long LogManager::getSizeLimit() const {
  return m_size_limit;
}

void LogManager::setLogLevel(LogLevel new_level) {
  m_log_level = new_level;
}
LogLevel LogManager::getLogLevel() const {
  return m_log_level;
}
// When off, lines may wait in the stdio buffer once steps have begun; at step 0 putLine() flushes
// regardless.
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
