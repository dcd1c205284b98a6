// Tests of DisplayManager: cell geometry, start-up and shut-down (no display,
// missing font), the frame as data (justification, colours, text), and the
// renderer read back as pixels against a rectangle and a text drawn per cell.
// Window tests need an X server: run under xvfb-run.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SFML/Graphics.hpp>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <qw/CodePage.h>
#include <qw/DisplayManager.h>
#include <qw/Frame.h>
#include <qw/LogManager.h>

#include "DisplayInternals.h"
#include "SfmlTestSupport.h"
#include "TestSupport.h"
#include "render/Renderer.h"

namespace {

using qw::Cell;
using qw::Color;
using qw::DisplayManager;
using qw::Vector;

const char* const CHAR_WARNING =
    "Invalid color provided. Using default quillwing color for character.";
const char* const BACKGROUND_WARNING =
    "Invalid color provided. Using default quillwing color for window background.";

// A fresh working directory with its log, and the display started in it.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
    qw::LogManager::getInstance().setFlush(true);  // the tests read the log back
    ASSERT_EQ(display().startUp(), 0) << "needs an X server (xvfb-run)";
    window().clear(sf::Color::Black);
  }
  void TearDown() override {
    display().shutDown();
    qw::LogManager::getInstance().shutDown();
  }

  static DisplayManager& display() { return DisplayManager::getInstance(); }
  static sf::RenderWindow& window() { return *display().getWindow(); }

  qwtest::ScopedWorkDir m_dir;
};

TEST(DisplayGeometry, CellSizeAndConversions) {
  EXPECT_FLOAT_EQ(qw::charWidth(), 8.0f);
  EXPECT_FLOAT_EQ(qw::charHeight(), 16.0f);
  const Vector px = qw::spacesToPixels(Vector(3, 2));
  EXPECT_FLOAT_EQ(px.getX(), 24.0f);
  EXPECT_FLOAT_EQ(px.getY(), 32.0f);
  const Vector cells = qw::pixelsToSpaces(Vector(100, 100));
  EXPECT_FLOAT_EQ(cells.getX(), 12.5f);  // not rounded
  EXPECT_FLOAT_EQ(cells.getY(), 6.25f);
  const DisplayManager& dm = DisplayManager::getInstance();
  EXPECT_EQ(dm.getHorizontal(), 128);
  EXPECT_EQ(dm.getVertical(), 48);
  EXPECT_EQ(dm.getHorizontalPixels(), 1024);
  EXPECT_EQ(dm.getVerticalPixels(), 768);
  EXPECT_EQ(dm.getType(), "DisplayManager");
}

TEST(DisplayColors, TableAndValidity) {
  const DisplayManager& dm = DisplayManager::getInstance();
  const sf::Color expected[] = {sf::Color(0, 0, 0),     sf::Color(255, 0, 0),
                                sf::Color(0, 255, 0),   sf::Color(255, 255, 0),
                                sf::Color(0, 0, 255),   sf::Color(255, 0, 255),
                                sf::Color(0, 255, 255), sf::Color(255, 255, 255)};
  for (int c = 0; c < 8; c++) {
    EXPECT_TRUE(dm.isQuillwingColorValid(Color(c))) << c;
    EXPECT_EQ(dm.mapQuillwingColorToSFMLColor(Color(c)), expected[c]) << c;
  }
  for (int c : {-1, 8, 9, 1000}) {
    EXPECT_FALSE(dm.isQuillwingColorValid(Color(c))) << c;
    EXPECT_EQ(dm.mapQuillwingColorToSFMLColor(Color(c)), sf::Color::White) << c;
  }
}

TEST(DisplayWithoutWindow, DrawingFailsAndQueuesNothing) {
  qwtest::ScopedWorkDir dir;
  ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
  DisplayManager& dm = DisplayManager::getInstance();
  EXPECT_EQ(dm.getWindow(), nullptr);
  EXPECT_EQ(dm.drawCh(Vector(1, 1), 'a', qw::RED), -1);
  EXPECT_EQ(dm.drawString(Vector(1, 1), "abc", qw::JUSTIFY_LEFT, qw::RED), -1);
  EXPECT_EQ(dm.drawCh(Vector(1, 1), 'a', Color(9)), -1);
  EXPECT_EQ(dm.drawCell(Vector(1, 1), U'\U0001F600', {1, 2, 3}, {4, 5, 6}), -1);
  EXPECT_EQ(dm.drawString(Vector(1, 1), "\u2554\u2550", qw::JUSTIFY_LEFT, {1, 2, 3}, {4, 5, 6}),
            -1);
  EXPECT_TRUE(dm.getFrameCells().empty());
  EXPECT_EQ(dm.swapBuffers(), -1);
  EXPECT_EQ(dm.renderFrame(), -1);
  EXPECT_EQ(dm.captureFrame().getSize(), sf::Vector2u(0, 0));
  dm.shutDown();
  qw::LogManager::getInstance().shutDown();
  EXPECT_EQ(qwtest::logCount("DisplayManager is already shut down."), 1);
  EXPECT_EQ(qwtest::logCount(CHAR_WARNING), 0);  // nothing drawn, nothing checked
}

