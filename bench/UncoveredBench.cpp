// Time a hidden window takes to show its picture again while its screen does
// not change: steps every 33 ms (the game's pace) drawing the same screen,
// hides and shows the window with xdotool at a random moment of a step, and
// reads the window's pixels from the X server after each step until they are
// the picture again. Prints each try and the median in ms. Needs an X server
// of its own, xdotool and the font in the working directory; from the build
// tree: ../tools/with-x-server.sh bench/uncovered_bench [tries]

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <qw/DisplayManager.h>
#include <qw/LogManager.h>

#include "SfmlTestSupport.h"

// Last: Xlib's macros (None, Bool...) clash with C++ names.
#include "XPixels.h"

namespace {

using Clock = std::chrono::steady_clock;

void step() {
  qw::DisplayManager& dm = qw::DisplayManager::getInstance();
  dm.setBackgroundColor(qw::BLUE);
  dm.drawString(qw::Vector(64, 20), "The same screen", qw::JUSTIFY_CENTER, qw::YELLOW);
  for (int x = 0; x < dm.getHorizontal(); x += 3)
    dm.drawCh(qw::Vector(static_cast<float>(x), 30), '#', qw::GREEN);
  dm.swapBuffers();
}

}  // namespace

int main(int argc, char** argv) {
  const int tries = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  qw::LogManager::getInstance().startUp();
  qw::DisplayManager& dm = qw::DisplayManager::getInstance();
  if (dm.startUp() != 0)
    return 1;
  Display* p_x = XOpenDisplay(nullptr);
  if (p_x == nullptr)
    return 1;
  const unsigned long id = qwtest::windowId(*dm.getWindow());
  const std::string window = std::to_string(id);
  const int width = dm.getHorizontalPixels();
  const int height = dm.getVerticalPixels();
  const auto pace = std::chrono::milliseconds(33);

  for (int i = 0; i < 10; i++) {
    step();
    std::this_thread::sleep_for(pace);
  }
  const std::vector<std::uint32_t> picture = qwtest::windowPixels(p_x, id, width, height);

  std::mt19937 random(7);
  std::vector<double> times;
  for (int t = 0; t < tries; t++) {
    auto next = Clock::now() + pace;
    std::this_thread::sleep_for(std::chrono::milliseconds(random() % 33));
    if (std::system(
            ("xdotool windowunmap --sync " + window + " windowmap --sync " + window).c_str()) != 0)
      return 1;
    XSync(p_x, False);
    const auto shown_again = Clock::now();
    const bool lost = qwtest::windowPixels(p_x, id, width, height) != picture;
    while (Clock::now() < shown_again + std::chrono::seconds(5)) {
      std::this_thread::sleep_until(next);
      next += pace;
      step();
      if (qwtest::windowPixels(p_x, id, width, height) == picture)
        break;
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - shown_again).count();
    std::printf("try %d: %.0f ms%s\n", t + 1, ms, lost ? "" : " (pixels were not lost)");
    times.push_back(ms);
    for (int i = 0; i < 5; i++) {
      std::this_thread::sleep_until(next);
      next += pace;
      step();
    }
  }
  std::sort(times.begin(), times.end());
  std::printf("median %.0f ms over %d tries\n", times[times.size() / 2], tries);
  XCloseDisplay(p_x);
  dm.shutDown();
  qw::LogManager::getInstance().shutDown();
  return 0;
}
