// Tests of qw::SaveData: the save folder from the environment, a safe write
// that leaves the old file whole when the process dies before the rename,
// and the lock that keeps two processes' changes.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <qw/LogManager.h>
#include <qw/SaveData.h>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Sets or unsets an environment variable for the test's lifetime.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* p_old = std::getenv(name)) {
      m_had = true;
      m_old = p_old;
    }
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (m_had)
      setenv(m_name.c_str(), m_old.c_str(), 1);
    else
      unsetenv(m_name.c_str());
  }

 private:
  std::string m_name, m_old;
  bool m_had = false;
};

TEST(SaveDataTest, TheFolderFollowsXdgDataHomeThenHome) {
  const struct {
    const char* xdg;
    const char* home;
    const char* folder;
  } cases[] = {
      {"/data", "/home/ann", "/data/tarrowen"},
      {nullptr, "/home/ann", "/home/ann/.local/share/tarrowen"},
      {"", "/home/ann", "/home/ann/.local/share/tarrowen"},
      // A relative XDG_DATA_HOME is invalid and ignored.
      {"rel/data", "/home/ann", "/home/ann/.local/share/tarrowen"},
      {nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(qw::SaveData::getFolder("tarrowen"), c.folder);
  }
}

class SaveDataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
    qw::LogManager::getInstance().setFlush(true);
  }
  void TearDown() override { qw::LogManager::getInstance().shutDown(); }
  qwtest::ScopedWorkDir m_dir;
};

TEST_F(SaveDataFileTest, WritesReplaceTheFileAndLeaveNoTemporaryFile) {
  ASSERT_EQ(qw::SaveData::makeFolder(m_dir.path() + "/a/b/c"), 0);
  const std::string path = m_dir.path() + "/a/b/c/scores.txt";
  std::string read;
  EXPECT_EQ(qw::SaveData::readFile(path, read), 0);
  ASSERT_EQ(qw::SaveData::writeFileSafely(path, "first\n"), 0);
  ASSERT_EQ(qw::SaveData::writeFileSafely(path, "second\n"), 0);
  EXPECT_EQ(qw::SaveData::readFile(path, read), 1);
  EXPECT_EQ(read, "second\n");
  int files = 0;
  for (const auto& entry : fs::directory_iterator(m_dir.path() + "/a/b/c"))
    files += entry.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(SaveDataFileTest, AFolderThatCannotBeWrittenFailsWithALogLine) {
  const std::string path = m_dir.path() + "/missing/scores.txt";
  EXPECT_EQ(qw::SaveData::writeFileSafely(path, "x"), -1);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(qwtest::logHas("qw::SaveData::writeFileSafely() - Cannot write '" + path +
                             "': No such file or directory."));
  // A file in the way of the folder.
  m_dir.writeFile("plain", "");
  EXPECT_EQ(qw::SaveData::makeFolder(m_dir.path() + "/plain/sub"), -1);
}

// The process is killed (SIGKILL) with the new table written beside the old
// one but not yet renamed over it: the old file is still whole.
TEST_F(SaveDataFileTest, AProcessKilledBeforeTheRenameLeavesTheOldFileWhole) {
  const std::string path = m_dir.path() + "/scores.txt";
  const std::string old_table = "100 ABC 2027-01-01\n90 DEF 2027-01-02\n";
  ASSERT_EQ(qw::SaveData::writeFileSafely(path, old_table), 0);
  const std::string marker = m_dir.path() + "/paused";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("QW_SAVE_PAUSE_BEFORE_RENAME", marker.c_str(), 1);
    qw::SaveData::writeFileSafely(path, "200 NEW 2027-01-03\n" + old_table);
    _exit(3);  // not reached: the hook waits
  }
  const bool paused = qwtest::waitUntil([&] { return fs::exists(marker); }, 60);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(paused) << "the writer never reached the rename";
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(qwtest::readFile(path), old_table);
}

// Four processes each add 1 to a counter 25 times, reading and writing it
// under the lock: none of the 100 changes is lost.
TEST_F(SaveDataFileTest, TheLockKeepsEveryProcesssChange) {
  const std::string path = m_dir.path() + "/counter.txt";
  ASSERT_EQ(qw::SaveData::writeFileSafely(path, "0"), 0);
  std::vector<pid_t> children;
  for (int p = 0; p < 4; p++) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0; i < 25; i++) {
        const qw::SaveData::Lock lock(path);
        if (!lock.isLocked())
          _exit(2);
        std::string value;
        if (qw::SaveData::readFile(path, value) != 1)
          _exit(3);
        if (qw::SaveData::writeFileSafely(path, std::to_string(std::stoi(value) + 1)) != 0)
          _exit(4);
      }
      _exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_EQ(qwtest::readFile(path), "100");
}

}  // namespace
