// Tests of the tarrowen program as a whole: it is started in a fresh working
// directory, driven with xdotool on an X server of its own and judged by its
// exit status and its log file. Its audio goes to OpenAL's silent device, so
// no sound card is needed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AudioCapture.h"
#include "TestSupport.h"

namespace {

const char* const PROGRAM = TARROWEN_BIN;

// One line of the log split into its level name and its message.
struct LogLine {
  std::string level;
  std::string message;
};

std::vector<LogLine> logLines() {
  std::vector<LogLine> lines;
  std::istringstream in(qwtest::readLogFile());
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() < 21)
      continue;
    std::string level = line.substr(11, 8);
    level.erase(0, level.find_first_not_of(' '));
    lines.push_back({level, line.substr(21)});
  }
  return lines;
}

// Index of the first line with this message, or -1.
int find(const std::vector<LogLine>& lines, const std::string& message) {
  for (size_t i = 0; i < lines.size(); i++) {
    if (lines[i].message == message)
      return static_cast<int>(i);
  }
  return -1;
}

int countStartingWith(const std::vector<LogLine>& lines, const std::string& start) {
  int n = 0;
  for (const LogLine& l : lines) {
    if (l.message.compare(0, start.size(), start) == 0)
      n++;
  }
  return n;
}

// Runs a shell command and returns its standard output.
std::string shell(const std::string& command) {
  std::string out;
  FILE* p_pipe = popen(command.c_str(), "r");
  if (p_pipe == nullptr)
    return out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, p_pipe) != nullptr)
    out += buffer;
  pclose(p_pipe);
  return out;
}

