// What recording costs a step of Tarrowen, and how fast a fast replay runs.
// Starts the engine (needs a display) in DIR, which holds the "tarrowen" data
// (the repository's root), and plays a game with nobody at the mouse: P, then
// the spawners' insects cross the field.
//  1. Recording: rounds of 60 steps alternate without and with a recorder;
//     prints the median of the rounds' median step times and their ratio.
//  2. Fast replay: records 10,000 steps (on a clock that does not sleep), then
//     replays them fast on the real clock, three times; prints the median
//     time against the 330 s the steps stand for.
// From the build tree: xvfb-run -a bench/replay_bench ..

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <qw/EventKeyboard.h>
#include <qw/GameManager.h>
#include <qw/InputManager.h>
#include <qw/LogManager.h>
#include <qw/Random.h>
#include <qw/Recorder.h>
#include <qw/Replayer.h>
#include <qw/ResourceManager.h>
#include <qw/TimeSource.h>
#include <qw/WorldManager.h>

#include "Border.h"
#include "GameStart.h"

namespace {

const char* const SPRITES[][2] = {
    {"NeutralCursor", "neutral_cursor.txt"},
    {"ClickedCursor", "clicked_cursor.txt"},
    {"GameStart", "game_start.txt"},
    {"GameOver", "game_over.txt"},
    {"PinBoard", "pin_board.txt"},
    {"Border", "border.txt"},
    {"Spawner", "spawner.txt"},
    {"Bee", "bee.txt"},
    {"Butterfly", "butterfly.txt"},
    {"Quillwing", "quillwing.txt"},
    {"Sequence", "sequence.txt"},
    {"Score", "score.txt"},
    {"SoldTag", "sold_tag.txt"},
};

// A clock that never waits: steps run back to back.
class NoSleep : public qw::TimeSource {
 public:
  long long now() const override { return qw::systemTimeSource().now(); }
  void sleep(long long) override {}
};

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void pressP() {
  qw::EventKeyboard e;
  e.setKey(qw::Keyboard::P);
  e.setKeyboardAction(qw::KEY_PRESSED);
  qw::InputManager::getInstance().injectInput(e);
}

// The world as the game starts it; `press_p`: P is typed in the first step.
void newGame(bool press_p) {
  qw::WorldManager& world = qw::WorldManager::getInstance();
  world.shutDown();
  world.startUp();
  qw::sharedRandom().setSeed(4242);
  new Border;
  new GameStart;
  if (press_p)
    pressP();
}

// Median step time of `steps` steps, in seconds.
double medianStep(int steps) {
  std::vector<double> times;
  qw::GameManager& game = qw::GameManager::getInstance();
  for (int i = 0; i < steps; i++) {
    const Clock::time_point start = Clock::now();
    game.runStep(0);
    times.push_back(seconds(Clock::now() - start));
  }
  return median(times);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: replay_bench DIR (the folder holding tarrowen/)\n");
    return 2;
  }
  qw::GameManager& game = qw::GameManager::getInstance();
  if (game.startUp() != 0)
    return 1;
  qw::LogManager::getInstance().setLogLevel(qw::ERROR);
  std::vector<std::string> data;
  for (const auto& sprite : SPRITES) {
    data.push_back(std::string("tarrowen/sprites/") + sprite[1]);
    qw::ResourceManager::getInstance().loadSprite(data.back(), sprite[0]);
  }
  NoSleep no_sleep;
  game.setTimeSource(&no_sleep);
  const std::string file = "/tmp/qw-replay-bench-" + std::to_string(getpid()) + ".rec";

  // 1. Recording's cost per step: alternating rounds on the same game.
  newGame(true);
  medianStep(300);  // warm up: the field fills with insects
  std::vector<double> off, on;
  for (int round = 0; round < 30; round++) {
    // Which goes first alternates too: the game changes as it goes on.
    for (int half = 0; half < 2; half++) {
      if ((round + half) % 2 == 0) {
        off.push_back(medianStep(60));
        continue;
      }
      qw::Recorder recorder;
      recorder.open(file, "Tarrowen", "bench", data);
      game.setRecorder(&recorder);
      on.push_back(medianStep(60));
      game.setRecorder(nullptr);
      recorder.close();
    }
  }
  const double step_off = median(off), step_on = median(on);
  std::printf("step without recording: %.3f ms (median of 30 rounds of 60)\n", step_off * 1e3);
  std::printf("step with recording:    %.3f ms\n", step_on * 1e3);
  std::printf("recording costs %+.2f %% of a step\n", (step_on / step_off - 1) * 100);

  // 2. A fast replay of 10,000 steps.
  const int steps = 10000;
  newGame(true);
  {
    qw::Recorder recorder;
    recorder.open(file, "Tarrowen", "bench", data);
    game.setRecorder(&recorder);
    for (int i = 0; i < steps; i++)
      game.runStep(0);
    game.setRecorder(nullptr);
    recorder.close();
  }
  game.setTimeSource(nullptr);
  std::vector<double> replays;
  for (int round = 0; round < 3; round++) {
    newGame(false);  // the recording types P
    qw::Replayer replayer;
    if (replayer.open(file, "Tarrowen", "bench", data, true) != 0)
      return 1;
    game.setReplayer(&replayer);
    game.setGameOver(false);
    const Clock::time_point start = Clock::now();
    while (!game.getGameOver())
      game.runStep(0);
    replays.push_back(seconds(Clock::now() - start));
    game.setReplayer(nullptr);
    if (replayer.getOutcome() != qw::Replayer::Outcome::FINISHED) {
      std::fprintf(stderr, "the replay did not finish as recorded\n");
      return 1;
    }
  }
  const double represented = steps * qw::FRAME_TIME_DEFAULT / 1000.0;
  std::printf(
      "fast replay of %d steps: %.2f s (median of 3), %.1f %% of the %.0f s they stand for\n",
      steps, median(replays), median(replays) / represented * 100, represented);
  std::remove(file.c_str());
  game.shutDown();
  return 0;
}
