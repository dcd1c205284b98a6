// Tests of the window at other sizes, each on an X server of its own: the
// size it opens at on screens of 1280 x 1024 to 5120 x 2880 (or the scale a
// game asks for), and its picture against the literal drawing scaled to its
// cells (a rectangle w x 2w at (x w - w / 10, y 2w + 2w / 5) from the grid's
// corner, the bold glyph of size 2w at (x w, y 2w)), after it opens and
// after resizes and in full screen, margins in the background colour; 100
// resizes (some to the same size) keep the resident memory flat and lose no
// frame; the world and the music go on across a full-screen toggle. Under a
// window manager (openbox) full screen is the manager's, and on two monitors
// it covers the one the window is on.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SFML/Graphics.hpp>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <qw/DisplayManager.h>
#include <qw/EventKeyboard.h>
#include <qw/InputManager.h>
#include <qw/LogManager.h>
#include <qw/Music.h>
#include <qw/Object.h>
#include <qw/WorldManager.h>

#include "AudioCapture.h"
#include "DisplayInternals.h"
#include "SfmlTestSupport.h"
#include "TestSupport.h"
#include "WindowLayout.h"
#include "render/RenderCounters.h"
#include "render/Renderer.h"

// Last: Xlib's macros (None, Bool, Status...) clash with C++ names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "XMonitors.h"