// The program, started in the current working directory with its output in
// "output.txt"; killed if it is still running when the test ends.
class Program {
 public:
  Program() {
    m_pid = fork();
    if (m_pid == 0) {
      const int fd = open("output.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
      }
      execl(PROGRAM, PROGRAM, static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  ~Program() {
    if (m_pid > 0 && !m_exited) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }

  pid_t pid() const { return m_pid; }

  // Waits up to `seconds` for the end; true once the program has exited.
  bool waitForExit(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!m_exited) {
      int status = 0;
      const pid_t r = waitpid(m_pid, &status, WNOHANG);
      if (r == m_pid) {
        m_exited = true;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      if (std::chrono::steady_clock::now() > deadline)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return m_exited;
  }

  int status() const { return m_status; }

  // The id of this program's window, waiting up to `seconds` for it; "" if
  // none appears. The search is repeated: it fails outright when a window of
  // another program on the same display vanishes while it looks.
  std::string windowId(double seconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      std::string id = shell("timeout 5 xdotool search --sync --onlyvisible --pid " +
                             std::to_string(m_pid) + " --name '^Quillwing$' 2>/dev/null");
      id = id.substr(0, id.find('\n'));
      if (!id.empty())
        return id;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
  }

  // Focuses the window and types `key` into it, once a second, until the
  // program ends or `seconds` pass. True when it ended.
  bool typeUntilExit(const std::string& window, const std::string& key, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      shell("timeout 5 xdotool windowactivate " + window + " >/dev/null 2>&1");
      shell("timeout 5 xdotool mousemove --window " + window + " 20 20 >/dev/null 2>&1");
      shell("timeout 5 xdotool windowfocus " + window + " >/dev/null 2>&1");
      // Keys sent to the window alone (XSendEvent) do not always reach it;
      // the same key typed into the focused window (XTEST) does.
      shell("timeout 5 xdotool key --window " + window + " " + key + " >/dev/null 2>&1");
      shell("timeout 5 xdotool key " + key + " >/dev/null 2>&1");
      if (waitForExit(1.0))
        return true;
    }
    return waitForExit(0);
  }

 private:
  pid_t m_pid = -1;
  bool m_exited = false;
  int m_status = -1;
};

// The end of the program's log and output, for failure messages.
std::string tails() {
  std::string text = "--- log:\n" + shell("tail -n 15 quillwing.log") + "--- output:\n" +
                     shell("tail -c 1500 output.txt");
  return text;
}

struct Asset {
  const char* label;
  const char* file;
};

const Asset SPRITES[] = {
    {"NeutralCursor", "tarrowen/sprites/neutral_cursor.txt"},
    {"ClickedCursor", "tarrowen/sprites/clicked_cursor.txt"},
    {"GameStart", "tarrowen/sprites/game_start.txt"},
    {"GameOver", "tarrowen/sprites/game_over.txt"},
    {"PinBoard", "tarrowen/sprites/pin_board.txt"},
    {"Border", "tarrowen/sprites/border.txt"},
    {"Spawner", "tarrowen/sprites/spawner.txt"},
    {"Bee", "tarrowen/sprites/bee.txt"},
    {"Butterfly", "tarrowen/sprites/butterfly.txt"},
    {"Quillwing", "tarrowen/sprites/quillwing.txt"},
    {"Sequence", "tarrowen/sprites/sequence.txt"},
    {"Score", "tarrowen/sprites/score.txt"},
    {"SoldTag", "tarrowen/sprites/sold_tag.txt"},
};

const Asset SOUNDS[] = {
    {"GameStart", "tarrowen/sounds/game_start.wav"},
    {"BugSpawn", "tarrowen/sounds/bug_spawn.wav"},
    {"ClickPin", "tarrowen/sounds/click_pin.wav"},
    {"PinBug", "tarrowen/sounds/pin_bug.wav"},
    {"ClearSequence", "tarrowen/sounds/clear_sequence.wav"},
    {"GameOver", "tarrowen/sounds/game_over.wav"},
};

// Expects `second` right after `first`, at the given levels.
void expectPair(const std::vector<LogLine>& lines, const std::string& first,
                const std::string& second) {
  const int i = find(lines, first);
  ASSERT_GE(i, 0) << first;
  ASSERT_LT(i + 1, static_cast<int>(lines.size()));
  EXPECT_EQ(lines[i].level, "WARNING") << first;
  EXPECT_EQ(lines[i + 1].message, second);
  EXPECT_EQ(lines[i + 1].level, "ERROR") << second;
}

TEST(TarrowenTest, WithEveryAssetMissingShowsAnEmptyMenuAndQuitsOnQ) {
  qwtest::ScopedWorkDir dir;  // the font only
  qwtest::useSilentAudio();
  Program program;
  const std::string window = program.windowId(20);
  ASSERT_FALSE(window.empty()) << "no window";
  ASSERT_TRUE(program.typeUntilExit(window, "q", 20)) << "still running after Q\n" << tails();
  EXPECT_EQ(program.status(), 0);

  const std::vector<LogLine> lines = logLines();
  EXPECT_GE(find(lines, "DisplayManager is started up."), 0);
  for (const Asset& sprite : SPRITES) {
    const std::string failure =
        std::string("qw::ResourceManager::loadSprite() - Could not open sprite file '") +
        sprite.file + "'.";
    EXPECT_EQ(qwtest::logCount(failure), 1) << failure;
    const int i = find(lines, failure);
    if (i >= 0) {
      EXPECT_EQ(lines[i].level, "ERROR");
    }
  }
  EXPECT_EQ(countStartingWith(lines, "qw::ResourceManager::loadSprite() - Could not open"), 13);
  for (const Asset& sound : SOUNDS) {
    expectPair(
        lines,
        std::string("qw::Sound::loadSound() - Could not load sound file '") + sound.file + "'.",
        std::string("qw::ResourceManager::loadSound() - Unable to load Sound '") + sound.label +
            "' from file.");
  }
  EXPECT_EQ(countStartingWith(lines, "qw::Sound::loadSound() - Could not load"), 6);
  expectPair(lines,
             "qw::Music::loadMusic() - Could not associate music buffer with file "
             "'tarrowen/musics/DivaviRizovo.mp3'.",
             "qw::ResourceManager::loadMusic() - Unable to load Music 'StartMusic' from file.");
  EXPECT_EQ(countStartingWith(lines, "qw::Music::loadMusic() - Could not"), 1);

  // The menu is there, with nothing to show.
  EXPECT_GE(find(lines, "qw::Object::setSprite() - Sprite with label Border not found. Ignoring."),
            0);
  EXPECT_GE(
      find(lines, "qw::Object::setSprite() - Sprite with label GameStart not found. Ignoring."), 0);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().message, "LogManager is shutting down.");
}

TEST(TarrowenTest, WithoutTheFontStartUpFailsWithStatusOne) {
  qwtest::ScopedWorkDir dir(false);
  qwtest::useSilentAudio();
  Program program;
  ASSERT_TRUE(program.waitForExit(20)) << "still running\n" << tails();
  EXPECT_EQ(program.status(), 1);

  const std::vector<LogLine> lines = logLines();
  const int i = find(lines, "Unable to load font file 'qw-font.ttf'.");
  ASSERT_GE(i, 0);
  EXPECT_EQ(lines[i].level, "ERROR");
  // Nothing is loaded or made; the level-less report is below the initial
  // DEBUG level, so it stays out of the file.
  EXPECT_EQ(countStartingWith(lines, "qw::ResourceManager::load"), 0);
  EXPECT_EQ(find(lines, "Error starting GameManager!"), -1);
  EXPECT_GE(find(lines, "GameManager is shutting down."), 0);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().message, "LogManager is shutting down.");
}

TEST(TarrowenTest, WithTheGameDataAGameStartsOnPAndQQuits) {
  qwtest::ScopedWorkDir dir;
  std::filesystem::create_directory_symlink(qwtest::dataPath(), "tarrowen");
  qwtest::useSilentAudio();
  Program program;
  const std::string window = program.windowId(20);
  ASSERT_FALSE(window.empty()) << "no window";
  EXPECT_FALSE(program.typeUntilExit(window, "p", 2)) << "P ended the program\n" << tails();
  ASSERT_TRUE(program.typeUntilExit(window, "q", 20)) << "still running after Q\n" << tails();
  EXPECT_EQ(program.status(), 0);

  const std::vector<LogLine> lines = logLines();
  for (const Asset& sprite : SPRITES) {
    EXPECT_GE(
        find(lines, std::string("qw::ResourceManager::loadSprite() - Loading sprite with label '") +
                        sprite.label + "' from file '" + sprite.file + "'."),
        0)
        << sprite.label;
  }
  EXPECT_EQ(countStartingWith(lines, "qw::ResourceManager::loadSound() - Loading sound"), 6);
  EXPECT_EQ(countStartingWith(lines, "qw::ResourceManager::loadMusic() - Loading music"), 1);
  // Every load succeeded and nothing failed while the game ran.
  for (const LogLine& l : lines) {
    EXPECT_NE(l.level, "ERROR") << l.message;
  }
  // P made a game: its sequence coloured its first insect with a sprite of its own.
  const std::string loading = "qw::ResourceManager::loadSprite() - Loading sprite with label '";
  EXPECT_GE(countStartingWith(lines, loading + "butterflycolor") +
                countStartingWith(lines, loading + "quillwingcolor"),
            1)
      << "no coloured insect sprite was loaded";
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().message, "LogManager is shutting down.");
}

}  // namespace
