// Tests of LogManager: the exact bytes of a line, level filtering, return
// values, the standard-error form while not started, truncation, flushing,
// the folding of messages that come back every step, failed writes, two
// copies in one folder, and the bound on the file's size.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <qw/DisplayManager.h>
#include <qw/GameManager.h>
#include <qw/LogManager.h>
#include <qw/Object.h>

#include "TestSupport.h"

namespace {

// Drives the LogManager singleton through real log files and compares what it writes, returns and
// prints to standard error with exact expectations. The fixture gives a test its own working
// folder, and its TearDown stops the log and restores level and flush setting, since the singleton
// and those settings outlive a test. A typical test starts the log, writes, shuts it down and only
// then reads the file, because once a step has begun lines can stay buffered until shutDown. The
// folding tests call beginStep to mark steps and use foldedLines to sort the file into plain
// lines, notices and counts.
const char* const TIME = "\\[([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]\\]";

// Ends with a newline, so the full notice is two lines: this fixed one, then the one quoting the
// message.
const std::string STDERR_FIRST =
    "The LogManager is not started but was requested to write a log. This message is written to "
    "stderr as writing to the log is not possible.\n";

// Takes the format string as the caller wrote it, because the notice quotes it unexpanded: "%d%%"
// appears as those four characters, not as "5%".
std::string stderrNotice(const std::string& fmt) {
  return STDERR_FIRST + "The message without arguments was \"" + fmt + "\".\n";
}

// Matches `text` entirely against a sequence of lines, each given as the
// regular expression of what follows the time stamp.
bool linesMatch(const std::string& text, const std::vector<std::string>& lines) {
  // The entries are joined into one regular expression, so callers must escape full stops and
  // backslashes. A time stamp is expected once per entry, not once per text line: a message with a
  // newline inside has no stamp on its second line. An extra, missing or reordered line makes the
  // match fail.
  std::string pattern;
  for (const std::string& line : lines)
    pattern += std::string(TIME) + " " + line + "\n";
  return std::regex_match(text, std::regex(pattern));
}

// Gives the tests a way to reach vwriteLog, which takes a va_list and so needs a variadic caller.
// The count is kept in a local because va_end has to run before the function returns.
int writeThroughVaList(qw::LogLevel level, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const int count = qw::LogManager::getInstance().vwriteLog(level, fmt, args);
  va_end(args);
  return count;
}

class LogManagerTest : public testing::Test {
 protected:
  // Destroyed after TearDown has run, so the log is closed while its folder still exists.
  qwtest::ScopedWorkDir dir;
  qw::LogManager& log = qw::LogManager::getInstance();