// Without a reachable X server the window library would abort the process;
// startUp() must fail cleanly instead. Runs in a child so the test survives
// an abort and the parent's environment stays untouched.
// The terminal gets one line saying which display and what to do.
TEST(DisplayStartUp, FailsWithoutDisplay) {
  const struct {
    const char* display_value;
    const char* terminal;
  } cases[] = {
      {nullptr,
       "cannot open an X display: DISPLAY is not set; is an X server running? set DISPLAY\n"},
      {":4747", "cannot open the X display ':4747'; is an X server running? set DISPLAY\n"},
  };
  for (const auto& c : cases) {
    const char* const display_value = c.display_value;
    SCOPED_TRACE(display_value ? display_value : "DISPLAY unset");
    qwtest::ScopedWorkDir dir;
    const pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
      if (!std::freopen("terminal.txt", "w", stderr))
        _exit(2);
      if (display_value == nullptr)
        unsetenv("DISPLAY");
      else
        setenv("DISPLAY", display_value, 1);
      qw::LogManager::getInstance().startUp();
      const int result = DisplayManager::getInstance().startUp();
      const bool no_window = DisplayManager::getInstance().getWindow() == nullptr;
      qw::LogManager::getInstance().shutDown();
      _exit(result == -1 && no_window ? 42 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 42) << "startUp() did not return -1 without a window";
    EXPECT_EQ(qwtest::logCount("Unable to allocate game window."), 1);
    EXPECT_EQ(qwtest::logCount("DisplayManager is started up."), 0);
    std::ifstream terminal("terminal.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(terminal), {}), c.terminal);
  }
}

TEST_F(DisplayTest, StartsOnceAndShutsDownOnce) {
  sf::RenderWindow* p_window = display().getWindow();
  ASSERT_NE(p_window, nullptr);
  EXPECT_TRUE(p_window->isOpen());
  EXPECT_EQ(p_window->getSize(), sf::Vector2u(1024, 768));
  EXPECT_TRUE(display().isStarted());

  EXPECT_EQ(display().startUp(), 0);
  EXPECT_EQ(display().getWindow(), p_window);

  display().shutDown();
  EXPECT_EQ(display().getWindow(), nullptr);
  EXPECT_FALSE(display().isStarted());
  display().shutDown();
  EXPECT_EQ(display().drawCh(Vector(0, 0), 'a', qw::WHITE), -1);

  const std::vector<std::string> expected = {
      "LogManager is started up.", "DisplayManager is started up.",
      "DisplayManager is already started.", "DisplayManager is shutting down.",
      "DisplayManager is already shut down."};
  EXPECT_EQ(qwtest::logMessages(), expected);
}

// The window opens in the middle of the desktop, wholly on it when it fits.
TEST_F(DisplayTest, WindowOpensInTheMiddleOfTheDesktop) {
  const sf::Vector2i desktop = qwtest::desktopSize();
  const sf::Vector2i size(1024, 768);
  const sf::Vector2i position = window().getPosition();
  EXPECT_EQ(position, sf::Vector2i(std::max(0, (desktop.x - size.x) / 2),
                                   std::max(0, (desktop.y - size.y) / 2)))
      << "desktop " << desktop.x << " x " << desktop.y;
  EXPECT_GE(position.x, 0);
  EXPECT_GE(position.y, 0);
  if (desktop.x >= size.x && desktop.y >= size.y) {
    EXPECT_LE(position.x + size.x, desktop.x);
    EXPECT_LE(position.y + size.y, desktop.y);
  }
}

// The game names a font file that is missing (and the working directory has
// no qw-font.ttf): the start-up fails, naming it.
// The font and the title are the game's to choose before start-up only.
TEST_F(DisplayTest, FontFileAndTitleAreRefusedOnceStarted) {
  EXPECT_EQ(display().getWindowTitle(), "Quillwing");
  EXPECT_EQ(display().getFontFile(), "");
  EXPECT_EQ(display().setWindowTitle("Mine"), -1);
  EXPECT_EQ(display().setFontFile("mine.ttf"), -1);
  EXPECT_EQ(display().getWindowTitle(), "Quillwing");
  EXPECT_EQ(display().getFontFile(), "");
  EXPECT_EQ(qwtest::logLevelOf(
                "qw::DisplayManager::setWindowTitle() - Already started. Ignoring 'Mine'."),
            "WARNING");
  EXPECT_EQ(qwtest::logLevelOf(
                "qw::DisplayManager::setFontFile() - Already started. Ignoring 'mine.ttf'."),
            "WARNING");
}

TEST(DisplayStartUp, MissingFontKeepsWindowAndStaysStopped) {
  qwtest::ScopedWorkDir dir(false);
  ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
  DisplayManager& dm = DisplayManager::getInstance();
  ASSERT_EQ(dm.setFontFile("no-such-font.ttf"), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(dm.startUp(), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "cannot load the font file '" + dir.path() +
                "/no-such-font.ttf': No such file or directory; start the program in the folder "
                "that holds no-such-font.ttf\n");
  sf::RenderWindow* p_window = dm.getWindow();
  ASSERT_NE(p_window, nullptr);
  EXPECT_TRUE(p_window->isOpen());
  EXPECT_FALSE(dm.isStarted());

  EXPECT_EQ(dm.startUp(), 0);  // the window is there: nothing more happens
  EXPECT_FALSE(dm.isStarted());
  EXPECT_EQ(dm.getWindow(), p_window);
  // Nor can the font be named again.
  EXPECT_EQ(dm.setFontFile(qwtest::fontPath()), -1);
  EXPECT_EQ(dm.getFontFile(), "no-such-font.ttf");
  qw::LogManager::getInstance().shutDown();

  const std::vector<std::string> expected = {
      "LogManager is started up.", "Unable to load font file 'no-such-font.ttf'.",
      "qw::DisplayManager::setFontFile() - Already started. Ignoring '" + qwtest::fontPath() + "'.",
      "LogManager is shutting down."};
  EXPECT_EQ(qwtest::logMessages(), expected);
}

// Which font the display loads: qw-font.ttf of the working directory first,
// then the game's own file when it named one, else the engine's font.
TEST(DisplayStartUp, FontIsLookedForInTheWorkingDirectoryThenTheGamesFileThenTheEngines) {
  const std::string other = std::filesystem::path(qwtest::fontPath()).parent_path() / "other.ttf";
  const struct {
    const char* name;
    bool in_working_dir;
    std::string game_font;  // "" for none; "own.ttf" is written in the working directory
    int result;
    std::string used;  // what "DisplayManager uses the font file '%s'." names; "" for no line
  } cases[] = {
      {"working directory only", true, "", 0, ""},
      {"working directory before the game's", true, "own.ttf", 0, ""},
      {"working directory before a missing game font", true, "missing.ttf", 0, ""},
      {"the game's, relative", false, "own.ttf", 0, "own.ttf"},
      {"the game's, absolute", false, qwtest::fontPath(), 0, qwtest::fontPath()},
      {"the game's missing: no fallback", false, other, -1, ""},
      {"none: the engine's", false, "", 0, "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const pid_t pid = fork();  // the display starts once per process
    ASSERT_NE(pid, -1);
    if (pid == 0) {
      int code = 42;
      {
        qwtest::ScopedWorkDir dir(c.in_working_dir);
        std::filesystem::create_symlink(qwtest::fontPath(), "own.ttf");
        qw::LogManager::getInstance().startUp();
        DisplayManager& dm = DisplayManager::getInstance();
        if (!c.game_font.empty())
          dm.setFontFile(c.game_font);
        testing::internal::CaptureStderr();
        const int result = dm.startUp();
        testing::internal::GetCapturedStderr();
        dm.shutDown();
        qw::LogManager::getInstance().shutDown();
        const std::string prefix = "DisplayManager uses the font file '";
        std::string used;
        for (const std::string& line : qwtest::logMessages())
          if (line.compare(0, prefix.size(), prefix) == 0)
            used = line.substr(prefix.size(), line.size() - prefix.size() - 2);
        const bool used_right = c.used == "/" ? !used.empty() && used[0] == '/' &&
                                                    std::filesystem::is_regular_file(used)
                                              : used == c.used;
        if (!used_right)
          std::printf("used: '%s'\n", used.c_str());
        code = result != c.result ? 1 : !used_right ? 2 : 42;
      }
      std::fflush(stdout);
      _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 42) << "1: wrong result, 2: wrong font used";
  }
}

// A damaged font fails the start-up like a missing one; the terminal line
// says what is wrong with the file, and the log has the library's reason.
TEST(DisplayStartUp, DamagedFontIsDescribed) {
  std::ifstream font_in(qwtest::fontPath(), std::ios::binary);
  const std::string font(std::istreambuf_iterator<char>(font_in), {});
  ASSERT_GT(font.size(), 1000u);
  std::string garbage(5000, '\0');
  std::mt19937 random(7);
  for (char& ch : garbage)
    ch = static_cast<char>(random());
  const std::string half = std::to_string(font.size() / 2);
  // The library may open a file cut short (it reads the tables it needs
  // first): the engine refuses it all the same, with no reason of the
  // library's in the log.
  const struct {
    const char* name;
    std::string contents;
    std::string reason;
    bool library_refuses;
  } cases[] = {
      {"empty", "", "the file is empty", true},
      {"garbage", garbage, "the file is not a TrueType font", true},
      {"cut in half", font.substr(0, font.size() / 2),
       "the file is cut short (" + half + " bytes, its tables need ", false},
      {"signature only", font.substr(0, 12), "the file is cut short (12 bytes, its tables need ",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const pid_t pid = fork();  // a failed font leaves the window: one child each
    ASSERT_NE(pid, -1);
    if (pid == 0) {
      int code = 42;
      {
        qwtest::ScopedWorkDir dir(false);
        dir.writeFile("qw-font.ttf", c.contents);
        qw::LogManager::getInstance().startUp();
        testing::internal::CaptureStderr();
        const int result = DisplayManager::getInstance().startUp();
        const std::string terminal = testing::internal::GetCapturedStderr();
        qw::LogManager::getInstance().shutDown();
        const std::string start = "cannot load the font file '" + dir.path() + "/qw-font.ttf': ";
        const std::string end = "; put a TrueType font there\n";
        const bool said =
            terminal.compare(0, start.size() + c.reason.size(), start + c.reason) == 0 &&
            terminal.size() > end.size() &&
            terminal.compare(terminal.size() - end.size(), end.size(), end) == 0 &&
            std::count(terminal.begin(), terminal.end(), '\n') == 1;
        const bool logged =
            qwtest::logHas("Unable to load font file 'qw-font.ttf'.") &&
            (!c.library_refuses ||
             qwtest::readLogFile().find("WARNING: SFML: Failed to load font") != std::string::npos);
        if (!said)
          std::printf("terminal: %s", terminal.c_str());
        code = result != -1 ? 1 : !said ? 2 : !logged ? 3 : 42;
      }
      std::fflush(stdout);
      _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 42)
        << "1: started anyway, 2: wrong terminal line, 3: log lines missing";
  }
}

// What the graphics library writes goes into the log, a WARNING line per
// line, however it was written in pieces; once the log is closed, to the
// terminal as before.
TEST_F(DisplayTest, LibraryMessagesGoIntoTheLog) {
  testing::internal::CaptureStderr();
  sf::err() << "Failed to do " << 42 << " things" << std::endl;
  sf::err() << "two\nlines\n";
  sf::err().flush();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const std::string log = qwtest::readLogFile();
  for (const char* message : {"Failed to do 42 things", "two", "lines"}) {
    SCOPED_TRACE(message);
    EXPECT_NE(log.find(std::string("WARNING: SFML: ") + message + "\n"), std::string::npos);
  }

  qw::LogManager::getInstance().shutDown();
  testing::internal::CaptureStderr();
  sf::err() << "late" << std::endl;
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "late\n");
  EXPECT_EQ(qwtest::readLogFile().find("late"), std::string::npos);
}

TEST_F(DisplayTest, DrawStringJustification) {
  struct Case {
    qw::Justification just;
    float first_x;
  };
  const Case cases[] = {{qw::JUSTIFY_LEFT, 10.0f},
                        {qw::JUSTIFY_CENTER, 7.5f},
                        {qw::JUSTIFY_RIGHT, 5.0f},
                        {qw::Justification(7), 10.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.just));
    ASSERT_EQ(display().drawString(Vector(10, 3.5f), "hello", c.just, qw::CYAN), 0);
    const std::vector<Cell>& cells = display().getFrameCells();
    ASSERT_EQ(cells.size(), 5u);
    for (int i = 0; i < 5; i++) {
      EXPECT_FLOAT_EQ(cells[i].position.getX(), c.first_x + static_cast<float>(i));
      EXPECT_FLOAT_EQ(cells[i].position.getY(), 3.5f);
      EXPECT_EQ(cells[i].ch, "hello"[i]);
      EXPECT_EQ(cells[i].color, qw::toRgb(qw::CYAN));
      EXPECT_EQ(cells[i].background, qw::toRgb(qw::BLACK));
    }
    ASSERT_EQ(display().swapBuffers(), 0);
    EXPECT_TRUE(display().getFrameCells().empty());
  }
  EXPECT_EQ(display().drawString(Vector(3, 3), "", qw::JUSTIFY_CENTER, qw::RED), 0);
  EXPECT_TRUE(display().getFrameCells().empty());
}

TEST_F(DisplayTest, FrameAsText) {
  display().drawString(Vector(1, 0), "ab", qw::JUSTIFY_LEFT, qw::RED);
  display().drawCh(Vector(0, 1), 'x', qw::GREEN);
  display().drawCh(Vector(2.5f, 1), 'y', qw::GREEN);  // lies in cell 2
  display().drawCh(Vector(1, 0), 'Z', qw::BLUE);      // drawn last: wins over 'a'
  display().drawCh(Vector(-0.5f, 0), 'w', qw::BLUE);  // left of the rectangle
  display().drawCh(Vector(40, 20), 'q', qw::WHITE);   // outside it
  EXPECT_EQ(display().frameAsText(0, 0, 4, 2), " Zb \nx y ");
  EXPECT_EQ(display().frameAsText(39, 20, 2, 1), " q");
  EXPECT_EQ(display().getFrameCells().size(), 7u);
  display().swapBuffers();
  EXPECT_EQ(display().frameAsText(0, 0, 4, 2), "    \n    ");
}

TEST_F(DisplayTest, InvalidColorWarnsPerCharacterAndDrawsWhite) {
  display().drawString(Vector(2, 2), "#@%", qw::JUSTIFY_LEFT, Color(9));
  display().drawCh(Vector(6, 2), '#', Color(-1));
  display().drawCh(Vector(8, 2), '#', qw::RED);
  const std::vector<Cell>& cells = display().getFrameCells();
  ASSERT_EQ(cells.size(), 5u);
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(cells[i].color, qw::toRgb(qw::WHITE)) << i;
  EXPECT_EQ(cells[4].color, qw::toRgb(qw::RED));
  EXPECT_EQ(qwtest::logCount(CHAR_WARNING), 4);

  ASSERT_EQ(display().renderFrame(), 0);
  const sf::Image image = display().captureFrame();
  ASSERT_EQ(image.getSize(), sf::Vector2u(1024, 768));
  // Cell (6, 2) covers pixels x 48..55, y 32..47, drawn over black: only greys
  // up to pure white may appear.
  int white = 0;
  for (unsigned y = 32; y < 48 + 4; y++) {
    for (unsigned x = 46; x < 58; x++) {
      const sf::Color p = qwtest::pixel(image, x, y);
      EXPECT_TRUE(p.r == p.g && p.g == p.b) << x << "," << y;
      white += p == sf::Color::White;
    }
  }
  EXPECT_GT(white, 3);
}

TEST_F(DisplayTest, BackgroundColor) {
  EXPECT_EQ(display().setBackgroundColor(qw::BLUE), 0);
  display().drawCh(Vector(0, 0), 'a', qw::RED);
  EXPECT_EQ(display().getFrameCells().at(0).background, qw::toRgb(qw::BLUE));
  ASSERT_EQ(display().swapBuffers(), 0);
  sf::Image image = display().captureFrame();  // the next frame starts blue
  for (unsigned y = 0; y < 768; y += 7)
    for (unsigned x = 0; x < 1024; x += 7)
      ASSERT_EQ(qwtest::pixel(image, x, y), sf::Color::Blue) << x << "," << y;
  EXPECT_EQ(qwtest::logCount(BACKGROUND_WARNING), 0);

  EXPECT_EQ(display().setBackgroundColor(Color(8)), -1);
  EXPECT_EQ(qwtest::logCount(BACKGROUND_WARNING), 1);
  display().drawCh(Vector(0, 0), 'a', qw::RED);
  EXPECT_EQ(display().getFrameCells().at(0).background, qw::toRgb(qw::WHITE));
  ASSERT_EQ(display().swapBuffers(), 0);
  image = display().captureFrame();
  EXPECT_EQ(qwtest::pixel(image, 0, 0), sf::Color::White);
  EXPECT_EQ(qwtest::pixel(image, 1023, 767), sf::Color::White);
  EXPECT_EQ(display().setBackgroundColor(Color(-1)), -1);
  EXPECT_EQ(qwtest::logCount(BACKGROUND_WARNING), 2);
}

// --- The renderer against the plain way of drawing a cell -------------------

// One step of a test scene: a character drawn, or the background changed.
struct SceneOp {
  bool is_background;
  Vector position;
  char ch;
  Color color;
  // A cell of drawCell(): a code point and colours of its own.
  bool is_rich = false;
  char32_t code = 0;
  qw::Rgb fg = {0, 0, 0}, bg = {0, 0, 0};
};

SceneOp ch(float x, float y, char c, Color color) {
  return SceneOp{false, Vector(x, y), c, color};
}
SceneOp background(Color color) {
  return SceneOp{true, Vector(), ' ', color};
}
SceneOp richCell(float x, float y, char32_t code, qw::Rgb fg, qw::Rgb bg) {
  return SceneOp{false, Vector(x, y), ' ', qw::WHITE, true, code, fg, bg};
}

// Mixed characters (spaces and punctuation included), all eight colours and an
// invalid one, background changes mid-frame, overlapping cells at fractional
// positions (on and off the pixel grid) and cells on every edge of the window.
std::vector<SceneOp> mixedScene() {
  std::vector<SceneOp> ops;
  const std::string line = "Hello, World! (x=7.5) #$%&*+-/:;<=>?@[\\]^_`{|}~ 0123456789";
  for (std::size_t i = 0; i < line.size(); i++)
    ops.push_back(ch(2.0f + static_cast<float>(i), 1, line[i], Color(i % 8)));
  ops.push_back(ch(7.5f, 3, 'W', qw::RED));
  ops.push_back(ch(8.0f, 3, 'M', qw::GREEN));     // overlaps the W
  ops.push_back(ch(8.25f, 3.5f, '@', qw::BLUE));  // overlaps both
  ops.push_back(ch(10, 3, 'g', Color(9)));        // invalid: white
  ops.push_back(background(qw::YELLOW));
  for (int c = 0; c < 8; c++)
    ops.push_back(ch(12.0f + static_cast<float>(c), 3, static_cast<char>('A' + c), Color(c)));
  ops.push_back(ch(20.5f, 3.25f, ' ', qw::RED));  // a space paints only its cell
  ops.push_back(ch(0, 0, 'q', qw::WHITE));
  ops.push_back(ch(127, 0, 'Q', qw::CYAN));
  ops.push_back(ch(0, 47, 'j', qw::MAGENTA));
  ops.push_back(ch(127, 47, 'y', qw::GREEN));
  ops.push_back(ch(127.5f, 20, '|', qw::RED));  // half outside on the right
  ops.push_back(ch(-0.5f, 20, '|', qw::RED));   // half outside on the left
  ops.push_back(background(qw::BLUE));
  for (int c = 0; c < 8; c++)
    ops.push_back(
        ch(30.0f + static_cast<float>(c) * 0.5f, 6, static_cast<char>('0' + c), Color(7 - c)));
  ops.push_back(ch(40, 6, 'Z', Color(-3)));
  ops.push_back(background(qw::BLACK));
  ops.push_back(ch(41, 6, '~', qw::WHITE));
  ops.push_back(ch(41.3f, 6.2f, '#', qw::RED));  // off the pixel grid, over the ~
  ops.push_back(ch(42, 6, 'w', qw::YELLOW));     // on it again, over the #
  return ops;
}

// A few characters: their glyphs fit in the font's first, small page texture.
std::vector<SceneOp> fewGlyphsScene() {
  std::vector<SceneOp> ops;
  const std::string text = "Hi, bug!";
  for (std::size_t i = 0; i < text.size(); i++)
    ops.push_back(ch(3.0f + static_cast<float>(i), 2, text[i], Color(1 + i % 7)));
  return ops;
}

// Every byte value, printable ones first: loading their glyphs makes the
// font's page texture grow.
std::vector<SceneOp> allBytesScene() {
  std::vector<SceneOp> ops;
  for (int i = 0; i < 256; i++) {
    const int c = (i + 32) % 256;
    ops.push_back(ch(static_cast<float>(i % 64) * 2, 10.0f + static_cast<float>(i / 64) * 2,
                     static_cast<char>(c), Color(i % 8)));
  }
  return ops;
}

// Random characters (any byte), random colours (some invalid) and background
// changes, at random positions: whole cells and eighths of a cell (whole
// pixels) and, with `anywhere`, also at any position.
std::vector<SceneOp> randomScene(unsigned seed, int count, bool anywhere) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> color(-2, 9);
  std::uniform_real_distribution<float> x(-1.0f, 129.0f);
  std::uniform_real_distribution<float> y(-1.0f, 49.0f);
  std::vector<SceneOp> ops;
  for (int i = 0; i < count; i++) {
    float px = x(random);
    float py = y(random);
    const int kind = i % (anywhere ? 3 : 2);
    if (kind < 2) {
      const float step = kind == 0 ? 1.0f : 0.125f;
      px = std::floor(px / step) * step;
      py = std::floor(py / step) * step;
    }
    if (i % 97 == 0)
      ops.push_back(background(Color(color(random))));
    ops.push_back(ch(px, py, static_cast<char>(byte(random)), Color(color(random))));
  }
  return ops;
}

// Cells off the pixel grid only (moving objects): every byte first (their
// glyphs load mid-frame, growing the font's page texture), then random bytes,
// colours (some invalid) and background changes at random fractions of a cell,
// at fractions putting cell edges a hair off pixel centres, and small pictures
// of 5 x 2 cells sharing one fraction, overlapping one another.
std::vector<SceneOp> offGridScene(unsigned seed, int count) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> color(-2, 9);
  std::uniform_int_distribution<int> whole_x(-1, 128);
  std::uniform_int_distribution<int> whole_y(-1, 48);
  std::uniform_real_distribution<float> fraction(0.0f, 1.0f);
  std::uniform_int_distribution<int> hair(-4, 4);
  // A position of a cell off the pixel grid (at least one coordinate is not
  // a whole pixel).
  const auto off_grid = [&](int kind) {
    float x = static_cast<float>(whole_x(random));
    float y = static_cast<float>(whole_y(random));
    if (kind == 0) {
      x += fraction(random);
      y += fraction(random);
    } else {
      // Glyph edges (kind 1: half a pixel in) or rectangle edges (kind 2:
      // three tenths of a pixel in) near pixel centres, give or take a few
      // 1/1024ths of a pixel.
      const float in = kind == 1 ? 0.5f : 0.3f;
      x += (in + static_cast<float>(hair(random)) / 1024.0f) / 8;
      y += (in + static_cast<float>(hair(random)) / 1024.0f) / 16;
    }
    if (std::floor(x * 8) == x * 8 && std::floor(y * 16) == y * 16)
      x += 0.3f / 8;
    return Vector(x, y);
  };
  std::vector<SceneOp> ops;
  for (int i = 0; i < 256; i++) {
    const Vector p = off_grid(0);
    ops.push_back(ch(p.getX(), p.getY(), static_cast<char>((i + 32) % 256), Color(i % 8)));
  }
  for (int i = 0; i < count; i++) {
    if (i % 53 == 0)
      ops.push_back(background(Color(color(random))));
    if (i % 200 == 0) {
      const Vector p = off_grid(0);
      for (int row = 0; row < 2; row++)
        for (int col = 0; col < 5; col++)
          ops.push_back(ch(p.getX() + static_cast<float>(col), p.getY() + static_cast<float>(row),
                           "(\\|/)"[col], Color(1 + i % 6)));
    }
    const Vector p = off_grid(i % 3);
    ops.push_back(ch(p.getX(), p.getY(), static_cast<char>(byte(random)), Color(color(random))));
  }
  return ops;
}

