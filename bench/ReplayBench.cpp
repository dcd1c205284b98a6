// What recording costs a step of Tarrowen, and how fast a fast replay runs.
// Starts the engine (needs a display) in DIR, which holds the "tarrowen" data
// (the repository's root), and plays a game with nobody at the mouse: P, then
// the spawners' insects cross the field.
//  1. Recording: steps alternate with and without the recorder (a pointer
//     move each step); prints the medians over 15 rounds of each kind's mean
//     step time and of their ratio.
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
#include <qw/EventMouse.h>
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

  // 1. Recording's cost per step: the recorder is handed to the game manager
  // on every other step, so each step with it has a neighbour without it in
  // nearly the same world. It records from an even step on, so the world's
  // hash (every 30th step) falls on steps with it. A pointer move each step
  // stands for a player at the mouse. Means of each round's steps (the hash
  // costs one step in 30), medians over the rounds.
  newGame(true);
  medianStep(300);  // warm up: the field fills with insects
  if (game.getStepCount() % 2 != 0)
    game.runStep(0);
  qw::Recorder recorder;
  recorder.open(file, "Tarrowen", "bench", data);
  std::vector<double> off, on, ratio;
  for (int round = 0; round < 15; round++) {
    double with = 0, without = 0;
    for (int i = 0; i < 600; i++) {
      qw::EventMouse move;
      move.setMouseAction(qw::MOVED);
      move.setMousePosition(qw::Vector(static_cast<float>(i % 100) + 10.5f, 20.25f));
      qw::InputManager::getInstance().injectInput(move);
      const bool recording = game.getStepCount() % 2 == 0;
      game.setRecorder(recording ? &recorder : nullptr);
      const Clock::time_point start = Clock::now();
      game.runStep(0);
      (recording ? with : without) += seconds(Clock::now() - start);
    }
    on.push_back(with / 300);
    off.push_back(without / 300);
    ratio.push_back(with / without);
  }
  game.setRecorder(nullptr);
  recorder.close();
  std::printf("step without recording: %.3f ms (median of 15 rounds, the mean of 300 steps each)\n",
              median(off) * 1e3);
  std::printf("step with recording:    %.3f ms\n", median(on) * 1e3);
  std::printf("recording costs %+.2f %% of a step (median of the rounds' ratios)\n",
              (median(ratio) - 1) * 100);

  // 2. A fast replay of 10,000 steps.
  const int steps = 10000;
  newGame(true);
  {
    qw::Recorder long_recording;
    long_recording.open(file, "Tarrowen", "bench", data);
    game.setRecorder(&long_recording);
    for (int i = 0; i < steps; i++)
      game.runStep(0);
    game.setRecorder(nullptr);
    long_recording.close();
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