  // Leaves the singleton as a fresh process would find it.
  void TearDown() override {
    log.shutDown();
    log.setLogLevel(qw::DEBUG);
    log.setFlush(false);
    log.setSizeLimit(qw::LOG_SIZE_LIMIT);
  }
};

TEST_F(LogManagerTest, WritesExactLineBytes) {
  EXPECT_EQ(log.getType(), "LogManager");
  ASSERT_EQ(log.startUp(), 0);
  EXPECT_TRUE(log.isStarted());
  // The result counts the formatted message alone: 26 characters here, without time stamp, level
  // field or closing newline.
  EXPECT_EQ(log.writeLog(qw::INFO, "GameManager is started up."), 26);
  EXPECT_EQ(log.writeLog(qw::WARNING, "value %d and %s", 42, "text"), 17);
  // The newline inside the message counts as one character and goes to the file as it is, giving 3
  // + 1 + 5 = 9.
  EXPECT_EQ(log.writeLog(qw::ERROR, "two\nlines"), 9);
  // Passing the text as an argument keeps its percent sign from being read as a conversion. The
  // backslash and the n are two separate characters, which is why the pattern below needs an
  // escaped backslash.
  EXPECT_EQ(log.writeLog(qw::INFO, "%s", "100% \"raw\" \\n"), 13);
  log.shutDown();
  EXPECT_FALSE(log.isStarted());

  const std::string text = qwtest::readLogFile();
  EXPECT_TRUE(linesMatch(text,
                         {
                             "    INFO: LogManager is started up\\.",
                             "    INFO: GameManager is started up\\.",
                             " WARNING: value 42 and text",
                             "   ERROR: two\nlines",
                             "    INFO: 100% \"raw\" \\\\n",
                             "    INFO: LogManager is shutting down\\.",
                         }))
      << text;
}

TEST_F(LogManagerTest, LevelNamesAreRightAlignedInEightColumns) {
  struct Case {
    qw::LogLevel level;
    const char* name;   // getLogLevelString
    const char* field;  // as written in the line
  };
  // The field is padded on the left to eight columns, so CRITICAL fills it exactly and INFO gets
  // four spaces. Values below the named levels print as UNKNOWN.
  const Case cases[] = {
      {qw::CRITICAL, "CRITICAL", "CRITICAL"},    {qw::ERROR, "ERROR", "   ERROR"},
      {qw::WARNING, "WARNING", " WARNING"},      {qw::INFO, "INFO", "    INFO"},
      {qw::DEBUG, "DEBUG", "   DEBUG"},          {qw::ALL, "ALL", "     ALL"},
      {qw::LogLevel(-1), "UNKNOWN", " UNKNOWN"}, {qw::LogLevel(-7), "UNKNOWN", " UNKNOWN"},
  };
  ASSERT_EQ(log.startUp(), 0);
  // Raised so that the ALL case passes the filter; the negative levels pass it as well.
  log.setLogLevel(qw::ALL);
  std::vector<std::string> lines = {"    INFO: LogManager is started up\\."};
  for (const Case& c : cases) {
    EXPECT_EQ(qw::LogManager::getLogLevelString(c.level), c.name);
    // "level " and one digit make 7 characters; a minus sign adds one, so "level -1" gives 8.
    EXPECT_EQ(log.writeLog(c.level, "level %d", int(c.level)), 7 + (c.level < 0 ? 1 : 0));
    lines.push_back(std::string(c.field) + ": level " + std::to_string(int(c.level)));
  }
  log.shutDown();
  lines.push_back("    INFO: LogManager is shutting down\\.");
  const std::string text = qwtest::readLogFile();
  EXPECT_TRUE(linesMatch(text, lines)) << text;
  // These values are checked by name only: a message with a level above ALL is filtered out even
  // when the log level is ALL, so it could not appear in the file.
  EXPECT_EQ(qw::LogManager::getLogLevelString(qw::LogLevel(6)), "UNKNOWN");
  EXPECT_EQ(qw::LogManager::getLogLevelString(qw::LogLevel(100)), "UNKNOWN");
}

TEST_F(LogManagerTest, FiltersByLevel) {
  struct Case {
    qw::LogLevel log_level, message_level;
    bool written;
  };
  // A message is written when its level is numerically no greater than the log level. With WARNING
  // set, ERROR passes and INFO does not. The last rows carry the comparison past the named values:
  // level -1 passes under CRITICAL, 6 fails under ALL, and a log level of -1 silences even
  // CRITICAL.
  const Case cases[] = {
      {qw::DEBUG, qw::DEBUG, true},
      {qw::DEBUG, qw::ALL, false},
      {qw::DEBUG, qw::CRITICAL, true},
      {qw::CRITICAL, qw::CRITICAL, true},
      {qw::CRITICAL, qw::ERROR, false},
      {qw::CRITICAL, qw::INFO, false},
      {qw::WARNING, qw::WARNING, true},
      {qw::WARNING, qw::INFO, false},
      {qw::WARNING, qw::ERROR, true},
      {qw::ALL, qw::ALL, true},
      {qw::CRITICAL, qw::LogLevel(-1), true},
      {qw::ALL, qw::LogLevel(6), false},
      {qw::LogLevel(-1), qw::CRITICAL, false},
  };
  EXPECT_EQ(log.getLogLevel(), qw::DEBUG);  // the initial level
  ASSERT_EQ(log.startUp(), 0);
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
    const Case& c = cases[i];
    SCOPED_TRACE(testing::Message() << "case " << i);
    log.setLogLevel(c.log_level);
    EXPECT_EQ(log.getLogLevel(), c.log_level);
    const std::string message = "case " + std::to_string(i);
    // A filtered message returns 0, which differs from the -1 of a log that is not started.
    EXPECT_EQ(log.writeLog(c.message_level, "case %zu", i), c.written ? int(message.size()) : 0);
    // "via list" is four characters longer than "case", so for i = 12 the lengths are 11 and 7.
    // The va_list form must filter exactly as the variadic one does.
    EXPECT_EQ(writeThroughVaList(c.message_level, "via list %zu", i),
              c.written ? int(message.size()) + 4 : 0);
  }
  log.shutDown();
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++) {
    SCOPED_TRACE(testing::Message() << "case " << i);
    // Relies on logCount comparing whole messages: "case 1" is filtered and must count 0 although
    // "case 10" is in the file.
    EXPECT_EQ(qwtest::logCount("case " + std::to_string(i)), cases[i].written ? 1 : 0);
    EXPECT_EQ(qwtest::logCount("via list " + std::to_string(i)), cases[i].written ? 1 : 0);
  }
}

