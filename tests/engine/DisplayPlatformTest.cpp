// Tests of the display's start-up on X screens of other shapes and depths,
// each on an X server of its own: the window opens on the screen, centred
// (on the primary monitor when XRandR lists some), start-up returns, a
// screen of fewer than 24 bits per pixel is refused with its log and
// terminal lines, and the placer moves no window of another client.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <qw/DisplayManager.h>
#include <qw/LogManager.h>

#include "DisplayPlatform.h"
#include "SfmlTestSupport.h"
#include "TestSupport.h"

// Last: Xlib's macros (None, Bool, Status...) clash with C++ names.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "XMonitors.h"

namespace {

using qwtest::Monitor;
using qwtest::setMonitors;

struct Shape {
  const char* name;
  const char* screen;
  std::vector<Monitor> monitors;
  int x, y;  // where the 1024 x 768 window's top-left corner goes
};

// Where the X server has the window's top-left corner, read on a connection
// of its own.
bool windowCorner(::Window window, int& x, int& y) {
  Display* p_display = XOpenDisplay(nullptr);
  if (p_display == nullptr)
    return false;
  ::Window child = 0;
  const bool ok = XTranslateCoordinates(p_display, window, DefaultRootWindow(p_display), 0, 0, &x,
                                        &y, &child) != 0;
  XCloseDisplay(p_display);
  return ok;
}

void PrintTo(const Shape& shape, std::ostream* p_out) {
  *p_out << shape.screen << " with " << shape.monitors.size() << " monitors";
}

class DisplayPlatformScreenTest : public testing::TestWithParam<Shape> {};

TEST_P(DisplayPlatformScreenTest, WindowOpensOnTheScreenCentred) {
  const Shape& shape = GetParam();
  qwtest::ScopedXServer server(shape.screen);
  setMonitors(shape.monitors);
  qwtest::ScopedWorkDir dir;
  qw::LogManager& log = qw::LogManager::getInstance();
  qw::DisplayManager& dm = qw::DisplayManager::getInstance();
  ASSERT_EQ(log.startUp(), 0);
  ASSERT_EQ(dm.startUp(), 0);  // returns: SFML 2.5 waited for ever below a wide screen
  ASSERT_NE(dm.getWindow(), nullptr);
  const ::Window window = static_cast<::Window>(qwtest::windowId(*dm.getWindow()));

  int x = -1;
  int y = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((!windowCorner(window, x, y) || x != shape.x || y != shape.y) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(x, shape.x);
  EXPECT_EQ(y, shape.y);
  dm.shutDown();
  log.shutDown();
}

const Monitor LEFT{0, 0, 1920, 1080, false};
const Monitor RIGHT{1920, 0, 1920, 1080, false};

INSTANTIATE_TEST_SUITE_P(
    Shapes, DisplayPlatformScreenTest,
    testing::Values(
        Shape{"Square", "1280x1024x24", {}, 128, 128},
        Shape{"FullHd", "1920x1080x24", {}, 448, 156}, Shape{"Wide", "2560x1080x24", {}, 768, 156},
        Shape{"WideAndShort", "3840x1080x24", {}, 1408, 156},
        Shape{"Upright", "1080x1920x24", {}, 28, 576},
        Shape{"SmallerThanTheWindow", "800x600x24", {}, 0, 0},
        Shape{
            "TwoMonitorsLeftPrimary", "3840x1080x24", {{0, 0, 1920, 1080, true}, RIGHT}, 448, 156},
        Shape{"TwoMonitorsRightPrimary",
              "3840x1080x24",
              {LEFT, {1920, 0, 1920, 1080, true}},
              2368,
              156},
        Shape{"PrimaryMonitorSmallerThanTheWindow",
              "2720x1080x24",
              {LEFT, {1920, 0, 800, 600, true}},
              1920,
              0}),
    [](const testing::TestParamInfo<Shape>& shape) { return std::string(shape.param.name); });

class DisplayPlatformDepthTest : public testing::TestWithParam<int> {};

TEST_P(DisplayPlatformDepthTest, ScreenOfFewerThan24BitsIsRefused) {
  const int depth = GetParam();
  qwtest::ScopedXServer server("1024x768x" + std::to_string(depth));
  qwtest::ScopedWorkDir dir;
  qw::LogManager& log = qw::LogManager::getInstance();
  qw::DisplayManager& dm = qw::DisplayManager::getInstance();
  ASSERT_EQ(log.startUp(), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(dm.startUp(), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "cannot open a window on the X display '" + server.display() + "': its screen has " +
                std::to_string(depth) +
                " bits per pixel, the engine needs 24; start the X server with a 24-bit screen\n");
  EXPECT_EQ(dm.getWindow(), nullptr);
  EXPECT_FALSE(dm.isStarted());
  // Already in the file: start-up lines are flushed at once.
  EXPECT_EQ(qwtest::logMessages(),
            (std::vector<std::string>{
                "LogManager is started up.", "Unable to allocate game window.",
                "qw::DisplayManager::startUp() - The X screen has " + std::to_string(depth) +
                    " bits per pixel, fewer than 24. Not opening the window."}));
  EXPECT_EQ(qwtest::logLevelOf("Unable to allocate game window."), "ERROR");
  log.shutDown();
}

INSTANTIATE_TEST_SUITE_P(Depths, DisplayPlatformDepthTest, testing::Values(8, 15, 16));

// Another program making windows of the engine's size while the engine makes
// its own, on a screen where SFML 2.5 opens it out of sight: the engine's
// window is placed, and none of the other program's windows moves. The other
// program is a thread of this process on a connection of its own.
TEST(DisplayPlatformPlacerTest, WindowsOfOtherClientsStayWhereTheyAre) {
  qwtest::ScopedXServer server("3840x1080x24");
  qwtest::ScopedWorkDir dir;
  Display* p_other = XOpenDisplay(nullptr);
  ASSERT_NE(p_other, nullptr);
  std::vector<::Window> made;
  std::atomic<bool> starting{false};
  std::atomic<bool> started{false};
  std::atomic<int> made_count{0};
  std::atomic<int> made_while_starting{0};
  std::thread other([&] {
    const ::Window root = DefaultRootWindow(p_other);
    while (!started && made.size() < 20000) {
      const bool during = starting;
      made.push_back(XCreateSimpleWindow(p_other, root, 7, 5, 1024, 768, 0, 0, 0));
      XSync(p_other, False);
      made_count++;
      if (during && !started)
        made_while_starting++;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  ASSERT_TRUE(qwtest::waitUntil([&] { return made_count > 0; }));

  qw::LogManager& log = qw::LogManager::getInstance();
  qw::DisplayManager& dm = qw::DisplayManager::getInstance();
  ASSERT_EQ(log.startUp(), 0);
  starting = true;
  const int started_up = dm.startUp();
  started = true;
  other.join();
  ASSERT_EQ(started_up, 0);
  EXPECT_GE(made_while_starting.load(), 1);

  const ::Window window = static_cast<::Window>(qwtest::windowId(*dm.getWindow()));
  int x = -1;
  int y = -1;
  EXPECT_TRUE(qwtest::waitUntil([&] {
    return windowCorner(window, x, y) && x == 1408 && y == 156;
  })) << "the engine's window is at "
      << x << ", " << y;
  int moved = 0;
  for (const ::Window w : made) {
    ::Window root = 0;
    int wx = 0;
    int wy = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    XGetGeometry(p_other, w, &root, &wx, &wy, &width, &height, &border, &depth);
    if (wx != 7 || wy != 5)
      moved++;
  }
  EXPECT_EQ(moved, 0) << "of " << made.size() << " windows, " << made_while_starting.load()
                      << " made while the engine started";
  dm.shutDown();
  log.shutDown();
  XCloseDisplay(p_other);
}

// Windows the placer moves that are gone before it moves them (BadWindow on
// its connection) neither end the process nor stop the placing.
TEST(DisplayPlatformPlacerTest, WindowsGoneBeforeTheyAreMovedAreIgnored) {
  qwtest::ScopedXServer server("1920x1080x24");
  Display* p_display = XOpenDisplay(nullptr);
  ASSERT_NE(p_display, nullptr);
  qw::DisplayPlatform platform;
  ASSERT_TRUE(platform.openProbe());
  platform.startPlacing(qw::WindowPosition{40, 30}, 1024, 768,
                        qw::DisplayPlatform::connectionIds(p_display));

  const ::Window root = DefaultRootWindow(p_display);
  for (int i = 0; i < 200; i++) {
    const ::Window gone = XCreateSimpleWindow(p_display, root, 0, 0, 1024, 768, 0, 0, 0);
    XDestroyWindow(p_display, gone);
    XFlush(p_display);
  }
  const ::Window kept = XCreateSimpleWindow(p_display, root, 0, 0, 1024, 768, 0, 0, 0);
  XSync(p_display, False);

  int x = -1;
  int y = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while ((!windowCorner(kept, x, y) || x != 40 || y != 30) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 30);
  platform.stopPlacing();
  XDestroyWindow(p_display, kept);
  XCloseDisplay(p_display);
}

}  // namespace
