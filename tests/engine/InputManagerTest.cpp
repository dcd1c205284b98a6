// Tests of InputManager: the key and button tables, start-up rules, and real
// X events sent with xdotool (and a WM_DELETE_WINDOW message) to the window,
// read back as the engine events a recording object receives.
// Needs an X server (xvfb-run) and xdotool; moves the pointer, so the cases
// run one at a time, each on an X server of its own.

#include <gtest/gtest.h>

#include <SFML/Graphics/RenderWindow.hpp>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <qw/DisplayManager.h>
#include <qw/EventKeyboard.h>
#include <qw/EventMouse.h>
#include <qw/EventText.h>
#include <qw/GameManager.h>
#include <qw/InputManager.h>
#include <qw/LogManager.h>
#include <qw/Object.h>
#include <qw/WorldManager.h>

#include "SfmlTestSupport.h"
#include "TestSupport.h"

// Last: Xlib's macros (None, KeyPress...) clash with C++ names.
#include <X11/Xlib.h>

namespace {

using qw::InputManager;
namespace Key = qw::Keyboard;
namespace Button = qw::Mouse;

TEST(InputKeyTable, NamedKeys) {
  struct Case {
    sf::Keyboard::Key sfml;
    int engine;
  };
  const Case cases[] = {
      {sf::Keyboard::Key::A, 27},
      {sf::Keyboard::Key::P, 42},
      {sf::Keyboard::Key::Q, 43},
      {sf::Keyboard::Key::Z, 52},
      {sf::Keyboard::Key::Num0, 23},
      {sf::Keyboard::Key::Num1, 14},
      {sf::Keyboard::Key::Num9, 22},
      {sf::Keyboard::Key::Escape, 0},
      {sf::Keyboard::Key::LControl, 59},
      {sf::Keyboard::Key::LShift, 57},
      {sf::Keyboard::Key::RControl, 60},
      {sf::Keyboard::Key::RShift, 58},
      {sf::Keyboard::Key::Comma, 55},
      {sf::Keyboard::Key::Period, 54},
      {sf::Keyboard::Key::Slash, 56},
      {qwtest::KEY_GRAVE, 13},
      {sf::Keyboard::Key::Space, 61},
      {sf::Keyboard::Key::Enter, 53},
      {sf::Keyboard::Key::Tab, 26},
      {sf::Keyboard::Key::Add, 25},
      {sf::Keyboard::Key::Subtract, 24},
      {sf::Keyboard::Key::Left, 62},
      {sf::Keyboard::Key::Right, 63},
      {sf::Keyboard::Key::Up, 64},
      {sf::Keyboard::Key::Down, 65},
      {sf::Keyboard::Key::F1, 1},
      {sf::Keyboard::Key::F12, 12},
      {sf::Keyboard::Key::Pause, 66},
      // The text-entry keys, after the first 67.
      {sf::Keyboard::Key::Backspace, 67},
      {sf::Keyboard::Key::Delete, 68},
      {sf::Keyboard::Key::Insert, 69},
      {sf::Keyboard::Key::Home, 70},
      {sf::Keyboard::Key::End, 71},
      {sf::Keyboard::Key::PageUp, 72},
      {sf::Keyboard::Key::PageDown, 73},
      {sf::Keyboard::Key::LAlt, 74},
      {sf::Keyboard::Key::RAlt, 75},
      // Without an engine key: the main keyboard's hyphen and equal give
      // nothing, only the keypad's - and + do.
      {sf::Keyboard::Key::Hyphen, -1},
      {sf::Keyboard::Key::Equal, -1},
      {sf::Keyboard::Key::RSystem, -1},
      {sf::Keyboard::Key::Menu, -1},
      {sf::Keyboard::Key::LBracket, -1},
      {sf::Keyboard::Key::Semicolon, -1},
      {qwtest::KEY_APOSTROPHE, -1},
      {sf::Keyboard::Key::Backslash, -1},
      {sf::Keyboard::Key::Multiply, -1},
      {sf::Keyboard::Key::Divide, -1},
      {sf::Keyboard::Key::Numpad0, -1},
      {sf::Keyboard::Key::Numpad9, -1},
      {sf::Keyboard::Key::F13, -1},
      {sf::Keyboard::Key::F15, -1},
      {sf::Keyboard::Key::Unknown, -1},
      {sf::Keyboard::Key(qwtest::KEY_COUNT), -1},

      {sf::Keyboard::Key(-7), -1},
  };
  const InputManager& im = InputManager::getInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.sfml));
    EXPECT_EQ(im.mapSFMLKeyToQuillwingKey(c.sfml), c.engine);
    EXPECT_EQ(im.isSFMLKeyValid(c.sfml), c.engine != -1);
  }
}