namespace {

using qwtest::Monitor;
using qwtest::setMonitors;

using qw::Color;
using qw::Vector;

struct Op {
  Vector position;  // cells
  char ch;
  Color color;
};

// A still scene as a game's screen holds it: a border, a full field of
// characters (glyphs reaching into their neighbours among them), centred
// strings on half cells, and a few cells off the grid.
std::vector<Op> stillScene() {
  std::vector<Op> ops;
  for (int y = 0; y < 48; y++)
    for (int x = 0; x < 128; x++) {
      const bool border = x == 0 || y == 0 || x == 127 || y == 47;
      const char c = border ? '#' : static_cast<char>(33 + (7 * x + 5 * y) % 94);
      ops.push_back({Vector(static_cast<float>(x), static_cast<float>(y)), c,
                     Color(border ? 7 : 1 + (x + 3 * y) % 7)});
    }
  const std::string title = "How to play: F11 for full screen";
  for (std::size_t i = 0; i < title.size(); i++)
    ops.push_back({Vector(64 - static_cast<float>(title.size()) * 0.5f + static_cast<float>(i), 20),
                   title[i], qw::YELLOW});
  ops.push_back({Vector(10.25f, 30.5f), '@', qw::CYAN});
  ops.push_back({Vector(100.7f, 12.3f), 'g', qw::GREEN});
  return ops;
}

// The scene drawn the literal way, scaled to cells of `w` x 2 `w` from the
// corner (cx, cy), over a window cleared to `clear`.
sf::Image drawLiteral(sf::RenderWindow& window, const sf::Font& font, const std::vector<Op>& ops,
                      int w, int cx, int cy, sf::Color clear) {
  const sf::View kept = window.getView();
  // The window's pixels (the default view keeps the size the window opened at).
  const sf::Vector2f size(static_cast<float>(window.getSize().x),
                          static_cast<float>(window.getSize().y));
  sf::View pixels;
  pixels.setSize(size);
  pixels.setCenter(size / 2.0f);
  window.setView(pixels);
  window.clear(clear);
  const float cw = static_cast<float>(w);
  const float ch = 2 * cw;
  sf::RectangleShape rectangle(sf::Vector2f(cw, ch));
  rectangle.setFillColor(clear);
  const std::unique_ptr<sf::Text> p_text = qwtest::makeText(font, "", 30);
  const qw::DisplayManager& dm = qw::DisplayManager::getInstance();
  for (const Op& op : ops) {
    const float px = static_cast<float>(cx) + op.position.getX() * cw;
    const float py = static_cast<float>(cy) + op.position.getY() * ch;
    qwtest::place(rectangle, px - cw / 10, py + ch / 5);
    window.draw(rectangle, sf::RenderStates::Default);
    qwtest::drawCellGlyph(window, *p_text, op.ch, static_cast<unsigned>(2 * w),
                          dm.mapQuillwingColorToSFMLColor(op.color), px, py);
  }
  sf::Image image = qwtest::backBuffer(window);
  window.setView(kept);
  return image;
}

int differentPixels(const sf::Image& a, const sf::Image& b) {
  int count = 0;
  for (unsigned y = 0; y < a.getSize().y; y++)
    for (unsigned x = 0; x < a.getSize().x; x++)
      count += qwtest::pixel(a, x, y) == qwtest::pixel(b, x, y) ? 0 : 1;
  return count;
}

// --- The X server's view of the window, on connections of the test's own --

// A window's place and size on the screen: its inside, without a frame.
struct Geometry {
  int x = -1, y = -1, width = 0, height = 0;
  bool operator==(const Geometry& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height;
  }
};

std::ostream& operator<<(std::ostream& out, const Geometry& g) {
  return out << g.width << " x " << g.height << " at (" << g.x << ", " << g.y << ")";
}

// The 32-bit values of a property of `window` (the root when 0).
std::vector<unsigned long> propertyOf(unsigned long window, const char* name, Atom type) {
  std::vector<unsigned long> values;
  Display* p_display = XOpenDisplay(nullptr);
  if (p_display == nullptr)
    return values;
  Atom got_type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* p_data = nullptr;
  const ::Window w = window != 0 ? window : DefaultRootWindow(p_display);
  if (XGetWindowProperty(p_display, w, XInternAtom(p_display, name, False), 0, 1024, False, type,
                         &got_type, &format, &count, &after, &p_data) == Success &&
      got_type == type && format == 32) {
    const auto* p_values = reinterpret_cast<const unsigned long*>(p_data);
    values.assign(p_values, p_values + count);
  }
  if (p_data != nullptr)
    XFree(p_data);
  XCloseDisplay(p_display);
  return values;
}

Geometry geometryOf(unsigned long window) {
  Geometry g;
  Display* p_display = XOpenDisplay(nullptr);
  if (p_display == nullptr)
    return g;
  ::Window root = 0;
  ::Window child = 0;
  int x = 0;
  int y = 0;
  unsigned int width = 0;
  unsigned int height = 0;
  unsigned int border = 0;
  unsigned int depth = 0;
  if (XGetGeometry(p_display, window, &root, &x, &y, &width, &height, &border, &depth) != 0 &&
      XTranslateCoordinates(p_display, window, root, 0, 0, &g.x, &g.y, &child) != 0) {
    g.width = static_cast<int>(width);
    g.height = static_cast<int>(height);
  }
  XCloseDisplay(p_display);
  return g;
}

// Whether the window's _NET_WM_STATE holds _NET_WM_STATE_FULLSCREEN.
bool hasFullScreenState(unsigned long window) {
  Display* p_display = XOpenDisplay(nullptr);
  if (p_display == nullptr)
    return false;
  const unsigned long full = XInternAtom(p_display, "_NET_WM_STATE_FULLSCREEN", False);
  XCloseDisplay(p_display);
  const std::vector<unsigned long> state = propertyOf(window, "_NET_WM_STATE", XA_ATOM);
  return std::find(state.begin(), state.end(), full) != state.end();
}

// A window manager on the test's X server (openbox, without its session
// manager), from its start until it is destroyed.
class ScopedWindowManager {
 public:
  ScopedWindowManager() {
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent)
        _exit(1);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~ScopedWindowManager() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
  }
  ScopedWindowManager(const ScopedWindowManager&) = delete;
  ScopedWindowManager& operator=(const ScopedWindowManager&) = delete;

  // Waits until it manages the windows mapped from then on: a window mapped
  // gets its frame. A window mapped while it starts may be missed: another
  // one is mapped then, every 2 s. False after 30 s.
  static bool waitUntilManaging() {
    Display* p_display = XOpenDisplay(nullptr);
    if (p_display == nullptr)
      return false;
    bool managing = false;
    for (int attempt = 0; attempt < 15 && !managing; attempt++) {
      const ::Window probe =
          XCreateSimpleWindow(p_display, DefaultRootWindow(p_display), 0, 0, 10, 10, 0, 0, 0);
      XMapWindow(p_display, probe);
      XSync(p_display, False);
      managing = qwtest::waitUntil(
          [&] { return !propertyOf(probe, "_NET_FRAME_EXTENTS", XA_CARDINAL).empty(); }, 2.0);
      XDestroyWindow(p_display, probe);
      XSync(p_display, False);
    }
    XCloseDisplay(p_display);
    return managing;
  }