// Without a level argument a message is treated as level ALL, so every lower log level hides it.
TEST_F(LogManagerTest, LevelLessFormNeedsLevelAll) {
  ASSERT_EQ(log.startUp(), 0);
  EXPECT_EQ(log.writeLog("hidden %d", 1), 0);  // initial level DEBUG
  log.setLogLevel(qw::ALL);
  EXPECT_EQ(log.writeLog("shown %d of %s", 2, "two"), 14);
  // Still in force at shutDown, which is why the closing INFO line is absent from the expected
  // text.
  log.setLogLevel(qw::CRITICAL);
  EXPECT_EQ(log.writeLog("hidden %d", 3), 0);
  log.shutDown();
  const std::string text = qwtest::readLogFile();
  EXPECT_TRUE(linesMatch(text,
                         {
                             "    INFO: LogManager is started up\\.",
                             "     ALL: shown 2 of two",  // shut-down line filtered
                         }))
      << text;
}

TEST_F(LogManagerTest, ReturnsLengthOfMessageOnly) {
  ASSERT_EQ(log.startUp(), 0);
  EXPECT_EQ(log.writeLog(qw::INFO, "abc"), 3);
  // Zero is the true length of an empty message, so the return value alone cannot tell it from a
  // filtered one.
  EXPECT_EQ(log.writeLog(qw::INFO, "%s", ""), 0);
  EXPECT_EQ(log.writeLog(qw::INFO, "%05d|%-4s|", 42, "x"), 11);
  // A long message must be neither cut in the file nor counted short; the check after shutDown
  // looks for all 5000 characters.
  EXPECT_EQ(log.writeLog(qw::INFO, "%s", std::string(5000, 'y').c_str()), 5000);
  log.shutDown();
  EXPECT_TRUE(qwtest::logHas("abc"));
  EXPECT_TRUE(qwtest::logHas("00042|x   |"));
  EXPECT_TRUE(qwtest::logHas(std::string(5000, 'y')));
}

TEST_F(LogManagerTest, WritesToStderrWhileNotStarted) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas cannot capture the fixture's log and fetch the
    // singleton themselves.
    int (*write)();
    const char* fmt;
  };
  // The "filtered level" case shows that the started check comes before the level check: at the
  // initial level DEBUG a started log would return 0 for ALL, but here the result is -1 and the
  // notice is printed.
  const Case cases[] = {
      {"levelled",
       [] {
         return qw::LogManager::getInstance().writeLog(qw::WARNING,
                                                       "Sprite with label %s not found", "bee");
       },
       "Sprite with label %s not found"},
      {"filtered level", [] { return qw::LogManager::getInstance().writeLog(qw::ALL, "%d%%", 5); },
       "%d%%"},
      {"level-less",
       [] { return qw::LogManager::getInstance().writeLog("Error starting %s!", "x"); },
       "Error starting %s!"},
  };
  EXPECT_FALSE(log.isStarted());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    const int result = c.write();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(err, stderrNotice(c.fmt));
  }
  // Has to be checked before the startUp below, which creates the file; writing while not started
  // must not create it.
  EXPECT_FALSE(std::filesystem::exists(qw::LOGFILE_NAME));

  // After a shut-down messages go to standard error again.
  ASSERT_EQ(log.startUp(), 0);
  log.shutDown();
  testing::internal::CaptureStderr();
  EXPECT_EQ(log.writeLog(qw::INFO, "late"), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), stderrNotice("late"));
  EXPECT_FALSE(qwtest::logHas("late"));
}

TEST_F(LogManagerTest, StartUpTwiceAndShutDownTwice) {
  EXPECT_EQ(qw::LOGFILE_NAME, "quillwing.log");
  ASSERT_EQ(log.startUp(), 0);
  // Starting a started log succeeds and only adds a line. It does not truncate, since the first
  // start-up line is still expected in the file.
  EXPECT_EQ(log.startUp(), 0);
  EXPECT_TRUE(log.isStarted());
  log.shutDown();
  testing::internal::CaptureStderr();
  log.shutDown();  // silent
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const std::vector<std::string> expected = {"LogManager is started up.",
                                             "LogManager is already started.",
                                             "LogManager is shutting down."};
  EXPECT_EQ(qwtest::logMessages(), expected);
}

TEST_F(LogManagerTest, StartUpTruncatesTheFile) {
  dir.writeFile(qw::LOGFILE_NAME, "stale line from an older run\n");
  ASSERT_EQ(log.startUp(), 0);
  log.writeLog(qw::INFO, "first run");
  log.shutDown();
  EXPECT_FALSE(qwtest::logHas("stale line from an older run"));
  EXPECT_TRUE(qwtest::logHas("first run"));

  ASSERT_EQ(log.startUp(), 0);
  log.writeLog(qw::INFO, "second run");
  log.shutDown();
  // "first run" is missing from the list because the second startUp emptied the file again.
  const std::vector<std::string> expected = {"LogManager is started up.", "second run",
                                             "LogManager is shutting down."};
  EXPECT_EQ(qwtest::logMessages(), expected);
}