// Draws the scene the plain way: per character a cell-sized rectangle in the
// background colour, offset by (-width / 10, height / 5), then its glyph the
// literal way (qwtest::drawCellGlyph) at the cell's pixel position.
void drawPlain(sf::RenderWindow& window, const sf::Font& font, const std::vector<SceneOp>& ops) {
  const DisplayManager& dm = DisplayManager::getInstance();
  const float w = qw::charWidth();
  const float h = qw::charHeight();
  sf::RectangleShape rectangle(sf::Vector2f(0, 0));
  const std::unique_ptr<sf::Text> p_text = qwtest::makeText(font, "", 30);
  sf::Text& text = *p_text;
  sf::Color background = sf::Color::Black;
  for (const SceneOp& op : ops) {
    if (op.is_background) {
      background = dm.mapQuillwingColorToSFMLColor(op.color);
      continue;
    }
    const Vector p = qw::spacesToPixels(op.position);
    rectangle.setSize(sf::Vector2f(w, h));
    rectangle.setFillColor(op.is_rich ? sf::Color(op.bg.r, op.bg.g, op.bg.b) : background);
    qwtest::place(rectangle, p.getX() - w / 10, p.getY() + h / 5);
    window.draw(rectangle, sf::RenderStates::Default);
    const unsigned size = static_cast<unsigned>(2 * (w < h ? w : h));
    if (op.is_rich)
      qwtest::drawCellGlyph(window, text, op.code, size, sf::Color(op.fg.r, op.fg.g, op.fg.b),
                            p.getX(), p.getY());
    else
      qwtest::drawCellGlyph(window, text, op.ch, size, dm.mapQuillwingColorToSFMLColor(op.color),
                            p.getX(), p.getY());
  }
}

