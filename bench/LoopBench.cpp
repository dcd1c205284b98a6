// Measures the length of game-loop steps: starts the engine, adds a few light
// objects (8, or the count given), runs 300 steps with runStep (feeding each
// result back as the next adjustment) and prints mean, median, spread
// (standard deviation) and 99th percentile step length in ms. With 0 objects it is an engine window
// presenting empty frames (a frame the same as the last is not shown again,
// but once a second); with `present` 1 each step's frame differs from the last
// by a space moving between two cells, so that every empty-looking frame is
// painted and shown. Needs a display and the font in the working directory;
// from the build tree: xvfb-run -a bench/loop_bench [steps [objects [present]]]

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <qw/Clock.h>
#include <qw/DisplayManager.h>
#include <qw/GameManager.h>
#include <qw/LogManager.h>
#include <qw/Object.h>
#include <qw/Vector.h>
#include <qw/WorldManager.h>

namespace {

// Drifts slowly to the right and draws one character.
class Mote : public qw::Object {
 public:
  Mote(float x, float y, char ch) : m_ch(ch) {
    setType("Mote");
    setPosition(qw::Vector(x, y));
    setVelocity(qw::Vector(0.05f, 0.0f));
    setCollisionResponse(qw::IGNORE);
  }

  int draw() override {
    return qw::DisplayManager::getInstance().drawCh(getPosition(), m_ch, qw::GREEN);
  }

 private:
  char m_ch;
};

double percentile(const std::vector<double>& sorted, double p) {
  const size_t index = static_cast<size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
  return sorted[std::min(index, sorted.size() - 1)];
}

// Draws a space, on a cell of its own each step: the frame changes, its
// pixels do not.
class Blank : public qw::Object {
 public:
  Blank() {
    setType("Blank");
    setCollisionResponse(qw::IGNORE);
  }

  int draw() override {
    m_step++;
    return qw::DisplayManager::getInstance().drawCh(qw::Vector(static_cast<float>(m_step % 2), 0),
                                                    ' ', qw::WHITE);
  }

 private:
  int m_step = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const int steps = argc > 1 ? std::atoi(argv[1]) : 300;
  const int objects = argc > 2 ? std::atoi(argv[2]) : 8;
  const bool present = argc > 3 && std::atoi(argv[3]) != 0;
  if (steps <= 0 || objects < 0) {
    std::fprintf(stderr, "usage: %s [steps > 0 [objects >= 0 [present 0|1]]]\n", argv[0]);
    return 2;
  }
  qw::GameManager& gm = qw::GameManager::getInstance();
  if (gm.startUp() != 0) {
    std::fprintf(stderr, "engine start-up failed (display? font qw-font.ttf in the cwd?)\n");
    gm.shutDown();
    return 1;
  }
  qw::LogManager::getInstance().setLogLevel(qw::INFO);
  for (int i = 0; i < objects; i++)
    new Mote(10.0f + 12.0f * static_cast<float>(i % 8),
             10.0f + 3.0f * static_cast<float>(i % 8) + static_cast<float>(i / 8),
             static_cast<char>('a' + i % 26));
  if (present)
    new Blank;

  std::vector<double> step_ms;
  step_ms.reserve(steps);
  long long adjust = 0;
  long long max_adjust = 0;
  qw::Clock total;
  for (int i = 0; i < steps; i++) {
    qw::Clock clock;
    adjust = gm.runStep(adjust);
    step_ms.push_back(static_cast<double>(clock.split()) / 1000.0);
    max_adjust = std::max(max_adjust, adjust);
  }
  const double total_ms = static_cast<double>(total.split()) / 1000.0;
  gm.shutDown();

  double sum = 0;
  for (double ms : step_ms)
    sum += ms;
  const double mean = sum / steps;
  double squares = 0;
  for (double ms : step_ms)
    squares += (ms - mean) * (ms - mean);
  const double spread = std::sqrt(squares / steps);
  std::vector<double> sorted = step_ms;
  std::sort(sorted.begin(), sorted.end());
  std::printf("steps             %d (target %d ms each)\n", steps, qw::FRAME_TIME_DEFAULT);
  std::printf("mean step         %.3f ms\n", mean);
  std::printf("median step       %.3f ms\n", percentile(sorted, 0.5));
  std::printf("spread (std dev)  %.3f ms\n", spread);
  std::printf("99th percentile   %.3f ms\n", percentile(sorted, 0.99));
  std::printf("min / max step    %.3f / %.3f ms\n", sorted.front(), sorted.back());
  std::printf("wall time / step  %.3f ms\n", total_ms / steps);
  std::printf("largest carry     %lld us\n", max_adjust);
  std::printf(
      "mean within 0.1 ms of target: %s\n",
      mean > qw::FRAME_TIME_DEFAULT - 0.1 && mean < qw::FRAME_TIME_DEFAULT + 0.1 ? "yes" : "no");
  return 0;
}