 private:
  pid_t m_pid = -1;
};

// A panel along the top of the screen, as a desktop's: a dock window that
// keeps a strut of `height` pixels from other windows, until destroyed.
class ScopedPanel {
 public:
  ScopedPanel(int width, int height) : m_p_display(XOpenDisplay(nullptr)) {
    if (m_p_display == nullptr)
      return;
    const ::Window root = DefaultRootWindow(m_p_display);
    m_window = XCreateSimpleWindow(m_p_display, root, 0, 0, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, 0, 0xFF00FF);
    const Atom dock = XInternAtom(m_p_display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty(m_p_display, m_window, XInternAtom(m_p_display, "_NET_WM_WINDOW_TYPE", False),
                    XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dock), 1);
    const long strut[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, width - 1, 0, 0};
    XChangeProperty(m_p_display, m_window, XInternAtom(m_p_display, "_NET_WM_STRUT_PARTIAL", False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(strut),
                    12);
    XChangeProperty(m_p_display, m_window, XInternAtom(m_p_display, "_NET_WM_STRUT", False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(strut),
                    4);
    XMapWindow(m_p_display, m_window);
    XSync(m_p_display, False);
  }
  ~ScopedPanel() {
    if (m_p_display != nullptr)
      XCloseDisplay(m_p_display);
  }
  ScopedPanel(const ScopedPanel&) = delete;
  ScopedPanel& operator=(const ScopedPanel&) = delete;

  unsigned long window() const { return m_window; }

 private:
  Display* m_p_display;
  ::Window m_window = 0;
};

// The child of the root holding `window` (its frame under a window manager).
unsigned long topLevelOf(Display* p_display, unsigned long window) {
  ::Window at = window;
  for (;;) {
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* p_children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(p_display, at, &root, &parent, &p_children, &count) == 0)
      return 0;
    if (p_children != nullptr)
      XFree(p_children);
    if (parent == root)
      return at;
    at = parent;
  }
}

// Whether `window` is stacked above `other` (their top-level windows).
bool isAbove(unsigned long window, unsigned long other) {
  Display* p_display = XOpenDisplay(nullptr);
  if (p_display == nullptr)
    return false;
  const unsigned long top = topLevelOf(p_display, window);
  const unsigned long other_top = topLevelOf(p_display, other);
  ::Window root = 0;
  ::Window parent = 0;
  ::Window* p_children = nullptr;
  unsigned int count = 0;
  int top_at = -1;
  int other_at = -1;
  if (XQueryTree(p_display, DefaultRootWindow(p_display), &root, &parent, &p_children, &count) !=
      0) {
    // Bottom to top.
    for (unsigned int i = 0; i < count; i++) {
      if (p_children[i] == top)
        top_at = static_cast<int>(i);
      if (p_children[i] == other_top)
        other_at = static_cast<int>(i);
    }
    XFree(p_children);
  }
  XCloseDisplay(p_display);
  return top_at >= 0 && other_at >= 0 && top_at > other_at;
}

// The display started on a screen of its own.
class WindowScaleTest : public testing::Test {
 protected:
  void start(const std::string& screen, int scale = 0) { start(screen, {}, false, scale); }
  // On `monitors` (none: the screen's one), under a window manager or not.
  void start(const std::string& screen, const std::vector<Monitor>& monitors, bool managed,
             int scale = 0) {
    m_p_server = std::make_unique<qwtest::ScopedXServer>(screen);
    setMonitors(monitors);
    if (managed) {
      m_p_manager = std::make_unique<ScopedWindowManager>();
      ASSERT_TRUE(ScopedWindowManager::waitUntilManaging()) << "openbox does not start";
      if (m_panel_height > 0) {
        const int width = std::stoi(screen.substr(0, screen.find('x')));
        m_p_panel = std::make_unique<ScopedPanel>(width, m_panel_height);
        // The window manager keeps windows off it.
        ASSERT_TRUE(qwtest::waitUntil([&] {
          const std::vector<unsigned long> area = propertyOf(0, "_NET_WORKAREA", XA_CARDINAL);
          return area.size() >= 2 && area[1] == static_cast<unsigned long>(m_panel_height);
        })) << "openbox takes no notice of the panel: the work area is at y = "
            << propertyOf(0, "_NET_WORKAREA", XA_CARDINAL).at(1);
      }
    }
    m_p_dir = std::make_unique<qwtest::ScopedWorkDir>();
    ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
    ASSERT_EQ(display().setWindowScale(scale), 0);
    ASSERT_EQ(display().startUp(), 0);
    ASSERT_TRUE(qwtest::loadFont(m_font, qwtest::fontPath()));
  }
  void TearDown() override {
    qw::InputManager::getInstance().shutDown();
    display().shutDown();
    qw::LogManager::getInstance().shutDown();
    m_p_panel.reset();
    m_p_manager.reset();
  }
  static unsigned long windowId() { return qwtest::windowId(eventWindow()); }
  // Runs steps of input and frames, as the loop does, until `done` holds.
  static bool stepUntil(const std::function<bool()>& done) {
    return qwtest::waitUntil([&] {
      qw::InputManager::getInstance().getInput();
      display().swapBuffers();
      return done();
    });
  }
  // Once the window manager has taken the window in (framed it), where it is.
  Geometry managedPlace() {
    EXPECT_TRUE(stepUntil(
        [&] { return !propertyOf(windowId(), "_NET_FRAME_EXTENTS", XA_CARDINAL).empty(); }));
    return geometryOf(windowId());
  }
  static qw::DisplayManager& display() { return qw::DisplayManager::getInstance(); }
  static sf::RenderWindow& window() { return *display().getWindow(); }
  // The window, without telling the renderer someone draws into it.
  static sf::RenderWindow& eventWindow() { return *qw::DisplayInternals::eventWindow(display()); }