// Each way the file cannot be opened, root or not: one line on standard error
// naming the file and the system's reason, then the not-started form.
TEST_F(LogManagerTest, FailsToStartWhenTheFileCannotBeOpened) {
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    void (*make)();
    const char* reason;
  } cases[] = {
      {"a directory", [] { fs::create_directory(qw::LOGFILE_NAME); }, "Is a directory"},
      {"a link into a missing folder",
       [] { fs::create_symlink("gone/quillwing.log", qw::LOGFILE_NAME); },
       "No such file or directory"},
      {"a link through a file",
       [] {
         std::ofstream("plain");
         fs::create_symlink("plain/quillwing.log", qw::LOGFILE_NAME);
       },
       "Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qwtest::ScopedWorkDir here;
    c.make();
    testing::internal::CaptureStderr();
    EXPECT_EQ(log.startUp(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "cannot open the log file '" + here.path() + "/quillwing.log': " + c.reason +
                  "; start the program in a folder where it can write quillwing.log\n");
    EXPECT_FALSE(log.isStarted());
    // The reason was said: what follows is dropped without a word.
    EXPECT_TRUE(log.isSilent());
    testing::internal::CaptureStderr();
    EXPECT_EQ(log.writeLog(qw::INFO, "GameManager is started up."), -1);
    EXPECT_EQ(log.writeLog("level-less"), -1);
    log.shutDown();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
  // The next start that opens its file ends the silence.
  ASSERT_EQ(log.startUp(), 0);
  EXPECT_FALSE(log.isSilent());
  log.shutDown();
  testing::internal::CaptureStderr();
  EXPECT_EQ(log.writeLog(qw::INFO, "late"), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), stderrNotice("late"));
}

// The terminal line is written the same whether the log is started or not,
// and never into the file.
TEST_F(LogManagerTest, WriteStderrWritesOneLineStartedOrNot) {
  // The order matters: the log is not shut down between rounds, so the not-started round has to
  // come first.
  for (const bool started : {false, true}) {
    SCOPED_TRACE(started ? "started" : "not started");
    if (started) {
      ASSERT_EQ(log.startUp(), 0);
    }
    testing::internal::CaptureStderr();
    // The result is the length of "3 of 20", without the newline that is added on output.
    EXPECT_EQ(log.writeStderr("%d of %s", 3, "20"), 7);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "3 of 20\n");
  }
  log.shutDown();
  EXPECT_EQ(qwtest::logMessages(), (std::vector<std::string>{"LogManager is started up.",
                                                             "LogManager is shutting down."}));
}

TEST_F(LogManagerTest, FlushSettingDecidesWhenLinesReachTheFile) {
  ASSERT_EQ(log.startUp(), 0);
  // Without this call the log would still be in its start-up phase, where lines reach the file at
  // once, and the next check would find "buffered".
  log.beginStep();  // start-up is over
  log.writeLog(qw::INFO, "buffered");
  EXPECT_EQ(qwtest::logMessages(), std::vector<std::string>{"LogManager is started up."});

  log.setFlush(true);
  // Flushing pushes out everything pending, so the earlier "buffered" line arrives together with
  // this one and in its original order.
  log.writeLog(qw::INFO, "flushed");
  const std::vector<std::string> expected = {"LogManager is started up.", "buffered", "flushed"};
  EXPECT_EQ(qwtest::logMessages(), expected);

  log.setFlush(false);
  log.writeLog(qw::INFO, "buffered again");
  EXPECT_FALSE(qwtest::logHas("buffered again"));
  // Closing the log writes out what was still buffered, even with flushing off.
  log.shutDown();
  EXPECT_TRUE(qwtest::logHas("buffered again"));
}

TEST_F(LogManagerTest, SettingsPersistAcrossRestart) {
  // Both settings are made before startUp, which must keep them rather than reset them.
  log.setLogLevel(qw::WARNING);
  log.setFlush(true);
  ASSERT_EQ(log.startUp(), 0);  // its INFO line is filtered out
  log.writeLog(qw::INFO, "info");
  log.writeLog(qw::WARNING, "warning");
  EXPECT_EQ(qwtest::logMessages(), std::vector<std::string>{"warning"});  // flushed at once
  log.shutDown();
  EXPECT_EQ(log.getLogLevel(), qw::WARNING);
  ASSERT_EQ(log.startUp(), 0);
  log.writeLog(qw::ERROR, "error");
  // Only this line is left: the restart emptied the file, and the INFO lines of starting and
  // stopping are still filtered.
  EXPECT_EQ(qwtest::logMessages(), std::vector<std::string>{"error"});
  log.shutDown();
}