// Every window key code: exactly 76 of them reach the engine, one for each
// engine key 0..75.
TEST(InputKeyTable, CoversEveryEngineKeyOnce) {
  const InputManager& im = InputManager::getInstance();
  std::vector<int> hits(76, 0);
  int valid = 0;
  for (int code = -1; code <= qwtest::KEY_COUNT; code++) {
    const int key = im.mapSFMLKeyToQuillwingKey(sf::Keyboard::Key(code));
    ASSERT_GE(key, -1) << code;
    ASSERT_LE(key, 75) << code;
    EXPECT_EQ(im.isSFMLKeyValid(sf::Keyboard::Key(code)), key != -1) << code;
    if (key != -1) {
      hits[key]++;
      valid++;
    }
  }
  EXPECT_EQ(valid, 76);
  for (int key = 0; key < 76; key++)
    EXPECT_EQ(hits[key], 1) << "engine key " << key;
}

TEST(InputButtonTable, Buttons) {
  struct Case {
    sf::Mouse::Button sfml;
    int engine;
  };
  const Case cases[] = {
      {sf::Mouse::Button::Left, 0},   {sf::Mouse::Button::Right, 1},
      {sf::Mouse::Button::Middle, 2}, {qwtest::BUTTON_EXTRA1, -1},
      {qwtest::BUTTON_EXTRA2, -1},    {sf::Mouse::Button(qwtest::BUTTON_COUNT), -1}};
  const InputManager& im = InputManager::getInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.sfml));
    EXPECT_EQ(im.mapSFMLButtonToQuillwingButton(c.sfml), c.engine);
    EXPECT_EQ(im.isSFMLButtonValid(c.sfml), c.engine != -1);
  }
}

TEST(InputStartUp, RequiresStartedDisplay) {
  qwtest::ScopedWorkDir dir;
  ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
  EXPECT_EQ(InputManager::getInstance().startUp(), -1);
  EXPECT_FALSE(InputManager::getInstance().isStarted());
  InputManager::getInstance().shutDown();
  InputManager::getInstance().getInput();  // no window: nothing to read
  qw::LogManager::getInstance().shutDown();
  const std::vector<std::string> expected = {
      "LogManager is started up.",
      "DisplayManager is not started. Starting up InputManager requires DisplayManager to be "
      "started.",
      "InputManager is already shut down.", "LogManager is shutting down."};
  EXPECT_EQ(qwtest::logMessages(), expected);
}

TEST(InputStartUp, StartsOnceAndShutsDownOnce) {
  qwtest::ScopedWorkDir dir;
  ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
  ASSERT_EQ(qw::DisplayManager::getInstance().startUp(), 0) << "needs an X server (xvfb-run)";
  InputManager& im = InputManager::getInstance();
  EXPECT_EQ(im.getType(), "InputManager");
  EXPECT_EQ(im.startUp(), 0);
  EXPECT_TRUE(im.isStarted());
  EXPECT_EQ(im.startUp(), 0);
  im.shutDown();
  EXPECT_FALSE(im.isStarted());
  im.shutDown();
  qw::DisplayManager::getInstance().shutDown();
  qw::LogManager::getInstance().shutDown();
  const std::vector<std::string> expected = {
      "LogManager is started up.",        "DisplayManager is started up.",
      "InputManager is started up.",      "InputManager is already started.",
      "InputManager is shutting down.",   "InputManager is already shut down.",
      "DisplayManager is shutting down.", "LogManager is shutting down."};
  EXPECT_EQ(qwtest::logMessages(), expected);
}