  // The still scene through the display, on a background of `background`
  // started by a swap (margins included), against its literal drawing.
  void expectSceneLooksLiteral(int w, int cx, int cy, Color background = qw::BLUE) {
    sf::Image drawn;
    expectLooksLiteral(stillScene(), w, cx, cy, background, &drawn);
    ASSERT_GT(drawn.getSize().x, 0u);
    // The margins (and the grid's pixels left of its first rectangle, which
    // the scene leaves bare) are the background colour.
    const sf::Color clear = display().mapQuillwingColorToSFMLColor(background);
    EXPECT_EQ(qwtest::pixel(drawn, 0, 0), clear);
    EXPECT_EQ(qwtest::pixel(drawn, drawn.getSize().x - 1, drawn.getSize().y - 1), clear);
  }
  // The frame `ops` through the display (kept in `p_drawn` if not null) against
  // its literal drawing.
  void expectLooksLiteral(const std::vector<Op>& ops, int w, int cx, int cy, Color background,
                          sf::Image* p_drawn = nullptr) {
    ASSERT_EQ(display().setBackgroundColor(background), 0);
    ASSERT_EQ(display().swapBuffers(), 0);
    for (const Op& op : ops)
      display().drawCh(op.position, op.ch, op.color);
    ASSERT_EQ(display().renderFrame(), 0);
    const sf::Image drawn = display().captureFrame();
    const sf::Color clear = display().mapQuillwingColorToSFMLColor(background);
    const sf::Image literal = drawLiteral(window(), m_font, ops, w, cx, cy, clear);
    ASSERT_EQ(drawn.getSize(), literal.getSize());
    const int total = static_cast<int>(drawn.getSize().x * drawn.getSize().y);
    const int differ = differentPixels(drawn, literal);
    std::printf("w = %d: %d of %d pixels differ\n", w, differ, total);
    EXPECT_LE(differ, total / 100);
    if (p_drawn != nullptr)
      *p_drawn = drawn;
  }

  // A resize as a window manager makes it; waits until the window and the
  // grid have followed it.
  void resizeTo(unsigned width, unsigned height) {
    const std::string id = std::to_string(windowId());
    ASSERT_EQ(std::system(("xdotool windowsize " + id + " " + std::to_string(width) + " " +
                           std::to_string(height))
                              .c_str()),
              0);
    ASSERT_TRUE(qwtest::waitUntil([&] {
      qw::InputManager::getInstance().getInput();
      return eventWindow().getSize() == sf::Vector2u(width, height);
    }));
  }