// Until the loop's first step every line reaches the file at once, so a
// start-up that dies leaves what it logged.
TEST_F(LogManagerTest, LinesReachTheFileAtOnceUntilTheFirstStep) {
  // The statement runs in a child process that kills itself with a signal that cannot be caught.
  // No destructor or exit handler gets to flush, so whatever the parent then reads had reached the
  // file when it was written.
  EXPECT_EXIT(
      {
        qw::LogManager& child_log = qw::LogManager::getInstance();
        child_log.startUp();
        child_log.writeLog(qw::INFO, "DisplayManager is starting.");
        std::raise(SIGKILL);
      },
      testing::KilledBySignal(SIGKILL), "");
  EXPECT_EQ(qwtest::logMessages(),
            (std::vector<std::string>{"LogManager is started up.", "DisplayManager is starting."}));

  // Truncates the file left by the child, so the next expected list begins again with the start-up
  // line.
  ASSERT_EQ(log.startUp(), 0);
  log.writeLog(qw::INFO, "before the loop");
  log.beginStep();
  log.writeLog(qw::INFO, "in the loop");
  EXPECT_EQ(qwtest::logMessages(),
            (std::vector<std::string>{"LogManager is started up.", "before the loop"}));
  log.shutDown();
  // A new start starts up again.
  ASSERT_EQ(log.startUp(), 0);
  // The earlier beginStep no longer counts after a restart; this line is visible although flushing
  // is off and nothing has been shut down.
  log.writeLog(qw::INFO, "restarted");
  EXPECT_TRUE(qwtest::logHas("restarted"));
}

// What a message that comes back every step leaves in the log.
struct Folded {
  int plain = 0;                  // lines of the message itself
  int notices = 0;                // "[repeated each step: folded ...]" lines
  std::vector<long long> counts;  // the counts of "[repeated N times ...]" lines, in order
};

// Sorts the log's lines by exact text into the three kinds in Folded. Lines that fit none of them,
// such as other messages, are ignored.
Folded foldedLines(const std::string& message) {
  const std::string count_start = message + " [repeated ";
  // "times?" also accepts the singular. The seconds may be any number because they depend on how
  // fast the steps ran.
  const std::regex count_rest("([0-9]+) times? in the last [0-9]+ s\\]");
  Folded folded;
  for (const std::string& line : qwtest::logMessages()) {
    std::smatch match;
    // Clamped to the line's length because substr throws when the start lies past the end. It is a
    // named string since the match keeps iterators into it, which must still be valid when the
    // count is read.
    const std::string rest = line.substr(std::min(line.size(), count_start.size()));
    if (line == message)
      folded.plain++;
    else if (line == message + " [repeated each step: folded from here on, counted every 30 s]")
      folded.notices++;
    else if (line.compare(0, count_start.size(), count_start) == 0 &&
             std::regex_match(rest, match, count_rest))
      folded.counts.push_back(std::stoll(match[1]));
  }
  return folded;
}

