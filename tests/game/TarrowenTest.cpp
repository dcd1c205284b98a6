// Tests of the tarrowen program as a whole: it is started in a fresh working
// directory, driven with xdotool on an X server of its own and judged by its
// exit status and its log file. Its audio goes to OpenAL's silent device, so
// no sound card is needed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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

// Exit status of a program whose `in_child` step failed.
const int NOT_PREPARED = 125;

// The program, started in the current working directory with its output in
// "output.txt"; killed if it is still running when the test ends. `in_child`
// runs in its process before the start (environment, privileges); when it
// returns false the process ends with NOT_PREPARED.
class Program {
 public:
  // `args` follow the program's name; standard output goes to "output.txt"
  // with standard error, or alone when `own_stdout` (errors: "errors.txt").
  // The high scores go to the working directory's "data/tarrowen/".
  explicit Program(const std::function<bool()>& in_child = nullptr,
                   const std::vector<std::string>& args = {}, bool own_stdout = false) {
    m_pid = fork();
    if (m_pid == 0) {
      const int fd = open("output.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
      }
      if (own_stdout) {
        const int err = open("errors.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0)
          dup2(err, 2);
      }
      const std::string data = std::filesystem::current_path().string() + "/data";
      setenv("XDG_DATA_HOME", data.c_str(), 1);
      if (in_child && !in_child())
        _exit(NOT_PREPARED);
      std::vector<char*> argv{const_cast<char*>(PROGRAM)};
      for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(PROGRAM, argv.data());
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
    return typeUntil(window, key, seconds, [] { return false; });
  }

  // The same, until the log has a line holding `text`: true when it has,
  // false when the program ended first or `seconds` passed.
  bool typeUntilLogged(const std::string& window, const std::string& key, const std::string& text,
                       double seconds) {
    const auto logged = [&text] { return qwtest::readLogFile().find(text) != std::string::npos; };
    return !typeUntil(window, key, seconds, logged) && logged();
  }

 private:
  // Types `key` once a second until the program ends (true) or `done()`
  // holds or `seconds` pass (false).
  bool typeUntil(const std::string& window, const std::string& key, double seconds,
                 const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline && !done()) {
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

  pid_t m_pid = -1;
  bool m_exited = false;
  int m_status = -1;
};

// What the program wrote to the terminal, line by line.
std::vector<std::string> terminalLines() {
  std::vector<std::string> lines;
  std::ifstream in("output.txt");
  std::string line;
  while (std::getline(in, line))
    lines.push_back(line);
  return lines;
}

// In the program's process: root gives up reading and writing past file
// permissions, so that a folder's permissions stop it as they stop others
// (the bounding set limits what the program gets when it starts).
bool obeyFilePermissions() {
  if (geteuid() != 0)
    return true;
  return prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
         prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0;
}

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

// Started in an empty folder: the engine's own font serves.
TEST(TarrowenTest, WithEveryAssetMissingShowsAnEmptyMenuAndQuitsOnQ) {
  qwtest::ScopedWorkDir dir(false);
  qwtest::useSilentAudio();
  Program program;
  const std::string window = program.windowId(60);
  ASSERT_FALSE(window.empty()) << "no window";
  ASSERT_TRUE(program.typeUntilExit(window, "q", 60)) << "still running after Q\n" << tails();
  EXPECT_EQ(program.status(), 0);
  EXPECT_EQ(terminalLines(),
            std::vector<std::string>{"data files failed to load: 13 sprites, 6 sounds, 1 music "
                                     "track; quillwing.log has the details"});

  const std::vector<LogLine> lines = logLines();
  EXPECT_GE(find(lines, "DisplayManager is started up."), 0);
  EXPECT_EQ(countStartingWith(lines, "DisplayManager uses the font file '/"), 1);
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

// Checks a failed start whose log could be written: status 1, the terminal
// holds exactly the reason and "Error starting GameManager!", and the log has
// the failure, the report and the shut-down, and loaded nothing.
void expectFailedStart(Program& program, const std::string& reason, const std::string& failure) {
  ASSERT_TRUE(program.waitForExit(60)) << "still running\n" << tails();
  EXPECT_EQ(program.status(), 1) << tails();
  EXPECT_EQ(terminalLines(), (std::vector<std::string>{reason, "Error starting GameManager!"}));

  const std::vector<LogLine> lines = logLines();
  const int i = find(lines, failure);
  ASSERT_GE(i, 0) << failure << "\n" << tails();
  EXPECT_EQ(lines[i].level, "ERROR");
  const int report = find(lines, "Error starting GameManager!");
  ASSERT_GT(report, i);
  EXPECT_EQ(lines[report].level, "ERROR");
  EXPECT_GT(find(lines, "GameManager is shutting down."), report);
  EXPECT_EQ(countStartingWith(lines, "qw::ResourceManager::load"), 0);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().message, "LogManager is shutting down.");
}

// Some data files missing, or the folder unreadable: the game runs, and the
// terminal gets one line counting what failed.
TEST(TarrowenTest, FailedLoadsAreCountedOnTheTerminal) {
  namespace fs = std::filesystem;
  const struct {
    const char* name;
    std::vector<std::string> missing;  // under tarrowen/; empty: the folder is unreadable
    const char* counts;
  } cases[] = {
      {"three files missing",
       {"sprites/bee.txt", "sprites/border.txt", "sounds/click_pin.wav"},
       "2 sprites, 1 sound, 0 music tracks"},
      {"the music missing", {"musics/DivaviRizovo.mp3"}, "0 sprites, 0 sounds, 1 music track"},
      {"an unreadable folder", {}, "13 sprites, 6 sounds, 1 music track"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qwtest::ScopedWorkDir dir;
    qwtest::useSilentAudio();
    fs::copy(qwtest::dataPath(), "tarrowen", fs::copy_options::recursive);
    for (const std::string& file : c.missing)
      ASSERT_TRUE(fs::remove("tarrowen/" + file)) << file;
    if (c.missing.empty())
      fs::permissions("tarrowen", fs::perms::none);
    Program program(obeyFilePermissions);
    const std::string window = program.windowId(60);
    if (window.empty() && program.waitForExit(1)) {
      ASSERT_NE(program.status(), NOT_PREPARED) << "root could not give up its file permissions";
    }
    ASSERT_FALSE(window.empty()) << "no window\n" << tails();
    ASSERT_TRUE(program.typeUntilExit(window, "q", 60)) << "still running after Q\n" << tails();
    fs::permissions("tarrowen", fs::perms::owner_all);
    EXPECT_EQ(program.status(), 0);
    EXPECT_EQ(terminalLines(),
              std::vector<std::string>{std::string("data files failed to load: ") + c.counts +
                                       "; quillwing.log has the details"});
    const std::vector<LogLine> lines = logLines();
    const size_t expected_failures = c.missing.empty() ? 20 : c.missing.size();
    EXPECT_EQ(static_cast<size_t>(
                  countStartingWith(lines, "qw::ResourceManager::loadSprite() - Could not open") +
                  countStartingWith(lines, "qw::ResourceManager::loadSound() - Unable to load") +
                  countStartingWith(lines, "qw::ResourceManager::loadMusic() - Unable to load")),
              expected_failures);
  }
}

TEST(TarrowenTest, WithoutAnXDisplayStartUpSaysWhich) {
  const struct {
    const char* display;  // null: unset
    const char* reason;
  } cases[] = {
      {nullptr,
       "cannot open an X display: DISPLAY is not set; is an X server running? set DISPLAY"},
      {":4747", "cannot open the X display ':4747'; is an X server running? set DISPLAY"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display ? c.display : "unset");
    qwtest::ScopedWorkDir dir;
    qwtest::useSilentAudio();
    Program program([&c] {
      return c.display != nullptr ? setenv("DISPLAY", c.display, 1) == 0 : unsetenv("DISPLAY") == 0;
    });
    expectFailedStart(program, c.reason, "Unable to allocate game window.");
  }
}

// Another X client destroys the game's window (as `xdotool windowclose`
// does): the game ends as when its window is closed, its managers shut down
// in order, and the terminal has one line saying why.
TEST(TarrowenTest, AWindowDestroyedByAnotherClientEndsTheGameAsAClosedOne) {
  qwtest::ScopedWorkDir dir;
  std::filesystem::create_directory_symlink(qwtest::dataPath(), "tarrowen");
  qwtest::useSilentAudio();
  Program program;
  const std::string window = program.windowId(60);
  ASSERT_FALSE(window.empty()) << "no window\n" << tails();
  // The last load before the game loop runs.
  ASSERT_TRUE(qwtest::waitUntil(
      [] { return qwtest::readLogFile().find("Loading music with label") != std::string::npos; },
      60))
      << tails();
  ASSERT_EQ(shell("timeout 10 xdotool windowclose " + window + " 2>&1"), "");
  ASSERT_TRUE(program.waitForExit(60)) << "still running after its window was destroyed\n"
                                       << tails();
  EXPECT_EQ(program.status(), 0) << tails();
  EXPECT_EQ(
      terminalLines(),
      std::vector<std::string>{"the game window was destroyed by another X client; the game ends"});
  const std::vector<LogLine> lines = logLines();
  const int lost = find(lines,
                        "qw::DisplayManager - The window was destroyed by another X client. "
                        "Ending the game as if it were closed.");
  ASSERT_GE(lost, 0) << tails();
  EXPECT_EQ(lines[static_cast<std::size_t>(lost)].level, "WARNING");
  std::vector<std::string> after;
  for (std::size_t i = static_cast<std::size_t>(lost) + 1; i < lines.size(); i++)
    after.push_back(lines[i].message);
  EXPECT_EQ(after, (std::vector<std::string>{
                       "GameManager is shutting down.", "WorldManager is shutting down.",
                       "ResourceManager is shutting down.", "InputManager is shutting down.",
                       "DisplayManager is shutting down.", "LogManager is shutting down."}));
}

TEST(TarrowenTest, WithoutAUsableFontStartUpSaysWhy) {
  std::ifstream font_in(qwtest::fontPath(), std::ios::binary);
  const std::string font(std::istreambuf_iterator<char>(font_in), {});
  ASSERT_GT(font.size(), 1000u);
  const std::string put = "; put a TrueType font there";
  const struct {
    const char* name;
    bool present;
    std::string contents;
    std::string reason;  // how the terminal line goes on after the file name
  } cases[] = {
      {"empty", true, "", "the file is empty" + put},
      {"garbage", true, "<html>not found</html>\n", "the file is not a TrueType font" + put},
      {"cut in half", true, font.substr(0, font.size() / 2),
       "the file is cut short (" + std::to_string(font.size() / 2) + " bytes, its tables need "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qwtest::ScopedWorkDir dir(false);
    qwtest::useSilentAudio();
    if (c.present)
      dir.writeFile("qw-font.ttf", c.contents);
    Program program;
    ASSERT_TRUE(program.waitForExit(60)) << "still running\n" << tails();
    const std::vector<std::string> terminal = terminalLines();
    ASSERT_FALSE(terminal.empty());
    const std::string expected =
        "cannot load the font file '" + dir.path() + "/qw-font.ttf': " + c.reason;
    EXPECT_EQ(terminal[0].substr(0, expected.size()), expected);
    EXPECT_EQ(terminal[0].substr(terminal[0].size() - (c.present ? put.size() : 0)),
              c.present ? put : "");
    expectFailedStart(program, terminal[0], "Unable to load font file 'qw-font.ttf'.");
    // The graphics library's own reason went into the log (it may open a
    // file cut short, which the engine refuses all the same).
    if (std::string(c.name) != "cut in half") {
      EXPECT_GE(countStartingWith(logLines(), "SFML: Failed to load font"), 1);
    }
  }
}

// No log: the terminal gets the reason, and then nothing; the status is 1.
TEST(TarrowenTest, WithoutAWritableLogStartUpSaysWhy) {
  const struct {
    const char* name;
    void (*make)();
    const char* reason;
  } cases[] = {
      {"a folder named like it", [] { std::filesystem::create_directory("quillwing.log"); },
       "Is a directory"},
      {"a read-only folder",
       [] {
         std::ofstream("output.txt");
         std::filesystem::permissions(".",
                                      std::filesystem::perms::owner_write |
                                          std::filesystem::perms::group_write |
                                          std::filesystem::perms::others_write,
                                      std::filesystem::perm_options::remove);
       },
       "Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qwtest::ScopedWorkDir dir;
    qwtest::useSilentAudio();
    c.make();
    Program program(obeyFilePermissions);
    ASSERT_TRUE(program.waitForExit(60)) << "still running\n" << tails();
    std::filesystem::permissions(".", std::filesystem::perms::owner_all);
    ASSERT_NE(program.status(), NOT_PREPARED) << "root could not give up its file permissions";
    EXPECT_EQ(program.status(), 1);
    EXPECT_FALSE(std::filesystem::is_regular_file("quillwing.log"));

    // That one line and nothing else: no notice for each later message, no
    // report of the failed start-up, no line of the graphics library.
    EXPECT_EQ(terminalLines(),
              std::vector<std::string>{"cannot open the log file '" + dir.path() +
                                       "/quillwing.log': " + c.reason +
                                       "; start the program in a folder where it can write "
                                       "quillwing.log"});
  }
}

// Starts the game in the working directory (holding the font and the game
// data), starts a game with P and quits with Q: status 0 and nothing on the
// terminal (the graphics library's messages go into the log).
void playAGameAndQuit() {
  Program program;
  const std::string window = program.windowId(60);
  ASSERT_FALSE(window.empty()) << "no window";
  EXPECT_TRUE(program.typeUntilLogged(window, "p", "Spawner initial insect velocity was", 60))
      << "P started no game\n"
      << tails();
  ASSERT_TRUE(program.typeUntilExit(window, "q", 60)) << "still running after Q\n" << tails();
  EXPECT_EQ(program.status(), 0);
  EXPECT_EQ(terminalLines(), std::vector<std::string>{});
}

TEST(TarrowenTest, WithTheGameDataAGameStartsOnPAndQQuits) {
  qwtest::ScopedWorkDir dir;
  std::filesystem::create_directory_symlink(qwtest::dataPath(), "tarrowen");
  qwtest::useSilentAudio();
  ASSERT_NO_FATAL_FAILURE(playAGameAndQuit());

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

// A machine without a sound card: the game runs silently, and the audio
// libraries' complaints about the missing card go into the log, not onto the
// terminal.
TEST(TarrowenTest, WithoutASoundCardPlaysSilentlyAndSaysSoInTheLog) {
  qwtest::ScopedWorkDir dir;
  std::filesystem::create_directory_symlink(qwtest::dataPath(), "tarrowen");
  qwtest::useNoAudioDevice(dir.path());
  ASSERT_NO_FATAL_FAILURE(playAGameAndQuit());
  const std::vector<LogLine> lines = logLines();
  EXPECT_EQ(countStartingWith(
                lines, "qw::Sound - No audio device could be opened. Sounds and music are silent."),
            1);
  for (const LogLine& l : lines)
    EXPECT_NE(l.level, "ERROR") << l.message;
}

// --- Recording, replaying and high scores ---------------------------------

std::vector<std::string> fileLines(const std::string& name) {
  std::vector<std::string> lines;
  std::ifstream in(name);
  std::string line;
  while (std::getline(in, line))
    lines.push_back(line);
  return lines;
}

TEST(TarrowenTest, HelpNamesTheSwitches) {
  qwtest::ScopedWorkDir dir;
  Program program(nullptr, {"--help"});
  ASSERT_TRUE(program.waitForExit(30));
  EXPECT_EQ(program.status(), 0);
  const std::vector<std::string> lines = terminalLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "usage: tarrowen [--record FILE | --replay FILE [--fast]]");
  Program wrong(nullptr, {"--fast"});
  ASSERT_TRUE(wrong.waitForExit(30));
  EXPECT_EQ(wrong.status(), 2);
  EXPECT_EQ(terminalLines()[0], "tarrowen: --fast goes with --replay");
}

// A game recorded from real window input (P, pointer moves, Q) replays, fast,
// to the same number of steps and the same score.
TEST(TarrowenTest, AGameRecordedThroughTheWindowReplaysTheSame) {
  qwtest::ScopedWorkDir dir;
  std::filesystem::create_directory_symlink(qwtest::dataPath(), "tarrowen");
  qwtest::useSilentAudio();
  {
    Program program(nullptr, {"--record", "game.rec"}, true);
    const std::string window = program.windowId(60);
    ASSERT_FALSE(window.empty()) << "no window\n" << tails();
    ASSERT_TRUE(program.typeUntilLogged(window, "p", "Spawner initial insect velocity", 60))
        << tails();
    ASSERT_TRUE(program.typeUntilExit(window, "q", 60)) << tails();
    EXPECT_EQ(program.status(), 0);
  }
  const std::vector<std::string> recorded = terminalLines();
  ASSERT_EQ(recorded.size(), 1u) << tails();
  ASSERT_EQ(recorded[0].compare(0, 9, "recorded "), 0) << recorded[0];
  Program replay(nullptr, {"--replay", "game.rec", "--fast"}, true);
  ASSERT_TRUE(replay.waitForExit(120)) << tails();
  EXPECT_EQ(replay.status(), 0) << tails();
  const std::vector<std::string> replayed = terminalLines();
  ASSERT_EQ(replayed.size(), 1u) << tails();
  EXPECT_EQ(replayed[0], "replayed" + recorded[0].substr(8));
  EXPECT_EQ(fileLines("errors.txt"), std::vector<std::string>{});
}

// Files that cannot be replayed: one line on standard error and one in the
// log, status 1, and no game.
TEST(TarrowenTest, ARecordingThatCannotBeReplayedIsRefusedInOneLine) {
  const std::string kept = qwtest::dataPath() + "/../tests/data/replay/game.rec";
  std::ifstream in(kept);
  std::stringstream good;
  good << in.rdbuf();
  const std::string text = good.str();
  ASSERT_FALSE(text.empty()) << kept;
  std::string other_game = text;
  other_game.replace(other_game.find("game=Tarrowen"), 13, "game=Bugshots");
  std::string huge = text;
  huge.insert(huge.find("\n---\n") + 5, "k 99999999999999999999 0 1\n");
  const struct {
    const char* name;
    std::string contents;
    const char* why;
  } cases[] = {
      {"not a recording", "hello\n", "not a recording"},
      {"another game", other_game, "it is a recording of the game 'Bugshots', not of Tarrowen"},
      {"a huge step number", huge, "no step number"},
      {"header cut", text.substr(0, text.find("step_ms=")), "the header has no end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qwtest::ScopedWorkDir dir;
    std::filesystem::create_directory_symlink(qwtest::dataPath(), "tarrowen");
    qwtest::useSilentAudio();
    dir.writeFile("bad.rec", c.contents);
    Program program(nullptr, {"--replay", "bad.rec"}, true);
    ASSERT_TRUE(program.waitForExit(60)) << tails();
    EXPECT_EQ(program.status(), 1);
    const std::vector<std::string> errors = fileLines("errors.txt");
    ASSERT_EQ(errors.size(), 1u) << tails();
    EXPECT_EQ(errors[0].compare(0, 24, "cannot replay 'bad.rec':"), 0) << errors[0];
    EXPECT_NE(errors[0].find(c.why), std::string::npos) << errors[0];
    EXPECT_EQ(terminalLines(), std::vector<std::string>{});
    EXPECT_EQ(countStartingWith(logLines(), "qw::Replayer::open() - Cannot replay 'bad.rec'"), 1);
  }
}

// A damaged table is kept aside, the log says so and the game starts; the
// first run makes the table.
TEST(TarrowenTest, ADamagedHighScoreTableIsSetAsideAndTheGameStarts) {
  qwtest::ScopedWorkDir dir;
  std::filesystem::create_directory_symlink(qwtest::dataPath(), "tarrowen");
  qwtest::useSilentAudio();
  dir.writeFile("data/tarrowen/high-scores.txt", "\x01\x02 not a table");
  Program program;
  const std::string window = program.windowId(60);
  ASSERT_FALSE(window.empty()) << "no window\n" << tails();
  ASSERT_TRUE(program.typeUntilExit(window, "q", 60)) << tails();
  EXPECT_EQ(program.status(), 0);
  EXPECT_EQ(terminalLines(), std::vector<std::string>{});
  const std::string table = dir.path() + "/data/tarrowen/high-scores.txt";
  EXPECT_EQ(fileLines(table + ".damaged"), std::vector<std::string>{"\x01\x02 not a table"});
  EXPECT_EQ(fileLines(table), std::vector<std::string>{"tarrowen high scores 1"});
  EXPECT_EQ(countStartingWith(logLines(), "HighScoreTable::load(): '" + table +
                                              "' is not a high-score table; kept as '"),
            1);
}

}  // namespace