  std::unique_ptr<qwtest::ScopedXServer> m_p_server;
  std::unique_ptr<ScopedWindowManager> m_p_manager;
  int m_panel_height = 0;  // a panel along the top under the window manager, when above 0
  std::unique_ptr<ScopedPanel> m_p_panel;
  std::unique_ptr<qwtest::ScopedWorkDir> m_p_dir;
  sf::Font m_font;
};

struct Screen {
  const char* name;
  const char* screen;
  unsigned width, height;  // of the window
  int w;
};

class WindowScaleScreenTest : public WindowScaleTest, public testing::WithParamInterface<Screen> {};

TEST_P(WindowScaleScreenTest, OpensAtTheMultipleThatFitsAndLooksLiteral) {
  const Screen& s = GetParam();
  start(s.screen);
  EXPECT_EQ(window().getSize(), sf::Vector2u(s.width, s.height));
  EXPECT_EQ(display().getCellScale(), s.w);
  // The logical size games compute with stays.
  EXPECT_EQ(display().getHorizontalPixels(), 1024);
  EXPECT_FLOAT_EQ(qw::charWidth(), 8);
  expectSceneLooksLiteral(s.w, 0, 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowScaleScreenTest,
                         testing::Values(Screen{"Sxga", "1280x1024x24", 1024, 768, 8},
                                         Screen{"FullHd", "1920x1080x24", 1024, 768, 8},
                                         Screen{"Uhd", "3840x2160x24", 2048, 1536, 16},
                                         Screen{"FiveK", "5120x2880x24", 3072, 2304, 24}),
                         [](const testing::TestParamInfo<Screen>& s) {
                           return std::string(s.param.name);
                         });

TEST_F(WindowScaleTest, AGameAsksForAScaleBeforeStartUp) {
  start("1920x1080x24", 2);
  EXPECT_EQ(window().getSize(), sf::Vector2u(2048, 1536));
  EXPECT_EQ(display().getWindowScale(), 2);
  EXPECT_EQ(display().getCellScale(), 16);
  EXPECT_EQ(display().setWindowScale(1), -1);
  EXPECT_EQ(display().getWindowScale(), 2);
  EXPECT_EQ(qwtest::logLevelOf("qw::DisplayManager::setWindowScale() - Already started. "
                               "Ignoring 1."),
            "WARNING");
}

TEST(WindowScaleBeforeStartUp, NegativeScaleIsRefused) {
  qwtest::ScopedWorkDir dir;
  ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
  qw::DisplayManager& dm = qw::DisplayManager::getInstance();
  EXPECT_EQ(dm.getWindowScale(), 0);
  EXPECT_EQ(dm.setWindowScale(-1), -1);
  EXPECT_EQ(dm.getWindowScale(), 0);
  EXPECT_TRUE(
      qwtest::logHas("qw::DisplayManager::setWindowScale() - Scale -1 is below 0. "
                     "Ignoring."));
  EXPECT_EQ(dm.setWindowScale(3), 0);
  EXPECT_EQ(dm.getWindowScale(), 3);
  EXPECT_EQ(dm.setWindowScale(0), 0);
  qw::LogManager::getInstance().shutDown();
}

// Resized by the user: the grid re-lays at once at the new cell width,
// centred, the margins in the background colour.
TEST_F(WindowScaleTest, ResizedWindowLooksLiteralAtItsNewScale) {
  start("3840x2160x24");
  struct Case {
    unsigned width, height;
    int w, cx, cy;
  };
  const Case cases[] = {{1200, 1000, 9, 24, 68},
                        {640, 480, 5, 0, 0},
                        {3000, 1000, 10, 860, 20},
                        {2048, 1536, 16, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    resizeTo(c.width, c.height);
    EXPECT_EQ(display().getCellScale(), c.w);
    expectSceneLooksLiteral(c.w, c.cx, c.cy);
  }
}

// Full screen on the screen's one monitor: cells of the largest whole width
// that fits it, centred; back to the window of the size and place it had.
TEST_F(WindowScaleTest, FullScreenAndBackLookLiteral) {
  start("1920x1080x24");
  const sf::Vector2i windowed_at = window().getPosition();
  ASSERT_EQ(display().setFullScreen(true), 0);
  EXPECT_TRUE(display().isFullScreen());
  EXPECT_EQ(window().getSize(), sf::Vector2u(1920, 1080));
  EXPECT_EQ(window().getPosition(), sf::Vector2i(0, 0));
  EXPECT_EQ(display().getCellScale(), 11);
  expectSceneLooksLiteral(11, 256, 12);
  EXPECT_EQ(display().setFullScreen(true), 0);  // already
  EXPECT_EQ(window().getSize(), sf::Vector2u(1920, 1080));

  ASSERT_EQ(display().setFullScreen(false), 0);
  EXPECT_FALSE(display().isFullScreen());
  EXPECT_EQ(window().getSize(), sf::Vector2u(1024, 768));
  EXPECT_TRUE(qwtest::waitUntil([&] { return window().getPosition() == windowed_at; }));
  EXPECT_EQ(display().getCellScale(), 8);
  expectSceneLooksLiteral(8, 0, 0);
}

// A toggle while an object moves and music plays: the object moves on by
// its velocity each step, the music plays on, frames are shown.
TEST_F(WindowScaleTest, WorldAndMusicGoOnAcrossAToggle) {
  qwtest::useSilentAudio();
  start("1920x1080x24");
  qw::WorldManager& world = qw::WorldManager::getInstance();
  ASSERT_EQ(world.startUp(), 0);
  qwtest::writeToneWav("tone.wav", 0.3);
  qw::Music music;
  ASSERT_EQ(music.loadMusic("tone.wav"), 0);
  music.play(true);
  ASSERT_TRUE(music.isPlaying());
  auto* p_object = new qw::Object;  // owned by the world
  p_object->setPosition(Vector(10, 10));
  p_object->setVelocity(Vector(0.5f, 0.25f));
  for (int step = 1; step <= 30; step++) {
    if (step == 10) {
      ASSERT_EQ(display().setFullScreen(true), 0);
    }
    if (step == 20) {
      ASSERT_EQ(display().setFullScreen(false), 0);
    }
    world.update();
    world.draw();
    ASSERT_EQ(display().swapBuffers(), 0);
  }
  EXPECT_FLOAT_EQ(p_object->getPosition().getX(), 25);
  EXPECT_FLOAT_EQ(p_object->getPosition().getY(), 17.5f);
  EXPECT_TRUE(music.isPlaying());
  EXPECT_TRUE(qwtest::waitUntil(qwtest::loopedOnce(*music.getMusic())));
  music.stop();
  world.shutDown();
}

// Counts the keys pressed, and moves by its velocity.
class KeyCounter : public qw::Object {
 public:
  int eventHandler(const qw::Event* p_e) override {
    if (p_e->getType() != qw::KEYBOARD_EVENT)
      return 0;
    const auto* p_key = static_cast<const qw::EventKeyboard*>(p_e);
    if (p_key->getKeyboardAction() == qw::KEY_PRESSED)
      pressed.push_back(p_key->getKey());
    return 1;
  }
  std::vector<int> pressed;
};

// Under a window manager, with a panel along the top, F11 asks it for full
// screen: the window covers the monitor exactly, over the panel, the manager
// says it holds it in full screen, the picture is laid out for that size;
// F11 again gives back the size and place it had. The object moves on each
// step, the music plays on, keys keep coming.
TEST_F(WindowScaleTest, FullScreenUnderAWindowManager) {
  qwtest::useSilentAudio();
  m_panel_height = 32;
  start("1920x1080x24", {}, true);
  ASSERT_EQ(qw::InputManager::getInstance().startUp(), 0);
  qw::WorldManager& world = qw::WorldManager::getInstance();
  ASSERT_EQ(world.startUp(), 0);
  qwtest::writeToneWav("tone.wav", 0.3);
  qw::Music music;
  ASSERT_EQ(music.loadMusic("tone.wav"), 0);
  music.play(true);
  auto* p_object = new KeyCounter;  // owned by the world
  p_object->setPosition(Vector(10, 10));
  p_object->setVelocity(Vector(0.25f, 0));
  int steps = 0;
  const auto stepWorldUntil = [&](const std::function<bool()>& done) {
    return qwtest::waitUntil([&] {
      qw::InputManager::getInstance().getInput();
      world.update();
      world.draw();
      display().swapBuffers();
      steps++;
      return done();
    });
  };
  const Geometry windowed = managedPlace();
  ASSERT_EQ(windowed.width, 1024);
  EXPECT_FALSE(isAbove(windowId(), m_p_panel->window()));  // a panel stays over windows
  const unsigned long id = windowId();
  const std::string key = "xdotool key --window " + std::to_string(id) + " ";

  ASSERT_EQ(std::system((key + "F11").c_str()), 0);
  const Geometry monitor{0, 0, 1920, 1080};
  EXPECT_TRUE(stepWorldUntil([&] {
    return geometryOf(id) == monitor && hasFullScreenState(id) && display().getCellScale() == 11;
  })) << "the window is "
      << geometryOf(id);
  EXPECT_TRUE(display().isFullScreen());
  EXPECT_TRUE(isAbove(id, m_p_panel->window()));
  EXPECT_EQ(windowId(), id);  // the same window
  EXPECT_EQ(qw::DisplayInternals::layout(display()), qw::gridLayout(1920, 1080));
  expectSceneLooksLiteral(11, 256, 12);
  ASSERT_EQ(std::system((key + "a").c_str()), 0);
  EXPECT_TRUE(stepWorldUntil([&] { return !p_object->pressed.empty(); }));

  ASSERT_EQ(std::system((key + "F11").c_str()), 0);
  EXPECT_TRUE(stepWorldUntil([&] {
    return geometryOf(id) == windowed && !hasFullScreenState(id) && display().getCellScale() == 8;
  })) << "the window is "
      << geometryOf(id) << ", was " << windowed;
  EXPECT_FALSE(display().isFullScreen());
  expectSceneLooksLiteral(8, 0, 0);
  ASSERT_EQ(std::system((key + "b").c_str()), 0);
  EXPECT_TRUE(stepWorldUntil([&] { return p_object->pressed.size() == 2; }));
  EXPECT_EQ(p_object->pressed, (std::vector<int>{qw::Keyboard::A, qw::Keyboard::B}));
  EXPECT_FLOAT_EQ(p_object->getPosition().getX(), 10 + 0.25f * static_cast<float>(steps));
  EXPECT_TRUE(music.isPlaying());
  EXPECT_TRUE(qwtest::logHas("DisplayManager asks the window manager for full screen."));
  music.stop();
  world.shutDown();
}

// Two monitors side by side, the smaller one primary: the window opens
// sized for the primary; moved onto the other, full screen covers that one;
// back, it has the size and place it had there. Without a window manager
// and under one.
class WindowScaleMonitorsTest : public WindowScaleTest, public testing::WithParamInterface<bool> {};

TEST_P(WindowScaleMonitorsTest, FullScreenCoversTheMonitorTheWindowIsOn) {
  const bool managed = GetParam();
  start("5760x2160x24", {{0, 0, 1920, 1080, true}, {1920, 0, 3840, 2160, false}}, managed);
  const unsigned long id = windowId();
  if (managed)
    managedPlace();
  EXPECT_EQ(eventWindow().getSize(), sf::Vector2u(1024, 768));  // 2048 x 1536 would fit the other
  EXPECT_EQ(display().getCellScale(), 8);
  ASSERT_EQ(std::system(("xdotool windowmove " + std::to_string(id) + " 3000 500").c_str()), 0);
  ASSERT_TRUE(stepUntil([&] { return geometryOf(id).x >= 1920; }))
      << "the window is " << geometryOf(id);
  const Geometry moved = geometryOf(id);

  ASSERT_EQ(display().setFullScreen(true), 0);
  const auto shown = [&] { return geometryOf(windowId()); };
  EXPECT_TRUE(stepUntil([&] {
    return shown() == Geometry{1920, 0, 3840, 2160} && display().getCellScale() == 22;
  })) << "the window is "
      << shown();
  EXPECT_EQ(hasFullScreenState(windowId()), managed);

  ASSERT_EQ(display().setFullScreen(false), 0);
  EXPECT_TRUE(stepUntil([&] { return shown() == moved && display().getCellScale() == 8; }))
      << "the window is " << shown() << ", was " << moved;
}

INSTANTIATE_TEST_SUITE_P(Managers, WindowScaleMonitorsTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& managed) {
                           return std::string(managed.param ? "UnderAWindowManager" : "Bare");
                         });

// A long random sequence of frames at w = 16: characters of every byte,
// every colour, on whole cells and off them, on backgrounds of every colour.
TEST_F(WindowScaleTest, RandomFramesAtScale16LookLiteral) {
  start("3840x2160x24");
  ASSERT_EQ(display().getCellScale(), 16);
  std::mt19937 random(24);
  std::uniform_int_distribution<int> column(-1, 128), row(-1, 48), byte(1, 255), color(0, 7);
  std::uniform_real_distribution<float> fraction(0, 1);
  for (int frame = 0; frame < 6; frame++) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    std::vector<Op> ops;
    for (int i = 0; i < 3000; i++) {
      float x = static_cast<float>(column(random));
      float y = static_cast<float>(row(random));
      if (i % 10 == 0) {  // off the grid
        x += fraction(random);
        y += fraction(random);
      }
      ops.push_back({Vector(x, y), static_cast<char>(byte(random)), Color(color(random))});
    }
    expectLooksLiteral(ops, 16, 0, 0, Color(frame % 8));
  }
}

long residentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0)
      return std::stol(line.substr(6));
  return -1;
}