// --- Real window events ------------------------------------------------------

// One engine event as an object received it.
struct Received {
  bool keyboard;
  int code;  // key or button
  int action;
  float x, y;  // mouse position in cells
};

std::vector<Received> g_received;
std::vector<std::uint32_t> g_typed;  // code points of text events

// Records every keyboard and mouse event it is given.
class Recorder : public qw::Object {
 public:
  Recorder() { setType("Recorder"); }

  int eventHandler(const qw::Event* p_e) override {
    if (p_e->getType() == qw::KEYBOARD_EVENT) {
      const auto* p_k = static_cast<const qw::EventKeyboard*>(p_e);
      g_received.push_back({true, p_k->getKey(), p_k->getKeyboardAction(), 0, 0});
      return 1;
    }
    if (p_e->getType() == qw::MOUSE_EVENT) {
      const auto* p_m = static_cast<const qw::EventMouse*>(p_e);
      g_received.push_back({false, p_m->getMouseButton(), p_m->getMouseAction(),
                            p_m->getMousePosition().getX(), p_m->getMousePosition().getY()});
      return 1;
    }
    if (p_e->getType() == qw::TEXT_EVENT) {
      g_typed.push_back(static_cast<const qw::EventText*>(p_e)->getCodePoint());
      return 1;
    }
    return 0;
  }
};

class InputEventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
    ASSERT_EQ(qw::DisplayManager::getInstance().startUp(), 0) << "needs an X server (xvfb-run)";
    ASSERT_EQ(InputManager::getInstance().startUp(), 0);
    ASSERT_EQ(qw::WorldManager::getInstance().startUp(), 0);
    new Recorder;  // owned by the world
    sf::RenderWindow* p_window = qw::DisplayManager::getInstance().getWindow();
    m_window = std::to_string(qwtest::windowId(*p_window));
    // On an X server shared with other tests their windows open in the middle
    // of the screen; in the corner, pixel (100, 100) of this one stays clear.
    p_window->setPosition(sf::Vector2i(0, 0));
    ASSERT_TRUE(xdotool("windowraise " + m_window));
    ASSERT_TRUE(xdotool("windowfocus --sync " + m_window));
    settle();
  }
  void TearDown() override {
    qw::WorldManager::getInstance().shutDown();
    InputManager::getInstance().shutDown();
    qw::DisplayManager::getInstance().shutDown();
    qw::LogManager::getInstance().shutDown();
    g_received.clear();
    g_typed.clear();
  }

  static bool xdotool(const std::string& args) {
    return std::system(("xdotool " + args).c_str()) == 0;
  }

  // Reads events for a short while and forgets them (pointer entering,
  // focus, moves left over from the set-up).
  static void settle() {
    for (int i = 0; i < 10; i++) {
      InputManager::getInstance().getInput();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    g_received.clear();
  }

  // Polls the window like the loop does until `count` events were delivered
  // (at most 30 s), then polls a little longer to catch any extra ones.
  static void waitForEvents(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (g_received.size() < count && std::chrono::steady_clock::now() < deadline) {
      InputManager::getInstance().getInput();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (int i = 0; i < 5; i++) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      InputManager::getInstance().getInput();
    }
  }

  // Moves the pointer to pixel (100, 100) of the window, coming from elsewhere
  // so that the move happens even if it was there already.
  void pointAt100() {
    ASSERT_TRUE(xdotool("mousemove --window " + m_window + " 300 200"));
    ASSERT_TRUE(xdotool("mousemove --window " + m_window + " 100 100"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline &&
           (g_received.empty() || g_received.back().x != 12.5f)) {
      InputManager::getInstance().getInput();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  std::string m_window;  // X window id, for xdotool
  qwtest::ScopedWorkDir m_dir;
};

void expectKeys(const std::vector<Received>& got, const std::vector<std::pair<int, int>>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); i++) {
    EXPECT_TRUE(got[i].keyboard) << i;
    EXPECT_EQ(got[i].code, want[i].first) << i;
    EXPECT_EQ(got[i].action, want[i].second) << i;
  }
}

TEST_F(InputEventTest, KeyPressAndReleaseInOrder) {
  ASSERT_TRUE(xdotool("key --window " + m_window + " a"));
  waitForEvents(2);
  expectKeys(g_received, {{Key::A, qw::KEY_PRESSED}, {Key::A, qw::KEY_RELEASED}});
  EXPECT_EQ(Key::A, 27);

  g_received.clear();
  ASSERT_TRUE(xdotool("key --window " + m_window + " BackSpace minus KP_Subtract"));
  waitForEvents(6);
  expectKeys(g_received, {{Key::BACKSPACE, qw::KEY_PRESSED},
                          {Key::BACKSPACE, qw::KEY_RELEASED},
                          {-1, qw::KEY_PRESSED},
                          {-1, qw::KEY_RELEASED},
                          {Key::MINUS, qw::KEY_PRESSED},
                          {Key::MINUS, qw::KEY_RELEASED}});
}

// A typed character comes as a text event beside its key events: the
// layout's character (shifted or not), Backspace as code point 8.
TEST_F(InputEventTest, TypedCharactersComeAsTextEvents) {
  g_typed.clear();
  ASSERT_TRUE(xdotool("key --window " + m_window + " a shift+b BackSpace"));
  waitForEvents(8);  // a, shift, b, BackSpace: a press and a release each
  EXPECT_EQ(g_typed, (std::vector<std::uint32_t>{'a', 'B', 8}));
  ASSERT_GE(g_received.size(), 2u);
  EXPECT_EQ(g_received.back().code, Key::BACKSPACE);
}

// Key repetition is off: a key held for over a second (well past the server's
// repeat delay) gives one press and one release.
TEST_F(InputEventTest, HeldKeyDoesNotRepeat) {
  pointAt100();
  g_received.clear();
  ASSERT_TRUE(xdotool("keydown q"));
  for (int step = 0; step < 40; step++) {  // 40 loop steps of 33 ms
    InputManager::getInstance().getInput();
    std::this_thread::sleep_for(std::chrono::milliseconds(33));
  }
  ASSERT_TRUE(xdotool("keyup q"));
  waitForEvents(2);
  expectKeys(g_received, {{Key::Q, qw::KEY_PRESSED}, {Key::Q, qw::KEY_RELEASED}});
}

TEST_F(InputEventTest, PointerMoveInCells) {
  pointAt100();
  ASSERT_FALSE(g_received.empty());
  for (const Received& r : g_received) {
    EXPECT_FALSE(r.keyboard);
    EXPECT_EQ(r.action, qw::MOVED);
    EXPECT_EQ(r.code, Button::UNDEFINED_MOUSE_BUTTON);
  }
  EXPECT_FLOAT_EQ(g_received.back().x, 12.5f);
  EXPECT_FLOAT_EQ(g_received.back().y, 6.25f);
}

TEST_F(InputEventTest, ButtonsPressedAndReleasedAtPointer) {
  pointAt100();
  struct Case {
    int x_button;
    int engine;
  };
  const Case cases[] = {
      {1, Button::LEFT}, {2, Button::MIDDLE}, {3, Button::RIGHT}, {8, -1}, {9, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("X button " + std::to_string(c.x_button));
    g_received.clear();
    ASSERT_TRUE(xdotool("click " + std::to_string(c.x_button)));
    waitForEvents(2);
    ASSERT_EQ(g_received.size(), 2u);
    for (int i = 0; i < 2; i++) {
      EXPECT_FALSE(g_received[i].keyboard);
      EXPECT_EQ(g_received[i].code, c.engine);
      EXPECT_EQ(g_received[i].action, i == 0 ? qw::BUTTON_PRESSED : qw::BUTTON_RELEASED);
      EXPECT_FLOAT_EQ(g_received[i].x, 12.5f);
      EXPECT_FLOAT_EQ(g_received[i].y, 6.25f);
    }
  }
}

// A window given another size (as a window manager may) lays the grid out
// again at once, with cells of the largest whole width that fits, centred:
// the pointer is reported in cells of that grid, over a margin outside
// 0..128 x 0..48.
TEST_F(InputEventTest, PointerInCellsOfAResizedWindow) {
  sf::RenderWindow* p_window = qw::DisplayManager::getInstance().getWindow();
  const auto near = [](float a, float b) { return a > b - 0.01f && a < b + 0.01f; };
  // Moves the pointer to the pixel and polls until a move lands at the cell.
  const auto moveTo = [&](int x, int y, float cell_x, float cell_y) {
    g_received.clear();
    ASSERT_TRUE(xdotool("mousemove --window " + m_window + " " + std::to_string(x) + " " +
                        std::to_string(y)));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline &&
           (g_received.empty() || !near(g_received.back().x, cell_x) ||
            !near(g_received.back().y, cell_y))) {
      InputManager::getInstance().getInput();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(g_received.empty());
    EXPECT_EQ(g_received.back().action, qw::MOVED);
    EXPECT_NEAR(g_received.back().x, cell_x, 0.01f);
    EXPECT_NEAR(g_received.back().y, cell_y, 0.01f);
  };

  struct Point {
    int x, y;  // window pixels (on the 1280 x 1024 screen)
    float cell_x, cell_y;
  };
  struct Case {
    unsigned width, height;
    int scale;
    std::vector<Point> points;  // the last one is clicked
  };
  const Case cases[] = {
      // Cells of 9 x 18 from (24, 68).
      {1200, 1000, 9, {{10, 30, -14.0f / 9, -38.0f / 18}, {168, 212, 16, 8}, {600, 500, 64, 24}}},
      // Cells of 5 x 10, no margins.
      {640, 480, 5, {{80, 80, 16, 8}, {320, 240, 64, 24}}},
      // Cells of 10 x 20 from (860, 20): wide margins.
      {3000, 1000, 10, {{100, 500, -76, 24}, {1020, 180, 16, 8}}},
      // Back: cells of 8 x 16 from (0, 0).
      {1024, 768, 8, {{100, 100, 12.5f, 6.25f}, {512, 384, 64, 24}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    ASSERT_TRUE(xdotool("windowsize " + m_window + " " + std::to_string(c.width) + " " +
                        std::to_string(c.height)));
    // The window learns its new size from the events it is polled for.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline &&
           p_window->getSize() != sf::Vector2u(c.width, c.height)) {
      InputManager::getInstance().getInput();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(p_window->getSize(), sf::Vector2u(c.width, c.height));
    EXPECT_EQ(qw::DisplayManager::getInstance().getCellScale(), c.scale);

    for (const Point& p : c.points)
      moveTo(p.x, p.y, p.cell_x, p.cell_y);
    const Point& last = c.points.back();
    g_received.clear();
    ASSERT_TRUE(xdotool("click 1"));
    waitForEvents(2);
    ASSERT_EQ(g_received.size(), 2u);
    for (const Received& r : g_received) {
      EXPECT_EQ(r.code, Button::LEFT);
      EXPECT_NEAR(r.x, last.cell_x, 0.01f);
      EXPECT_NEAR(r.y, last.cell_y, 0.01f);
    }
    EXPECT_EQ(g_received[0].action, qw::BUTTON_PRESSED);
    EXPECT_EQ(g_received[1].action, qw::BUTTON_RELEASED);
  }
}

// F11 and Alt+Enter toggle full screen, on the window made anew each time,
// and neither their presses nor their releases are delivered; the keys
// after them are, those queued in the same poll as the toggle included.
// Turned off, they are delivered as keys and toggle nothing.
TEST_F(InputEventTest, FullScreenKeysToggleAndAreNotDelivered) {
  qw::DisplayManager& dm = qw::DisplayManager::getInstance();
  const auto id = [&] { return std::to_string(qwtest::windowId(*dm.getWindow())); };
  const auto pollUntil = [&](const std::function<bool()>& done) {
    return qwtest::waitUntil([&] {
      InputManager::getInstance().getInput();
      return done();
    });
  };
  const auto seen = [&](int key, int action) {
    for (const Received& r : g_received)
      if (r.keyboard && r.code == key && r.action == action)
        return true;
    return false;
  };
  const sf::Vector2i desktop = qwtest::desktopSize();
  struct Case {
    const char* keys;
    bool full_screen;  // after them
    int key;           // the toggling key, never delivered pressed
  };
  const Case cases[] = {{"F11", true, Key::F11},
                        {"alt+Return", false, Key::ENTER},
                        {"alt+Return", true, Key::ENTER},
                        {"F11", false, Key::F11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    g_received.clear();
    // Queued before the next poll: the key after the toggle too.
    ASSERT_TRUE(xdotool("key --window " + id() + " " + c.keys + " a"));
    ASSERT_TRUE(pollUntil([&] {
      return dm.isFullScreen() == c.full_screen && seen(Key::A, qw::KEY_RELEASED);
    })) << "full screen "
        << dm.isFullScreen() << ", " << g_received.size() << " events";
    EXPECT_TRUE(seen(Key::A, qw::KEY_PRESSED));
    const sf::Vector2u size = dm.getWindow()->getSize();
    if (c.full_screen)
      EXPECT_EQ(size,
                sf::Vector2u(static_cast<unsigned>(desktop.x), static_cast<unsigned>(desktop.y)));
    else
      EXPECT_EQ(size, sf::Vector2u(1024, 768));
    // Input goes on in the new window.
    ASSERT_TRUE(xdotool("windowfocus --sync " + id()));
    ASSERT_TRUE(xdotool("key --window " + id() + " b"));
    ASSERT_TRUE(pollUntil([&] { return seen(Key::B, qw::KEY_RELEASED); }));
    EXPECT_FALSE(seen(c.key, qw::KEY_PRESSED));
    EXPECT_FALSE(seen(c.key, qw::KEY_RELEASED));
  }

  dm.setFullScreenKeys(false);
  EXPECT_FALSE(dm.getFullScreenKeys());
  g_received.clear();
  ASSERT_TRUE(xdotool("key --window " + id() + " F11"));
  waitForEvents(2);
  expectKeys(g_received, {{Key::F11, qw::KEY_PRESSED}, {Key::F11, qw::KEY_RELEASED}});
  EXPECT_FALSE(dm.isFullScreen());
  dm.setFullScreenKeys(true);
}

// The wheel delivers nothing: the key sent after it is the first event.
TEST_F(InputEventTest, WheelIsIgnored) {
  pointAt100();
  g_received.clear();
  ASSERT_TRUE(xdotool("click 4"));
  ASSERT_TRUE(xdotool("click 5"));
  ASSERT_TRUE(xdotool("key --window " + m_window + " Escape"));
  waitForEvents(2);
  expectKeys(g_received, {{Key::ESCAPE, qw::KEY_PRESSED}, {Key::ESCAPE, qw::KEY_RELEASED}});
}

// There is no window manager under Xvfb to turn a close request into the
// WM_DELETE_WINDOW message, so the test sends the message itself.
TEST_F(InputEventTest, CloseRequestEndsGameWithoutEvent) {
  ASSERT_FALSE(qw::GameManager::getInstance().getGameOver());
  ::Display* p_display = XOpenDisplay(nullptr);
  ASSERT_NE(p_display, nullptr);
  const ::Window window = qwtest::windowId(*qw::DisplayManager::getInstance().getWindow());
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = window;
  message.xclient.message_type = XInternAtom(p_display, "WM_PROTOCOLS", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] = static_cast<long>(XInternAtom(p_display, "WM_DELETE_WINDOW", False));
  message.xclient.data.l[1] = CurrentTime;
  ASSERT_NE(XSendEvent(p_display, window, False, NoEventMask, &message), 0);
  XSync(p_display, False);
  XCloseDisplay(p_display);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!qw::GameManager::getInstance().getGameOver() &&
         std::chrono::steady_clock::now() < deadline) {
    InputManager::getInstance().getInput();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(qw::GameManager::getInstance().getGameOver());
  EXPECT_TRUE(g_received.empty());
}

}  // namespace
