// A window hidden and shown again while its screen does not change (its
// pixels lost, as on a desktop without a compositor) gets its picture back at
// the next step, read from the X server rather than from the renderer. Needs an X server of
// its own and xdotool; how long it takes is measured by
// bench/uncovered_bench, not here.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <qw/DisplayManager.h>
#include <qw/LogManager.h>

#include "SfmlTestSupport.h"
#include "TestSupport.h"

// Last: Xlib's macros (None, Bool...) clash with C++ names.
#include "XPixels.h"

namespace {

using qw::DisplayManager;
using qw::Vector;

class UncoveredWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
    ASSERT_EQ(display().startUp(), 0) << "needs an X server (xvfb-run)";
    m_x = XOpenDisplay(nullptr);
    ASSERT_NE(m_x, nullptr);
    m_window = qwtest::windowId(*display().getWindow());
  }
  void TearDown() override {
    if (m_x != nullptr)
      XCloseDisplay(m_x);
    display().shutDown();
    qw::LogManager::getInstance().shutDown();
  }

  static DisplayManager& display() { return DisplayManager::getInstance(); }

  // One step of a game waiting for the player: the same screen again.
  static void step() {
    display().setBackgroundColor(qw::BLUE);
    display().drawString(Vector(64, 20), "The same screen", qw::JUSTIFY_CENTER, qw::YELLOW);
    for (int x = 0; x < display().getHorizontal(); x += 3)
      display().drawCh(Vector(static_cast<float>(x), 30), '#', qw::GREEN);
    display().swapBuffers();
  }

  bool xdotool(const std::string& args) const {
    return std::system(("xdotool " + args + " " + std::to_string(m_window)).c_str()) == 0;
  }

  std::vector<std::uint32_t> pixels() const {
    return qwtest::windowPixels(m_x, m_window, display().getHorizontalPixels(),
                                display().getVerticalPixels());
  }

  // Steps until the window's pixels equal `picture` or `seconds` have passed;
  // the steps it took, or 0.
  int stepsUntilShown(const std::vector<std::uint32_t>& picture, int seconds) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (int steps = 1; std::chrono::steady_clock::now() < deadline; steps++) {
      step();
      if (pixels() == picture)
        return steps;
    }
    return 0;
  }

  qwtest::ScopedWorkDir m_dir;
  Display* m_x = nullptr;
  unsigned long m_window = 0;
};

TEST_F(UncoveredWindowTest, HiddenAndShownAgainGetsItsPictureBack) {
  // The picture as first shown: the text on the background, the same in two
  // steps in a row.
  const auto drawn = [](const std::vector<std::uint32_t>& p) {
    return std::count(p.begin(), p.end(), 0x0000FFu) > 0 &&
           std::count(p.begin(), p.end(), 0x00FF00u) > 0;
  };
  std::vector<std::uint32_t> picture;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (std::vector<std::uint32_t> last; std::chrono::steady_clock::now() < deadline;) {
    step();
    last = pixels();
    if (drawn(last) && last == picture)
      break;
    picture = last;
  }
  ASSERT_TRUE(drawn(picture)) << "the screen was never shown";

  for (int round = 0; round < 3; round++) {
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_TRUE(xdotool("windowunmap --sync"));
    ASSERT_TRUE(xdotool("windowmap --sync"));
    XSync(m_x, False);
    if (pixels() == picture)
      GTEST_SKIP() << "this X server keeps the pixels of a hidden window";
    // The display hears that the window was mapped again: the next step
    // shows the picture, or the one after should the news come late (the
    // fallback for a window system that says nothing takes up to 30).
    const int steps = stepsUntilShown(picture, 20);
    ASSERT_GT(steps, 0) << "the picture did not come back";
    EXPECT_LE(steps, 2);
  }
}

}  // namespace