// 100 resizes in a row, by another program (xdotool) and by the game's own
// window, one in four to the size it has, each followed by three steps: the
// resident memory stays flat (what each layout holds is let go by the next),
// and no frame is lost. Every changed frame is shown, and so is the first
// after a resize that changed the size, though it repeats the one before.
TEST_F(WindowScaleTest, ManyResizesKeepMemoryFlatAndLoseNoFrame) {
  start("1920x1080x24");
  // Two rows of the scene: each layout makes their tiles anew.
  std::vector<Op> ops = stillScene();
  ops.resize(256);
  char mark = 'a';
  int steps = 0;
  int must_show = 0;
  std::uint64_t shown = 0;
  const auto step = [&](bool shows) {
    // A resize re-lays the grid (and starts the counts anew) before the frame.
    qw::DisplayInternals::followWindowSize(display());
    const qw::RenderCounters& counters = qw::DisplayInternals::renderer(display()).getCounters();
    const std::uint64_t before = counters.frames_shown;
    for (const Op& op : ops)
      display().drawCh(op.position, op.ch, op.color);
    display().drawCh(Vector(1, 1), mark, qw::WHITE);
    ASSERT_EQ(display().swapBuffers(), 0);
    shown += counters.frames_shown - before;
    steps++;
    must_show += shows ? 1 : 0;
  };
  const auto resizeAndStep = [&](int i) {
    const sf::Vector2u size = eventWindow().getSize();
    const bool same = i % 4 == 3;
    const sf::Vector2u to =
        same ? size : (size.x == 1024 ? sf::Vector2u(1200, 1000) : sf::Vector2u(1024, 768));
    if (i % 2 == 0) {
      resizeTo(to.x, to.y);
    } else {
      eventWindow().setSize(to);
      ASSERT_TRUE(qwtest::waitUntil([&] {
        qw::InputManager::getInstance().getInput();
        return eventWindow().getSize() == to;
      }));
    }
    step(!same);  // the frame before the resize again
    mark = mark == 'z' ? 'a' : static_cast<char>(mark + 1);
    step(true);
    mark = mark == 'z' ? 'a' : static_cast<char>(mark + 1);
    step(true);
  };
  step(true);
  for (int i = 0; i < 10; i++)
    resizeAndStep(i);
#if defined(__SANITIZE_ADDRESS__)
  // Where the memory is not bounded (below), fewer: each takes seconds there.
  const int resizes = 20;
#else
  const int resizes = 100;
#endif
  const long before = residentKb();
  for (int i = 0; i < resizes; i++)
    resizeAndStep(i);
  const long after = residentKb();
  std::printf("resident memory: %ld kB after 10 resizes, %ld kB after %d\n", before, after,
              10 + resizes);
  std::printf("%d steps, %d frames to show, %llu shown\n", steps, must_show,
              static_cast<unsigned long long>(shown));
  EXPECT_GE(shown, static_cast<std::uint64_t>(must_show));
  ASSERT_GT(before, 0);
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer keeps freed memory resident (its quarantine, up to 256
  // MB) to catch late uses: there the leak check stands in for this bound.
  std::printf("under AddressSanitizer: the resident memory is not bounded\n");
#else
  EXPECT_LT(after - before, 16 * 1024);
#endif
}

}  // namespace