void drawQueued(DisplayManager& dm, const std::vector<SceneOp>& ops) {
  for (const SceneOp& op : ops) {
    if (op.is_background)
      dm.setBackgroundColor(op.color);
    else if (op.is_rich)
      dm.drawCell(op.position, op.code, op.fg, op.bg);
    else
      dm.drawCh(op.position, op.ch, op.color);
  }
  dm.setBackgroundColor(qw::BLACK);
}

struct Difference {
  int pixels = 0;
  int max_delta = 0;
  unsigned first_x = 0, first_y = 0;  // the first pixel that differs
};

Difference compare(const sf::Image& a, const sf::Image& b) {
  Difference d;
  for (unsigned y = 0; y < a.getSize().y; y++) {
    for (unsigned x = 0; x < a.getSize().x; x++) {
      const sf::Color pa = qwtest::pixel(a, x, y);
      const sf::Color pb = qwtest::pixel(b, x, y);
      if (pa == pb)
        continue;
      if (d.pixels++ == 0) {
        d.first_x = x;
        d.first_y = y;
      }
      d.max_delta = std::max(
          {d.max_delta, std::abs(pa.r - pb.r), std::abs(pa.g - pb.g), std::abs(pa.b - pb.b)});
    }
  }
  return d;
}

int distinctColors(const sf::Image& image) {
  std::set<std::uint32_t> colors;
  for (unsigned y = 0; y < image.getSize().y; y++)
    for (unsigned x = 0; x < image.getSize().x; x++)
      colors.insert(qwtest::pixel(image, x, y).toInteger());
  return static_cast<int>(colors.size());
}

class DisplayRenderTest : public DisplayTest {
 protected:
  // Renders each scene (one frame each) both ways into the back buffer and
  // expects the read-back pixels of every frame to be the same.
  void expectSameLook(const std::vector<std::vector<SceneOp>>& frames,
                      const std::string& font_path = qwtest::fontPath()) {
    sf::Font font;
    ASSERT_TRUE(qwtest::loadFont(font, font_path));
    for (std::size_t f = 0; f < frames.size(); f++) {
      SCOPED_TRACE("frame " + std::to_string(f));
      window().clear(sf::Color::Black);
      drawPlain(window(), font, frames[f]);
      const sf::Image plain = display().captureFrame();

      window().clear(sf::Color::Black);
      drawQueued(display(), frames[f]);
      ASSERT_EQ(display().renderFrame(), 0);
      EXPECT_TRUE(display().getFrameCells().empty());
      const sf::Image fast = display().captureFrame();

      ASSERT_EQ(plain.getSize(), sf::Vector2u(1024, 768));
      ASSERT_EQ(fast.getSize(), plain.getSize());
      EXPECT_GT(glyphPixels(font, frames[f], sf::Color::Black, plain), 100);
      const Difference d = compare(plain, fast);
      EXPECT_EQ(d.pixels, 0) << "max channel difference " << d.max_delta << ", first at ("
                             << d.first_x << ", " << d.first_y << ")";
    }
  }

  // The pixels the glyphs of the scene change in its plain drawing `plain` on
  // a window cleared to `clear` (the scene really drew glyphs, with or without
  // anti-aliased edges): the scene is drawn again with spaces only.
  int glyphPixels(const sf::Font& font, std::vector<SceneOp> ops, sf::Color clear,
                  const sf::Image& plain) {
    for (SceneOp& op : ops) {
      op.ch = ' ';
      op.code = U' ';
    }
    window().clear(clear);
    drawPlain(window(), font, ops);
    return compare(plain, display().captureFrame()).pixels;
  }
};

TEST_F(DisplayRenderTest, MixedSceneLooksLikePlainDrawing) {
  expectSameLook({mixedScene()});
}