TEST_F(LogManagerTest, FoldsAMessageThatComesBackEveryStep) {
  struct Case {
    const char* what;
    int steps;
    int per_step;
    int missing_at;  // the step without the message, -1 for none
    Folded expected;
  };
  // Folding depends on consecutive steps, not on the number of messages: up to ten steps in a row
  // are written whole, however many lines each holds. In the long run 10 steps give 20 plain
  // lines, and the other 1990 steps give 3980 folded ones, split as 1818 + 1818 + 344.
  const Case cases[] = {
      {"ten steps are written whole", 10, 3, -1, {30, 0, {}}},
      {"the eleventh step folds", 11, 3, -1, {30, 1, {3}}},
      {"a step without it starts afresh", 21, 1, 10, {20, 0, {}}},
      // 15 steps (5 folded), one without, then 14 (4 folded).
      {"folded, missed, folded again", 30, 1, 15, {20, 2, {5, 4}}},
      // Folded from step 11 on: counts every 909 steps, the rest at shutDown.
      {"a long run", 2000, 2, -1, {20, 1, {1818, 1818, 344}}},
      {"many in one step are all written", 1, 1000, -1, {1000, 0, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qwtest::ScopedWorkDir here;
    ASSERT_EQ(log.startUp(), 0);
    long long written = 0;
    for (int step = 0; step < c.steps; step++) {
      log.beginStep();
      // Testing the missing step in the loop condition skips all of that step's messages, while
      // the step itself still begins and ends the unbroken run. A folded message returns its full
      // length of 24, so callers cannot notice the folding.
      for (int i = 0; step != c.missing_at && i < c.per_step; i++, written++)
        EXPECT_EQ(log.writeLog(qw::WARNING, "Animation has no %s.", "sprite"), 24);
      log.writeLog(qw::DEBUG, "step %d", step);  // different every step: never folded
    }
    log.shutDown();
    const Folded folded = foldedLines("Animation has no sprite.");
    EXPECT_EQ(folded.plain, c.expected.plain);
    EXPECT_EQ(folded.notices, c.expected.notices);
    EXPECT_EQ(folded.counts, c.expected.counts);
    // No message may be lost: plain lines and folded counts together must equal the calls made.
    // For the folded, missed, folded again case that is 20 + 5 + 4 = 29, from 30 steps with one
    // left out.
    long long counted = folded.plain;
    for (const long long count : folded.counts)
      counted += count;
    EXPECT_EQ(counted, written);
    for (int step = 0; step < c.steps; step++)
      ASSERT_TRUE(qwtest::logHas("step " + std::to_string(step))) << step;
    // The last pending count has to be written before the closing line, not after it.
    EXPECT_EQ(qwtest::logMessages().back(), "LogManager is shutting down.");
  }
}

TEST_F(LogManagerTest, FoldsByTextAndLevelAndOnlyOnceTheLoopRuns) {
  ASSERT_EQ(log.startUp(), 0);
  for (int i = 0; i < 20; i++)
    log.writeLog(qw::ERROR, "same");  // start-up: no steps yet
  for (int step = 0; step < 20; step++) {
    log.beginStep();
    log.writeLog(qw::ERROR, "same");
    log.writeLog(qw::WARNING, "same");  // the first level seen decides
    // Alternates between two texts, so each is absent every other step. Its run is broken each
    // time, and all 10 lines of both are written.
    log.writeLog(qw::INFO, "value %d", step % 2);
  }
  log.shutDown();
  // 20 lines from before the first step, 10 ERROR lines until folding begins, and all 20 WARNING
  // lines. The WARNING lines are not folded because ERROR was the first level seen with this text.
  EXPECT_EQ(qwtest::logCount("same"), 20 + 10 + 20);
  EXPECT_EQ(foldedLines("same").counts, std::vector<long long>{10});
  // The count line (its seconds depend on how fast the machine ran the steps).
  std::string count_line;
  for (const std::string& line : qwtest::logMessages()) {
    if (line.rfind("same [repeated 10 times in the last ", 0) == 0)
      count_line = line;
  }
  ASSERT_FALSE(count_line.empty());
  // The count line carries the level of the message it stands for, so it passes or fails the level
  // filter as that message would.
  EXPECT_EQ(qwtest::logLevelOf(count_line), "ERROR");
  EXPECT_EQ(qwtest::logCount("value 0"), 10);
  EXPECT_EQ(qwtest::logCount("value 1"), 10);
}

// Draws `characters` cells in an invalid colour each step; without a sprite.
class Flooder : public qw::Object {
 public:
  explicit Flooder(int characters) : m_characters(characters) {}
  int draw() override {
    for (int i = 0; i < m_characters; i++)
      qw::DisplayManager::getInstance().drawCh(qw::Vector(float(i), 1), 'x', qw::Color(9));
    // The base class draws the object's animation, which logs the missing sprite; each Flooder
    // therefore adds one such message per step.
    return Object::draw();
  }

 private:
  int m_characters;
};

// The engine's own floods: an animation without a sprite, per object and
// step, and an invalid colour, per character and step, under the real loop.
TEST_F(LogManagerTest, FoldsTheEnginesFloodsInTheLoop) {
  qw::GameManager& gm = qw::GameManager::getInstance();
  ASSERT_EQ(gm.startUp(), 0);
  // No pointer is kept: constructing the object is enough for the loop to draw it. The two with 0
  // characters add only the missing-sprite message, so that one comes three times per step and the
  // colour one four times.
  new Flooder(0);
  new Flooder(0);
  new Flooder(4);
  const int steps = 25;
  long long adjust = 0;
  for (int step = 0; step < steps; step++)
    adjust = gm.runStep(adjust);
  // Must come before the file is read, because the counts of folded messages are still pending
  // until the log closes.
  gm.shutDown();

  const Folded no_sprite =
      foldedLines("qw::Animation::draw() - Animation has no sprite. Cannot draw.");
  EXPECT_EQ(no_sprite.plain, 3 * qw::LOG_FOLD_AFTER_STEPS);
  EXPECT_EQ(no_sprite.notices, 1);
  // Folding begins after LOG_FOLD_AFTER_STEPS steps. With 10 of them, 30 lines are plain and 3 *
  // (25 - 10) = 45 are folded, all in one count because the run ends before a periodic count is
  // due.
  EXPECT_EQ(no_sprite.counts, std::vector<long long>{3 * (steps - qw::LOG_FOLD_AFTER_STEPS)});
  const Folded colour =
      foldedLines("Invalid color provided. Using default quillwing color for character.");
  EXPECT_EQ(colour.plain, 4 * qw::LOG_FOLD_AFTER_STEPS);
  EXPECT_EQ(colour.notices, 1);
  EXPECT_EQ(colour.counts, std::vector<long long>{4 * (steps - qw::LOG_FOLD_AFTER_STEPS)});
}

// A log on a full device: said once on standard error, and writing goes on.
TEST_F(LogManagerTest, AFailedWriteIsSaidOnceAndIgnored) {
  for (const bool flush : {false, true}) {
    SCOPED_TRACE(flush ? "flushing" : "buffered");
    qwtest::ScopedWorkDir here;
    // The device opens normally but refuses every write for lack of space, so startUp succeeds and
    // the failure shows only when data is written out.
    std::filesystem::create_symlink("/dev/full", qw::LOGFILE_NAME);
    testing::internal::CaptureStderr();
    ASSERT_EQ(log.startUp(), 0);
    log.beginStep();
    log.setFlush(flush);
    // Each call still returns the full 41 characters: a failed write is not reported to the
    // caller.
    for (int i = 0; i < 2000; i++)
      ASSERT_EQ(log.writeLog(qw::INFO, "line %04d of a log that cannot be written", i), 41);
    log.shutDown();
    // The capture spans start-up, all 2000 writes and the shut-down, so an exact match proves that
    // the failure was printed once, with and without flushing.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "cannot write the log file '" + here.path() +
                  "/quillwing.log': No space left on device; the program goes on, its log is "
                  "incomplete\n");
    EXPECT_FALSE(log.isStarted());
  }
}

// The messages of a log file other than the default one.
std::vector<std::string> messagesOf(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> messages;
  std::string line;
  const std::string::size_type prefix = std::string("[00:00:00] ").size() + 10;
  while (std::getline(in, line))
    messages.push_back(line.size() >= prefix ? line.substr(prefix) : line);
  return messages;
}

// Another copy of the program in this folder: a child process that starts
// its own log, writes "first copy line 0" .. 99, says it is ready and waits
// to be told to go on; then writes lines 100 .. 199 and ends (status 0).
// With `die_holding` it is killed right after its first lines instead.
class OtherCopy {
 public:
  explicit OtherCopy(bool die_holding) {
    if (pipe(m_ready) != 0 || pipe(m_go) != 0)
      std::abort();
    m_pid = fork();
    if (m_pid == 0) {
      qw::LogManager& log = qw::LogManager::getInstance();
      if (log.startUp() != 0)
        _exit(2);
      for (int i = 0; i < 100; i++)
        log.writeLog(qw::INFO, "first copy line %d", i);
      if (die_holding)
        std::raise(SIGKILL);
      char c = 'r';
      if (write(m_ready[1], &c, 1) != 1 || read(m_go[0], &c, 1) != 1)
        _exit(3);
      for (int i = 100; i < 200; i++)
        log.writeLog(qw::INFO, "first copy line %d", i);
      log.shutDown();
      _exit(0);
    }
    close(m_ready[1]);
    close(m_go[0]);
  }
  ~OtherCopy() {
    close(m_ready[0]);
    close(m_go[1]);
    if (m_pid > 0)
      waitpid(m_pid, nullptr, 0);
  }

  // False when the copy ended before it was ready.
  bool waitUntilReady() {
    char c;
    return read(m_ready[0], &c, 1) == 1;
  }
  void goOn() {
    const char c = 'g';
    ASSERT_EQ(write(m_go[1], &c, 1), 1);
  }
  // The wait status of the ended copy.
  int waitForEnd() {
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
    return status;
  }

 private:
  pid_t m_pid = -1;
  int m_ready[2] = {-1, -1};
  int m_go[2] = {-1, -1};
};

std::vector<std::string> numberedLines(const std::string& start, int from, int to) {
  std::vector<std::string> lines;
  for (int i = from; i < to; i++)
    lines.push_back(start + std::to_string(i));
  return lines;
}

// Two copies write at once: the second finds the first's log held, keeps a
// whole log of its own under the next name and says so once.
TEST_F(LogManagerTest, ASecondCopyInTheFolderKeepsALogOfItsOwn) {
  OtherCopy first(false);
  ASSERT_TRUE(first.waitUntilReady());
  testing::internal::CaptureStderr();
  ASSERT_EQ(log.startUp(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "the log file '" + dir.path() +
                "/quillwing.log' is held by another running copy of the program; this one "
                "writes its log to '" +
                dir.path() + "/quillwing-2.log'\n");
  EXPECT_EQ(log.getLogFileName(), "quillwing-2.log");
  first.goOn();
  testing::internal::CaptureStderr();
  for (int i = 0; i < 100; i++)
    log.writeLog(qw::INFO, "second copy line %d", i);
  log.shutDown();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const int status = first.waitForEnd();
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  std::vector<std::string> expected = {"LogManager is started up."};
  for (const std::string& line : numberedLines("first copy line ", 0, 200))
    expected.push_back(line);
  expected.push_back("LogManager is shutting down.");
  EXPECT_EQ(messagesOf("quillwing.log"), expected);
  expected = {"LogManager is started up."};
  for (const std::string& line : numberedLines("second copy line ", 0, 100))
    expected.push_back(line);
  expected.push_back("LogManager is shutting down.");
  EXPECT_EQ(messagesOf("quillwing-2.log"), expected);

  // With the first copy gone, the next start has the first name again.
  ASSERT_EQ(log.startUp(), 0);
  EXPECT_EQ(log.getLogFileName(), "quillwing.log");
  log.shutDown();
}

// The hold ends with the process: a copy that was killed blocks nothing.
TEST_F(LogManagerTest, ACopyThatDiedHoldsNoLog) {
  OtherCopy dead(true);
  const int status = dead.waitForEnd();
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  ASSERT_TRUE(qwtest::logHas("first copy line 99"));
  testing::internal::CaptureStderr();
  ASSERT_EQ(log.startUp(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(log.getLogFileName(), "quillwing.log");
  log.shutDown();
  EXPECT_EQ(qwtest::logMessages(), (std::vector<std::string>{"LogManager is started up.",
                                                             "LogManager is shutting down."}));
}

TEST_F(LogManagerTest, WhenEveryNameIsHeldStartUpFailsSayingWhy) {
  std::vector<int> held;
  for (int n = 1; n <= qw::LOGFILE_NAMES_MAX; n++) {
    const std::string name = n == 1 ? "quillwing.log" : "quillwing-" + std::to_string(n) + ".log";
    dir.writeFile(name, "a line of another copy\n");
    const int fd = open(name.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    held.push_back(fd);
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(log.startUp(), -1);
  log.writeLog(qw::INFO, "dropped");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "cannot open the log file '" + dir.path() +
                "/quillwing.log': it and quillwing-2.log to quillwing-16.log are all held by "
                "other running copies of the program; start it in another folder\n");
  EXPECT_FALSE(log.isStarted());
  EXPECT_EQ(qwtest::readLogFile(), "a line of another copy\n");  // left whole
  std::ifstream last("quillwing-16.log");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(last), {}), "a line of another copy\n");
  for (const int fd : held)
    close(fd);
}

// Past the size limit the file starts again after its first lines, with one
// line of what was dropped in all; what is there is the start and the end.
TEST_F(LogManagerTest, PastItsSizeLimitTheFileKeepsItsFirstAndLatestLines) {
  EXPECT_EQ(log.getSizeLimit(), 10LL * 1024 * 1024);
  EXPECT_EQ(qw::LOG_SIZE_LIMIT, 10LL * 1024 * 1024);
  log.setSizeLimit(4000);
  ASSERT_EQ(log.startUp(), 0);
  const int lines = 1000;  // 42 bytes each: ten times the limit
  for (int i = 0; i < lines; i++) {
    if (i % 7 == 0)
      log.beginStep();
    ASSERT_EQ(log.writeLog(qw::INFO, "line %04d of the run", i), 20);
  }
  log.shutDown();
  EXPECT_EQ(log.getSizeLimit(), 4000);  // kept, like the level

  EXPECT_LE(std::filesystem::file_size(qw::LOGFILE_NAME), 4000u);
  const std::vector<std::string> messages = qwtest::logMessages();
  // The first lines: those within a tenth of the limit (47 + 8 x 42 bytes).
  const std::vector<std::string> head = {
      "LogManager is started up.", "line 0000 of the run", "line 0001 of the run",
      "line 0002 of the run",      "line 0003 of the run", "line 0004 of the run",
      "line 0005 of the run",      "line 0006 of the run", "line 0007 of the run"};
  ASSERT_GT(messages.size(), head.size() + 2);
  EXPECT_EQ(std::vector<std::string>(messages.begin(), messages.begin() + 9), head);
  std::smatch note;
  const std::regex note_form(
      "([0-9]+) lines \\(([0-9]+) bytes\\) of this log dropped here, to keep it under 4000 "
      "bytes: its first lines and its latest");
  ASSERT_TRUE(std::regex_match(messages[9], note, note_form)) << messages[9];
  EXPECT_EQ(qwtest::logLevelOf(messages[9]), "WARNING");
  const int dropped = std::stoi(note[1]);
  EXPECT_EQ(std::stoll(note[2]), 42LL * dropped);
  // Then every line from the first not dropped to the end.
  std::vector<std::string> latest;
  for (int i = 8 + dropped; i < lines; i++) {
    char line[32];
    std::snprintf(line, sizeof line, "line %04d of the run", i);
    latest.push_back(line);
  }
  latest.push_back("LogManager is shutting down.");
  EXPECT_EQ(std::vector<std::string>(messages.begin() + 10, messages.end()), latest);
  EXPECT_GT(latest.size(), 50u);
}

}  // namespace