// Glyphs cached while the font's page texture is small stay right after it
// grows; glyphs new in a frame are loaded before that frame is built.
TEST_F(DisplayRenderTest, GlyphsCachedAcrossTextureGrowthLookTheSame) {
  // The page sizes of a font loading the same glyphs in the same order.
  sf::Font probe;
  ASSERT_TRUE(qwtest::loadFont(probe, qwtest::fontPath()));
  const unsigned size = 16;
  for (const SceneOp& op : fewGlyphsScene())
    static_cast<void>(probe.getGlyph(sf::String(op.ch)[0], size, true));
  const sf::Vector2u small_page = probe.getTexture(size).getSize();
  for (const SceneOp& op : allBytesScene())
    static_cast<void>(probe.getGlyph(sf::String(op.ch)[0], size, true));
  // Some fonts hold all 256 glyphs in the first page: then it never grows.
  if (probe.getTexture(size).getSize() == small_page)
    std::printf("the font's page holds every glyph at %u x %u: it does not grow\n", small_page.x,
                small_page.y);

  expectSameLook({fewGlyphsScene(), allBytesScene(), fewGlyphsScene()});
}

TEST_F(DisplayRenderTest, RandomScenesLookLikePlainDrawing) {
  expectSameLook({randomScene(1, 3000, false), randomScene(2, 3000, false),
                  randomScene(3, 3000, true), randomScene(6, 3000, true)});
}

// Cells of any colour and any character: code points of several scripts and
// symbol blocks (box drawing, blocks, card suits), one the font may not hold,
// in random colours of their own, on whole cells, whole pixels and anywhere,
// over a full screen of them and among palette cells.
std::vector<SceneOp> richScene(unsigned seed, int count) {
  const char32_t codes[] = {U'A',      U'z',      U'@',          U'\u00e9', U'\u00df', U'\u00f1',
                            U'\u00bf', U'\u2500', U'\u2502',     U'\u253c', U'\u2554', U'\u2588',
                            U'\u2591', U'\u2593', U'\u2665',     U'\u2660', U'\u263a', U'\u03c0',
                            U'\u0416', U'\u20ac', U'\U0001F600', U' '};
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> code(0, static_cast<int>(std::size(codes)) - 1);
  std::uniform_int_distribution<int> channel(0, 255);
  std::uniform_real_distribution<float> x(-1.0f, 129.0f);
  std::uniform_real_distribution<float> y(-1.0f, 49.0f);
  const auto rgb = [&]() {
    return qw::Rgb{static_cast<std::uint8_t>(channel(random)),
                   static_cast<std::uint8_t>(channel(random)),
                   static_cast<std::uint8_t>(channel(random))};
  };
  std::vector<SceneOp> ops;
  for (int row = 0; row < 48; row++)
    for (int column = 0; column < 128; column++)
      ops.push_back(richCell(static_cast<float>(column), static_cast<float>(row),
                             codes[code(random)], rgb(), rgb()));
  for (int i = 0; i < count; i++) {
    float px = x(random);
    float py = y(random);
    if (i % 3 < 2) {
      const float step = i % 3 == 0 ? 1.0f : 0.125f;
      px = std::floor(px / step) * step;
      py = std::floor(py / step) * step;
    }
    if (i % 5 == 0)
      ops.push_back(ch(px, py, static_cast<char>(33 + i % 90), Color(i % 8)));
    else
      ops.push_back(richCell(px, py, codes[code(random)], rgb(), rgb()));
  }
  return ops;
}

TEST_F(DisplayRenderTest, RichCellsLookLikePlainDrawing) {
  expectSameLook({richScene(41, 2000), richScene(42, 2000)});
}

// With code page 437, drawCh() of bytes 1 to 31 and 128 to 255 draws the
// IBM PC's glyphs: pixel for pixel their code points drawn the plain way.
TEST_F(DisplayRenderTest, CodePage437BytesLookLikeTheirCodePoints) {
  ASSERT_EQ(display().getCodePage(), qw::CodePage::Default);
  ASSERT_EQ(display().setCodePage(qw::CodePage::Cp437), 0);
  std::vector<SceneOp> bytes, codes;
  for (int b = 1; b < 256; b++) {
    const float x = static_cast<float>(b % 64) * 2;
    const float y = 4.0f + static_cast<float>(b / 64) * 3;
    const Color color = Color(1 + b % 7);
    bytes.push_back(ch(x, y, static_cast<char>(b), color));
    codes.push_back(richCell(x, y, qw::cp437CodePoint(static_cast<unsigned char>(b)),
                             qw::toRgb(color), qw::toRgb(qw::BLACK)));
  }
  EXPECT_EQ(qw::cp437CodePoint(1), U'\u263a');
  EXPECT_EQ(qw::cp437CodePoint(179), U'\u2502');
  EXPECT_EQ(qw::cp437CodePoint(219), U'\u2588');
  EXPECT_EQ(qw::cp437CodePoint(65), U'A');
  sf::Font font;
  ASSERT_TRUE(qwtest::loadFont(font, qwtest::fontPath()));
  window().clear(sf::Color::Black);
  drawPlain(window(), font, codes);
  const sf::Image plain = display().captureFrame();
  window().clear(sf::Color::Black);
  drawQueued(display(), bytes);
  ASSERT_EQ(display().getFrameCells().at(178).ch, U'\u2502');
  ASSERT_EQ(display().renderFrame(), 0);
  const sf::Image fast = display().captureFrame();
  EXPECT_GT(glyphPixels(font, codes, sf::Color::Black, plain), 100);
  const Difference d = compare(plain, fast);
  EXPECT_EQ(d.pixels, 0) << "max channel difference " << d.max_delta << ", first at (" << d.first_x
                         << ", " << d.first_y << ")";
  // Back to the default: byte 179 is drawn as the byte's own character.
  ASSERT_EQ(display().setCodePage(qw::CodePage::Default), 0);
  display().drawCh(Vector(1, 1), static_cast<char>(179), qw::WHITE);
  EXPECT_NE(display().getFrameCells().back().ch, U'\u2502');
}

// The code page's table against the IBM PC's glyphs: bytes 1 to 31 and 128 to
// 255 are theirs, the others their own code points.
TEST(CodePage, Cp437MapsTheIbmPcGlyphs) {
  const struct {
    unsigned char byte;
    char32_t code;
  } cases[] = {
      {0, 0},           {1, U'\u263a'},   {2, U'\u263b'},   {3, U'\u2665'},   {4, U'\u2666'},
      {5, U'\u2663'},   {6, U'\u2660'},   {7, U'\u2022'},   {8, U'\u25d8'},   {9, U'\u25cb'},
      {10, U'\u25d9'},  {13, U'\u266a'},  {15, U'\u263c'},  {16, U'\u25ba'},  {19, U'\u203c'},
      {20, U'\u00b6'},  {21, U'\u00a7'},  {24, U'\u2191'},  {27, U'\u2190'},  {31, U'\u25bc'},
      {32, U' '},       {65, U'A'},       {126, U'~'},      {127, 127},       {128, U'\u00c7'},
      {155, U'\u00a2'}, {158, U'\u20a7'}, {159, U'\u0192'}, {169, U'\u2310'}, {176, U'\u2591'},
      {178, U'\u2593'}, {179, U'\u2502'}, {191, U'\u2510'}, {196, U'\u2500'}, {197, U'\u253c'},
      {201, U'\u2554'}, {205, U'\u2550'}, {206, U'\u256c'}, {219, U'\u2588'}, {220, U'\u2584'},
      {223, U'\u2580'}, {224, U'\u03b1'}, {225, U'\u00df'}, {227, U'\u03c0'}, {236, U'\u221e'},
      {248, U'\u00b0'}, {251, U'\u221a'}, {252, U'\u207f'}, {254, U'\u25a0'}, {255, U'\u00a0'},
  };
  for (const auto& c : cases)
    EXPECT_EQ(qw::cp437CodePoint(c.byte), c.code) << static_cast<int>(c.byte);
}

// drawCell() off the window returns 0 as drawCh() does, and the renderer
// drops the cell.
TEST_F(DisplayTest, CellsOffTheWindowAreDropped) {
  const qw::Rgb fg = {1, 2, 3}, bg = {4, 5, 6};
  const qw::RenderCounters before = qw::DisplayInternals::renderer(display()).getCounters();
  EXPECT_EQ(display().drawCell(Vector(-40, 3), U'\u2554', fg, bg), 0);
  EXPECT_EQ(display().drawCell(Vector(5, 1e9f), U'A', fg, bg), 0);
  EXPECT_EQ(display().drawCh(Vector(300, 3), 'A', qw::RED), 0);
  EXPECT_EQ(display().getFrameCells().size(), 3u);
  ASSERT_EQ(display().renderFrame(), 0);
  EXPECT_EQ(
      qw::DisplayInternals::renderer(display()).getCounters().cells_dropped - before.cells_dropped,
      3u);
}

// drawString() with UTF-8 text places one cell per code point, justified by
// the count of code points, in the string's two colours; a malformed byte is
// U+FFFD. A code point the font lacks is said once a run.
TEST_F(DisplayTest, Utf8StringsDrawOneCellPerCodePoint) {
  const qw::Rgb fg = {10, 200, 30}, bg = {250, 5, 99};
  struct Case {
    const char* text;
    qw::Justification just;
    std::u32string codes;
    float first_x;
  };
  const Case cases[] = {
      {"h\u00e9\u2500\U0001F600", qw::JUSTIFY_LEFT, U"h\u00e9\u2500\U0001F600", 10.0f},
      {"h\u00e9\u2500\U0001F600", qw::JUSTIFY_CENTER, U"h\u00e9\u2500\U0001F600", 8.0f},
      {"\u2554\u2550\u2557", qw::JUSTIFY_RIGHT, U"\u2554\u2550\u2557", 7.0f},
      {"a\xff\xc3", qw::JUSTIFY_LEFT, U"a\ufffd\ufffd", 10.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(display().drawString(Vector(10, 2), c.text, c.just, fg, bg), 0);
    const std::vector<Cell>& cells = display().getFrameCells();
    ASSERT_EQ(cells.size(), c.codes.size());
    for (std::size_t i = 0; i < cells.size(); i++) {
      EXPECT_FLOAT_EQ(cells[i].position.getX(), c.first_x + static_cast<float>(i));
      EXPECT_EQ(cells[i].ch, c.codes[i]);
      EXPECT_EQ(cells[i].color, fg);
      EXPECT_EQ(cells[i].background, bg);
    }
    ASSERT_EQ(display().swapBuffers(), 0);
  }
}

// A code point the font lacks is drawn (as the font's replacement glyph) and
// said once in the log, with the first one met; code points it holds, beyond
// ASCII too, and whitespace are not.
TEST_F(DisplayTest, AGlyphTheFontLacksIsSaidOnce) {
  const qw::Rgb fg = {10, 200, 30}, bg = {250, 5, 99};
  for (const char32_t held : {U'\u00e9', U'\u2500', U'\u2665', U'\ufffd', U' ', U'\t', U'~'})
    EXPECT_EQ(display().drawCell(Vector(0, 0), held, fg, bg), 0);
  const std::string first =
      "qw::DisplayManager::drawCell() - The font has no glyph for U+1F600. Drawing its "
      "replacement glyph; other glyphs it lacks are not logged.";
  EXPECT_EQ(qwtest::logCount(first), 0);
  EXPECT_EQ(display().drawCell(Vector(1, 1), U'\U0001F600', fg, bg), 0);
  EXPECT_EQ(display().drawCell(Vector(2, 1), U'\U0010FFFD', fg, bg), 0);
  EXPECT_EQ(display().drawString(Vector(3, 1), "\xf0\x9f\x98\x80", qw::JUSTIFY_LEFT, fg, bg), 0);
  EXPECT_EQ(qwtest::logCount(first), 1);
  EXPECT_EQ(qwtest::logLevelOf(first), "WARNING");
  const std::vector<std::string> messages = qwtest::logMessages();
  EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                          [](const std::string& m) {
                            return m.find("The font has no glyph") != std::string::npos;
                          }),
            1);
  EXPECT_EQ(display().frameAsText(1, 1, 3, 1), "\U0001F600\U0010FFFD\U0001F600");
}

// A full screen of cells, as a game's background sprite draws it first every
// frame; `changed` (if in range) gets another character.
std::vector<SceneOp> backgroundScreen(int changed = -1) {
  std::vector<SceneOp> ops;
  for (int y = 0; y < 48; y++) {
    for (int x = 0; x < 128; x++) {
      const int i = y * 128 + x;
      const char c = i % 11 == 0 ? ' ' : static_cast<char>(33 + (5 * x + 3 * y) % 94);
      ops.push_back(ch(static_cast<float>(x), static_cast<float>(y), i == changed ? '$' : c,
                       Color(1 + (x + 2 * y) % 7)));
    }
  }
  return ops;
}

std::vector<SceneOp> joined(std::vector<SceneOp> first, const std::vector<SceneOp>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Every cell off the pixel grid, the first frame loading all glyphs; then
// off-grid cells mixed with cells on it.
TEST_F(DisplayRenderTest, OffGridCellsLookLikePlainDrawing) {
  expectSameLook({offGridScene(11, 3000), offGridScene(12, 3000),
                  joined(randomScene(13, 2000, false), offGridScene(14, 1000))});
}

// Frames painted one after another by swapBuffers() and renderFrame(), each
// on a back buffer cleared to its colour, look like plain drawing, whatever
// start they share with the frame before.
TEST_F(DisplayRenderTest, FramesSharingTheirStartLookLikePlainDrawing) {
  const std::vector<SceneOp> screen = backgroundScreen();
  const std::vector<SceneOp> one_cell_changed = backgroundScreen(3000);
  const std::vector<SceneOp> objects = mixedScene();
  const std::vector<SceneOp> other_objects = randomScene(4, 300, true);
  std::vector<SceneOp> yellow_screen = joined({background(qw::YELLOW)}, screen);
  struct Frame {
    const char* what;
    Color clear;
    std::vector<SceneOp> ops;
  };
  const Frame frames[] = {
      {"first frame", qw::BLACK, joined(screen, objects)},
      {"same start, other objects", qw::BLACK, joined(screen, other_objects)},
      {"same start", qw::BLACK, joined(screen, objects)},
      {"start only", qw::BLACK, screen},
      {"one cell changed in the start", qw::BLACK, joined(one_cell_changed, objects)},
      {"changed start, other objects", qw::BLACK, joined(one_cell_changed, other_objects)},
      {"clear colour changed", qw::BLUE, joined(one_cell_changed, other_objects)},
      {"blue, other objects", qw::BLUE, joined(one_cell_changed, objects)},
      {"blue: same start", qw::BLUE, joined(one_cell_changed, other_objects)},
      {"start of the first frame again, black", qw::BLACK, joined(screen, objects)},
      {"black again, other objects", qw::BLACK, joined(screen, other_objects)},
      {"cell backgrounds changed", qw::BLACK, joined(yellow_screen, objects)},
      {"cell backgrounds changed, no objects", qw::BLACK, yellow_screen},
      {"cell backgrounds changed: same start", qw::BLACK, joined(yellow_screen, objects)},
      {"few cells", qw::BLACK, objects},
      {"few cells again", qw::BLACK, objects},
  };
  sf::Font font;
  ASSERT_TRUE(qwtest::loadFont(font, qwtest::fontPath()));
  for (const Frame& frame : frames) {
    SCOPED_TRACE(frame.what);
    const sf::Color clear = display().mapQuillwingColorToSFMLColor(frame.clear);
    window().clear(clear);
    drawPlain(window(), font, frame.ops);
    const sf::Image plain = display().captureFrame();

    ASSERT_EQ(display().setBackgroundColor(frame.clear), 0);
    ASSERT_EQ(display().swapBuffers(), 0);  // nothing queued: shows and clears
    ASSERT_EQ(display().setBackgroundColor(qw::BLACK), 0);
    drawQueued(display(), frame.ops);
    ASSERT_EQ(display().renderFrame(), 0);
    const sf::Image fast = display().captureFrame();

    ASSERT_EQ(fast.getSize(), plain.getSize());
    EXPECT_GT(glyphPixels(font, frame.ops, clear, plain), 100);
    const Difference d = compare(plain, fast);
    EXPECT_EQ(d.pixels, 0) << "max channel difference " << d.max_delta << ", first at ("
                           << d.first_x << ", " << d.first_y << ")";
  }
}

// Frames shown one after another: after a frame whose tiles painted the whole
// window the clear is left out, and the next frame paints every pixel again
// or has the clear done first. Each frame is read back before it is shown
// and compared with the plain drawing of it on a cleared window.
TEST_F(DisplayRenderTest, FramesShownInTurnLookLikePlainDrawing) {
  const std::vector<SceneOp> screen = backgroundScreen();
  const std::vector<SceneOp> other_screen = backgroundScreen(100);
  const std::vector<SceneOp> upper_half(screen.begin(), screen.begin() + 24 * 128);
  struct Frame {
    const char* what;
    Color clear;
    std::vector<SceneOp> ops;
  };
  const Frame frames[] = {
      {"full screen", qw::BLACK, screen},
      {"another full screen", qw::BLACK, joined(other_screen, mixedScene())},
      {"few cells", qw::BLACK, fewGlyphsScene()},
      {"full screen again", qw::BLACK, screen},
      {"off the pixel grid first", qw::BLACK, joined(offGridScene(21, 200), screen)},
      {"full screen on blue", qw::BLUE, other_screen},
      {"upper half on green", qw::GREEN, upper_half},
      {"full screen on black", qw::BLACK, screen},
      {"nothing", qw::BLACK, {}},
      {"full screen after nothing", qw::MAGENTA, other_screen},
  };
  sf::Font font;
  ASSERT_TRUE(qwtest::loadFont(font, qwtest::fontPath()));
  std::vector<sf::Image> plain;
  for (const Frame& frame : frames) {
    window().clear(display().mapQuillwingColorToSFMLColor(frame.clear));
    drawPlain(window(), font, frame.ops);
    plain.push_back(display().captureFrame());
  }
  // Each clear colour is set for the swap before its frame only: the cells'
  // rectangles stay black, as in the plain drawing.
  ASSERT_EQ(display().setBackgroundColor(frames[0].clear), 0);
  ASSERT_EQ(display().swapBuffers(), 0);
  ASSERT_EQ(display().setBackgroundColor(qw::BLACK), 0);
  for (std::size_t f = 0; f < std::size(frames); f++) {
    SCOPED_TRACE(frames[f].what);
    drawQueued(display(), frames[f].ops);
    ASSERT_EQ(display().renderFrame(), 0);
    const sf::Image fast = display().captureFrame();
    const Difference d = compare(plain[f], fast);
    EXPECT_EQ(d.pixels, 0) << "max channel difference " << d.max_delta << ", first at ("
                           << d.first_x << ", " << d.first_y << ")";
    const Color next = f + 1 < std::size(frames) ? frames[f + 1].clear : qw::BLACK;
    ASSERT_EQ(display().setBackgroundColor(next), 0);
    ASSERT_EQ(display().swapBuffers(), 0);
    ASSERT_EQ(display().setBackgroundColor(qw::BLACK), 0);
  }
  // After a full screen, the shown frame's pixels are not left behind.
  const sf::Image cleared = display().captureFrame();
  EXPECT_EQ(distinctColors(cleared), 1);
  EXPECT_EQ(qwtest::pixel(cleared, 512, 384), sf::Color::Black);
}

// A game's screen on a back buffer cleared to `clear`: a grid of spaces with
// a border of lines and a few words (most spaces paint the clear colour over
// the clear colour, so they need not be painted), then spaces drawn over what
// reaches them: right of and below glyphs (their ink must be painted over),
// over a block of another background (half of it back to the clear colour),
// and off the pixel grid over words.
std::vector<SceneOp> blankScreen(Color clear) {
  std::vector<SceneOp> ops = {background(clear)};
  const std::string words = "Pin the insects: WMW @#% mw";
  for (int y = 0; y < 48; y++) {
    for (int x = 0; x < 128; x++) {
      char c = ' ';
      if (y == 0 || y == 47)
        c = x % 40 == 0 ? '+' : '=';
      else if (x == 0 || x == 127 || x == 90)
        c = '|';
      else if (y % 9 == 4 && x >= 10 && x < 10 + static_cast<int>(words.size()))
        c = words[static_cast<std::size_t>(x - 10)];
      ops.push_back(ch(static_cast<float>(x), static_cast<float>(y), c, Color(1 + (x + y) % 7)));
    }
  }
  for (int y = 4; y < 48; y += 9)
    for (int x = 10; x < 10 + static_cast<int>(words.size()); x += 2) {
      ops.push_back(ch(static_cast<float>(x + 1), static_cast<float>(y), ' ', qw::WHITE));
      ops.push_back(ch(static_cast<float>(x), static_cast<float>(y + 1), ' ', qw::WHITE));
    }
  ops.push_back(background(qw::YELLOW));
  for (int y = 20; y < 24; y++)
    for (int x = 100; x < 110; x++)
      ops.push_back(ch(static_cast<float>(x), static_cast<float>(y), ' ', qw::WHITE));
  ops.push_back(background(clear));
  for (int y = 21; y < 23; y++)
    for (int x = 100; x < 105; x++)
      ops.push_back(ch(static_cast<float>(x), static_cast<float>(y), ' ', qw::WHITE));
  for (int i = 0; i < 6; i++)
    ops.push_back(ch(10.4f + 2.3f * static_cast<float>(i), 13.3f, ' ', qw::WHITE));
  return ops;
}

// Frames shown by swapBuffers(), each painted on a back buffer cleared to its
// colour with spaces on that colour among its cells, look like plain drawing.
TEST_F(DisplayRenderTest, SpacesOnTheClearColourLookLikePlainDrawing) {
  struct Frame {
    const char* what;
    Color clear;
    std::vector<SceneOp> ops;
  };
  const Frame frames[] = {
      {"on black", qw::BLACK, blankScreen(qw::BLACK)},
      {"on black again", qw::BLACK, blankScreen(qw::BLACK)},
      {"on blue", qw::BLUE, blankScreen(qw::BLUE)},
      {"black spaces on blue", qw::BLUE, blankScreen(qw::BLACK)},
      {"full screen, then spaces on black", qw::BLACK,
       joined(backgroundScreen(), blankScreen(qw::BLACK))},
      {"off the pixel grid, then spaces", qw::BLACK,
       joined(offGridScene(31, 400), blankScreen(qw::BLACK))},
  };
  sf::Font font;
  ASSERT_TRUE(qwtest::loadFont(font, qwtest::fontPath()));
  for (const Frame& frame : frames) {
    SCOPED_TRACE(frame.what);
    window().clear(display().mapQuillwingColorToSFMLColor(frame.clear));
    drawPlain(window(), font, frame.ops);
    const sf::Image plain = display().captureFrame();

    ASSERT_EQ(display().setBackgroundColor(frame.clear), 0);
    ASSERT_EQ(display().swapBuffers(), 0);  // nothing queued: shows and clears
    drawQueued(display(), frame.ops);
    ASSERT_EQ(display().renderFrame(), 0);
    const sf::Image fast = display().captureFrame();

    EXPECT_GT(
        glyphPixels(font, frame.ops, display().mapQuillwingColorToSFMLColor(frame.clear), plain),
        100);
    const Difference d = compare(plain, fast);
    EXPECT_EQ(d.pixels, 0) << "max channel difference " << d.max_delta << ", first at ("
                           << d.first_x << ", " << d.first_y << ")";
  }
}

// Fonts a game may ship instead, where installed: bitmap fonts, drawn
// without anti-aliased edges by SFML 3, and fonts whose glyphs loaded after
// the page texture grew (SFML 2.5) sample it in some tiles of the atlas
// otherwise than in the window.
struct OtherFont {
  const char* name;
  const char* package;
  const char* path;
};

void PrintTo(const OtherFont& font, std::ostream* p_out) {
  *p_out << font.name;
}

class DisplayOtherFontTest : public DisplayRenderTest,
                             public ::testing::WithParamInterface<OtherFont> {
 protected:
  void SetUp() override {
    const OtherFont& font = GetParam();
    if (!std::filesystem::exists(font.path))
      GTEST_SKIP() << font.path << " is not installed (Debian package " << font.package << ")";
    // The display loads the font from the working directory.
    std::filesystem::remove("qw-font.ttf");
    std::filesystem::create_symlink(font.path, "qw-font.ttf");
    DisplayRenderTest::SetUp();
  }
  void TearDown() override {
    if (!IsSkipped())
      DisplayRenderTest::TearDown();
  }
};

TEST_P(DisplayOtherFontTest, ScenesLookLikePlainDrawing) {
  expectSameLook({fewGlyphsScene(), allBytesScene(), fewGlyphsScene(), mixedScene(),
                  backgroundScreen(), randomScene(3, 3000, true)},
                 GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, DisplayOtherFontTest,
    ::testing::Values(OtherFont{"GlassTty", "fonts-glasstty",
                                "/usr/share/fonts/truetype/glasstty/Glass_TTY_VT220.ttf"},
                      OtherFont{"MisakiGothic", "fonts-misaki",
                                "/usr/share/fonts/truetype/misaki/misaki_gothic.ttf"},
                      OtherFont{"ProggyTiny", "fonts-proggy",
                                "/usr/share/fonts/truetype/proggy/ProggyTiny.ttf"}),
    [](const ::testing::TestParamInfo<OtherFont>& font) { return std::string(font.param.name); });

// Every printable character of the shipped font stays whole next to its
// neighbours: drawn alone, then again with its eight neighbouring cells drawn
// after it as spaces, no lit pixel of the glyph (white at half intensity or
// more) may be painted over, as a bold glyph wider than its cell loses its
// right side to the next cell's rectangle (SFML 3's bold text, a pixel wider
// than SFML 2.5's, did with 29 of these glyphs). The faint edge pixels of the
// anti-aliasing that change too are counted and printed.
TEST_F(DisplayTest, PrintableGlyphsStayWholeBesideTheirNeighbours) {
  const int first = 33, last = 126;
  const auto place = [](int c) {
    const int i = c - 33;
    return sf::Vector2i(2 + 4 * (i % 30), 2 + 4 * (i / 30));
  };
  const auto draw = [&](bool neighbours) {
    window().clear(sf::Color::Black);
    for (int c = first; c <= last; c++) {
      const sf::Vector2i cell = place(c);
      display().drawCh(Vector(static_cast<float>(cell.x), static_cast<float>(cell.y)),
                       static_cast<char>(c), qw::WHITE);
      for (int dy = -1; neighbours && dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
          if (dx != 0 || dy != 0)
            display().drawCh(
                Vector(static_cast<float>(cell.x + dx), static_cast<float>(cell.y + dy)), ' ',
                qw::WHITE);
    }
    EXPECT_EQ(display().renderFrame(), 0);
    return display().captureFrame();
  };
  const sf::Image alone = draw(false);
  const sf::Image beside = draw(true);
  const auto is_lit = [](sf::Color p) { return p.r >= 128; };
  int lit = 0, lost = 0, inked = 0, changed = 0;
  std::string losing;
  for (int c = first; c <= last; c++) {
    const sf::Vector2i cell = place(c);
    int glyph_lit = 0, glyph_lost = 0;
    for (int y = 16 * cell.y - 16; y < 16 * cell.y + 36; y++) {
      for (int x = 8 * cell.x - 12; x < 8 * cell.x + 20; x++) {
        const sf::Color a = qwtest::pixel(alone, x, y);
        const sf::Color b = qwtest::pixel(beside, x, y);
        inked += a != sf::Color::Black;
        changed += a != b;
        if (!is_lit(a))
          continue;
        glyph_lit++;
        glyph_lost += !is_lit(b);
      }
    }
    EXPECT_GT(glyph_lit, 0) << "'" << static_cast<char>(c) << "' has no ink";
    lit += glyph_lit;
    lost += glyph_lost;
    if (glyph_lost > 0)
      losing += static_cast<char>(c);
  }
  std::printf(
      "glyph loss: %zu of %d glyphs, %d of %d lit pixels; faint edges included: %d of %d "
      "(%.2f %%)\n",
      losing.size(), last - first + 1, lost, lit, changed, inked,
      100.0 * changed / std::max(inked, 1));
  EXPECT_EQ(lost, 0) << "glyphs losing lit pixels: " << losing;
}

// A picture of 400 x 250 cells (100,000) of which only its corner of 60 x 30
// cells lies in the window, as a huge sprite hanging off the top left: the
// visible part looks as drawn the plain way, and the cells off the window,
// left out before batching, change nothing.
TEST_F(DisplayRenderTest, HalfVisibleHugePictureShowsItsVisiblePart) {
  std::vector<SceneOp> all, near_window;
  for (int y = -220; y < 30; y++) {
    for (int x = -340; x < 60; x++) {
      const SceneOp op =
          ch(static_cast<float>(x), static_cast<float>(y),
             static_cast<char>(33 + (x * 7 + y * 3 + 700) % 94), Color(1 + (x - y + 700) % 7));
      all.push_back(op);
      if (x >= -2 && y >= -2)
        near_window.push_back(op);
    }
  }
  ASSERT_EQ(all.size(), 100000u);
  sf::Font font;
  ASSERT_TRUE(qwtest::loadFont(font, qwtest::fontPath()));
  window().clear(sf::Color::Black);
  drawPlain(window(), font, near_window);
  const sf::Image plain = display().captureFrame();
  window().clear(sf::Color::Black);
  drawQueued(display(), all);
  ASSERT_EQ(display().renderFrame(), 0);
  const sf::Image fast = display().captureFrame();
  EXPECT_GT(glyphPixels(font, near_window, sf::Color::Black, plain), 100);
  // The corner is painted, the rest of the window is not.
  int lit = 0;
  for (int y = 0; y < 30 * 16; y++)
    for (int x = 0; x < 60 * 8; x++)
      lit += qwtest::pixel(fast, x, y) != sf::Color::Black;
  EXPECT_GT(lit, 30 * 60 * 10);
  for (int x = 60 * 8 + 8; x < 1024; x += 16)
    ASSERT_EQ(qwtest::pixel(fast, x, 700), sf::Color::Black) << x;
  const Difference d = compare(plain, fast);
  EXPECT_EQ(d.pixels, 0) << "max channel difference " << d.max_delta << ", first at (" << d.first_x
                         << ", " << d.first_y << ")";
}

// Frames hanging off each edge and corner of the window, just outside it
// (their last cell's rectangle reaching one or two pixels in) and larger than
// it, at whole and fractional positions: Frame::draw leaves out the cells that
// cannot show, and the window shows what the same cells drawn one by one show.
TEST_F(DisplayRenderTest, FramesOffTheWindowLookAsTheirCellsDrawnOneByOne) {
  struct Case {
    const char* what;
    int width, height;
    float x, y;
  };
  const Case cases[] = {
      {"left edge", 40, 20, 1.5f, 24},
      {"right edge", 40, 20, 126.6f, 20},
      {"top edge", 40, 20, 64, 0.7f},
      {"bottom edge", 40, 20, 64, 47.25f},
      {"top left corner", 40, 20, -5.5f, -3.3f},
      {"bottom right corner", 40, 20, 133.2f, 51.6f},
      // The last column at x = -0.6, the last row at y = -0.9.
      {"just left of the window", 40, 20, -19.6f, 10},
      {"just above the window", 40, 20, 30, -9.9f},
      {"wider and taller than the window", 300, 200, 64.5f, 24.25f},
      {"right of the window, its first column at x = 127.5", 300, 20, 277.5f, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string str;
    for (int i = 0; i < c.width * c.height; i++)
      str += i % 11 == 0 ? ' ' : static_cast<char>(33 + (i * 7) % 94);
    const Color color = Color(1 + static_cast<int>(str.size()) % 7);
    window().clear(sf::Color::Black);
    for (int y = 0; y < c.height; y++)
      for (int x = 0; x < c.width; x++)
        display().drawCh(Vector(c.x + static_cast<float>(x - c.width / 2),
                                c.y + static_cast<float>(y - c.height / 2)),
                         str[static_cast<std::size_t>(y * c.width + x)], color);
    ASSERT_EQ(display().renderFrame(), 0);
    const sf::Image one_by_one = display().captureFrame();

    window().clear(sf::Color::Black);
    ASSERT_EQ(qw::Frame(c.width, c.height, str).draw(Vector(c.x, c.y), color), 0);
    EXPECT_LT(display().getFrameCells().size(), str.size());
    ASSERT_EQ(display().renderFrame(), 0);
    const sf::Image framed = display().captureFrame();
    EXPECT_GT(distinctColors(one_by_one), 1);
    const Difference d = compare(one_by_one, framed);
    EXPECT_EQ(d.pixels, 0) << "max channel difference " << d.max_delta << ", first at ("
                           << d.first_x << ", " << d.first_y << ")";
  }
}

// What a caller draws into getWindow() between frames stays under the next
// frame's cells as if each cell were drawn over it: spaces are not left out
// as if the back buffer held the clear colour only.
TEST_F(DisplayRenderTest, CallersOwnDrawingLooksAsDrawnCellByCell) {
  struct Case {
    const char* what;
    Color clear;             // set for the swap before the caller draws
    sf::Color caller_clear;  // the caller clears the window to this
    bool green_block;        // then draws a green rectangle
    std::vector<SceneOp> ops;
    unsigned x, y;
    sf::Color expected;
  };
  std::vector<SceneOp> spaces_on_black;
  for (int x = 20; x < 32; x++)
    spaces_on_black.push_back(ch(static_cast<float>(x), 11, ' ', qw::WHITE));
  const Case cases[] = {
      {"a space on blue after the caller cleared black",
       qw::BLUE,
       sf::Color::Black,
       false,
       {background(qw::BLUE), ch(10, 5, ' ', qw::WHITE)},
       83,
       90,
       sf::Color::Blue},
      {"spaces on black over the caller's green", qw::BLACK, sf::Color::Black, true,
       spaces_on_black, 200, 187, sf::Color::Black},
  };
  sf::Font font;
  ASSERT_TRUE(qwtest::loadFont(font, qwtest::fontPath()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sf::RectangleShape block(sf::Vector2f(100, 60));
    qwtest::place(block, 150, 150);
    block.setFillColor(sf::Color::Green);
    window().clear(c.caller_clear);
    if (c.green_block)
      window().draw(block);
    drawPlain(window(), font, c.ops);
    const sf::Image plain = display().captureFrame();
    ASSERT_EQ(qwtest::pixel(plain, c.x, c.y), c.expected);

    ASSERT_EQ(display().setBackgroundColor(c.clear), 0);
    ASSERT_EQ(display().swapBuffers(), 0);
    ASSERT_EQ(display().setBackgroundColor(qw::BLACK), 0);
    window().clear(c.caller_clear);
    if (c.green_block)
      window().draw(block);
    drawQueued(display(), c.ops);
    ASSERT_EQ(display().renderFrame(), 0);
    const sf::Image fast = display().captureFrame();
    EXPECT_EQ(qwtest::pixel(fast, c.x, c.y), c.expected);
    const Difference d = compare(plain, fast);
    EXPECT_EQ(d.pixels, 0) << "max channel difference " << d.max_delta << ", first at ("
                           << d.first_x << ", " << d.first_y << ")";
  }
}

TEST_F(DisplayRenderTest, SwapBuffersShowsFrameAndClears) {
  drawQueued(display(), mixedScene());
  ASSERT_EQ(display().setBackgroundColor(qw::GREEN), 0);
  ASSERT_EQ(display().swapBuffers(), 0);
  EXPECT_TRUE(display().getFrameCells().empty());
  const sf::Image cleared = display().captureFrame();
  EXPECT_EQ(distinctColors(cleared), 1);
  EXPECT_EQ(qwtest::pixel(cleared, 512, 384), sf::Color::Green);
}

}  // namespace
