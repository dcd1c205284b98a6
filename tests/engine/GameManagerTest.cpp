// Tests of GameManager and Manager: start-up and shut-down order, the loop
// step (event order, step counts, sleep and carried overrun), run() and event
// broadcast. The managers open a window: run under a display (Xvfb).

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include <qw/Clock.h>
#include <qw/DisplayManager.h>
#include <qw/Event.h>
#include <qw/EventStep.h>
#include <qw/GameManager.h>
#include <qw/InputManager.h>
#include <qw/LogManager.h>
#include <qw/Object.h>
#include <qw/ResourceManager.h>
#include <qw/WorldManager.h>

#include "TestSupport.h"

namespace {

void sleepMs(long ms) {
  timespec t{0, ms * 1000000L};
  nanosleep(&t, nullptr);
}

// Records what the loop does to it into a trace that outlives the object.
class Probe : public qw::Object {
 public:
  explicit Probe(std::vector<std::string>* p_trace, std::string name = "probe")
      : m_p_trace(p_trace), m_name(std::move(name)) {}
  ~Probe() override { m_p_trace->push_back(m_name + " deleted"); }

  int eventHandler(const qw::Event* p_e) override {
    // Window input (pointer moves under the virtual display) is not traced.
    if (p_e->getType() == "custom")
      m_p_trace->push_back(m_name + " custom");
    if (p_e->getType() != qw::STEP_EVENT)
      return 0;
    const int count = static_cast<const qw::EventStep*>(p_e)->getStepCount();
    m_p_trace->push_back(m_name + " step " + std::to_string(count));
    if (count == sleep_at_step)
      sleepMs(40);
    if (count == delete_at_step)
      qw::WorldManager::getInstance().markForDelete(this);
    if (count == game_over_at_step)
      qw::GameManager::getInstance().setGameOver(true);
    if (count == spawn_at_step)
      new Probe(m_p_trace, m_name + "'s child");
    return 1;
  }

  int draw() override {
    m_p_trace->push_back(m_name + " draw");
    return 0;
  }

  int sleep_at_step = -1;
  int delete_at_step = -1;
  int game_over_at_step = -1;
  int spawn_at_step = -1;

 private:
  std::vector<std::string>* m_p_trace;
  std::string m_name;
};

// Index of the line in the log, -1 when missing.
int lineIndex(const std::vector<std::string>& lines, const std::string& line) {
  const auto it = std::find(lines.begin(), lines.end(), line);
  return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
}

// Each line is present exactly once, in the given order.
void expectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& order) {
  int previous = -1;
  for (const std::string& line : order) {
    SCOPED_TRACE(line);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1);
    const int index = lineIndex(lines, line);
    EXPECT_GT(index, previous);
    previous = index;
  }
}

const std::vector<std::string> START_ORDER = {
    "LogManager is started up.",   "DisplayManager is started up.",
    "InputManager is started up.", "ResourceManager is started up.",
    "WorldManager is started up.", "GameManager is started up.",
};
const std::vector<std::string> SHUT_DOWN_ORDER = {
    "GameManager is shutting down.",     "WorldManager is shutting down.",
    "ResourceManager is shutting down.", "InputManager is shutting down.",
    "DisplayManager is shutting down.",  "LogManager is shutting down.",
};

class GameManagerTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(gm.startUp(), 0); }
  void TearDown() override { gm.shutDown(); }

  // One step, timed from outside like the loop would see it.
  long long timedStep(long long adjust, long long* p_elapsed_us) {
    qw::Clock clock;
    const long long result = gm.runStep(adjust);
    *p_elapsed_us = clock.split();
    return result;
  }

  // How long a light step works when it does not sleep: an adjustment of a
  // whole budget leaves no sleep, so runStep returns its own work time. Runs
  // a first step before, since the window's first frame may be slow.
  long long lightStepWork() {
    gm.runStep(0);
    return gm.runStep(33000);
  }

  // Allowed scheduling noise of one step, in microseconds.
  static constexpr long long SLACK_US = 8000;

  qwtest::ScopedWorkDir dir;
  qw::GameManager& gm = qw::GameManager::getInstance();
  std::vector<std::string> trace;
};

TEST(GameManagerInitialTest, DefaultsBeforeStartUp) {
  qw::GameManager& gm = qw::GameManager::getInstance();
  EXPECT_EQ(gm.getType(), "GameManager");
  EXPECT_FALSE(gm.isStarted());
  EXPECT_FALSE(gm.getGameOver());
  EXPECT_EQ(gm.getStepCount(), 0);
  EXPECT_EQ(gm.getFrameTime(), 33);
  EXPECT_EQ(qw::FRAME_TIME_DEFAULT, 33);
  gm.setGameOver();
  EXPECT_TRUE(gm.getGameOver());
  gm.setGameOver(false);
  EXPECT_FALSE(gm.getGameOver());
}

TEST_F(GameManagerTest, StartsAndStopsManagersInOrder) {
  EXPECT_TRUE(gm.isStarted());
  EXPECT_FALSE(gm.getGameOver());
  EXPECT_TRUE(qw::LogManager::getInstance().isStarted());
  EXPECT_TRUE(qw::DisplayManager::getInstance().isStarted());
  EXPECT_TRUE(qw::InputManager::getInstance().isStarted());
  EXPECT_TRUE(qw::ResourceManager::getInstance().isStarted());
  EXPECT_TRUE(qw::WorldManager::getInstance().isStarted());

  // Objects left in the world are deleted by the shut-down, while the log runs.
  new Probe(&trace);
  gm.shutDown();
  EXPECT_EQ(trace, std::vector<std::string>{"probe deleted"});
  EXPECT_FALSE(gm.isStarted());
  EXPECT_TRUE(gm.getGameOver());
  EXPECT_FALSE(qw::LogManager::getInstance().isStarted());
  EXPECT_FALSE(qw::DisplayManager::getInstance().isStarted());
  EXPECT_FALSE(qw::InputManager::getInstance().isStarted());
  EXPECT_FALSE(qw::ResourceManager::getInstance().isStarted());
  EXPECT_FALSE(qw::WorldManager::getInstance().isStarted());
  EXPECT_TRUE(qw::WorldManager::getInstance().getAllObjects().isEmpty());

  const std::vector<std::string> lines = qwtest::logMessages();
  expectInOrder(lines, START_ORDER);
  expectInOrder(lines, SHUT_DOWN_ORDER);
  EXPECT_LT(lineIndex(lines, START_ORDER.back()), lineIndex(lines, SHUT_DOWN_ORDER.front()));
  for (const std::vector<std::string>* p_order : {&START_ORDER, &SHUT_DOWN_ORDER}) {
    for (const std::string& line : *p_order)
      EXPECT_EQ(qwtest::logLevelOf(line), "INFO") << line;
  }
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "LogManager is started up.");
  EXPECT_EQ(lines.back(), "LogManager is shutting down.");
}

TEST_F(GameManagerTest, SecondStartUpOnlyLogs) {
  EXPECT_EQ(gm.startUp(), 0);
  EXPECT_TRUE(gm.isStarted());
  gm.shutDown();
  EXPECT_EQ(qwtest::logCount("GameManager is already started."), 1);
  EXPECT_EQ(qwtest::logLevelOf("GameManager is already started."), "INFO");
  for (const std::string& line : START_ORDER)
    EXPECT_EQ(qwtest::logCount(line), 1) << line;
  for (const char* name :
       {"LogManager", "DisplayManager", "InputManager", "ResourceManager", "WorldManager"}) {
    EXPECT_EQ(qwtest::logCount(std::string(name) + " is already started."), 0) << name;
  }
}

TEST(GameManagerShutDownTest, WithoutStartUpOnlyLogs) {
  qwtest::ScopedWorkDir dir;
  qw::LogManager& log = qw::LogManager::getInstance();
  qw::GameManager& gm = qw::GameManager::getInstance();
  ASSERT_EQ(log.startUp(), 0);
  ASSERT_EQ(qw::WorldManager::getInstance().startUp(), 0);
  gm.shutDown();
  EXPECT_FALSE(gm.getGameOver());
  EXPECT_TRUE(log.isStarted());  // not shut down by the game manager
  EXPECT_TRUE(qw::WorldManager::getInstance().isStarted());
  qw::WorldManager::getInstance().shutDown();
  log.shutDown();
  const std::vector<std::string> expected = {
      "LogManager is started up.",         "WorldManager is started up.",
      "GameManager is already shut down.", "WorldManager is shutting down.",
      "LogManager is shutting down.",
  };
  EXPECT_EQ(qwtest::logMessages(), expected);
  EXPECT_EQ(qwtest::logLevelOf("GameManager is already shut down."), "INFO");
}

TEST(GameManagerFailedStartUpTest, MissingFontFailsDisplayAndInput) {
  qwtest::ScopedWorkDir dir(false);  // no font file
  qw::GameManager& gm = qw::GameManager::getInstance();
  EXPECT_EQ(gm.startUp(), -1);
  // The sequence went on to its end.
  EXPECT_TRUE(gm.isStarted());
  EXPECT_TRUE(qw::LogManager::getInstance().isStarted());
  EXPECT_FALSE(qw::DisplayManager::getInstance().isStarted());
  EXPECT_FALSE(qw::InputManager::getInstance().isStarted());
  EXPECT_TRUE(qw::ResourceManager::getInstance().isStarted());
  EXPECT_TRUE(qw::WorldManager::getInstance().isStarted());
  gm.shutDown();
  EXPECT_FALSE(gm.isStarted());

  const std::vector<std::string> lines = qwtest::logMessages();
  expectInOrder(lines, {
                           "LogManager is started up.",
                           "Unable to load font file 'qw-font.ttf'.",
                           "DisplayManager is not started. Starting up InputManager requires "
                           "DisplayManager to be started.",
                           "ResourceManager is started up.",
                           "WorldManager is started up.",
                           "GameManager is shutting down.",
                       });
  EXPECT_EQ(qwtest::logCount("DisplayManager is started up."), 0);
  EXPECT_EQ(qwtest::logCount("InputManager is started up."), 0);
  EXPECT_EQ(qwtest::logCount("GameManager is started up."), 0);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "LogManager is shutting down.");
}

const char RUN_REFUSED[] =
    "qw::GameManager::run() called without a successful startUp(); returning at once\n";
const char RUN_REFUSED_LOG[] = "qw::GameManager::run() - GameManager is not started up. Returning.";

// run() on a game manager that is not ready runs no step (it would loop for
// ever: the game-over flag is false) and says so on standard error.
void expectRunRefused() {
  qw::GameManager& gm = qw::GameManager::getInstance();
  ASSERT_FALSE(gm.getGameOver());
  const int steps = gm.getStepCount();
  testing::internal::CaptureStderr();
  gm.run();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), RUN_REFUSED);
  EXPECT_EQ(gm.getStepCount(), steps);
}

TEST(GameManagerRunTest, WithoutStartUpReturnsAtOnce) {
  qwtest::ScopedWorkDir dir;
  expectRunRefused();
}

TEST(GameManagerRunTest, AfterAFailedStartUpReturnsAtOnce) {
  qwtest::ScopedWorkDir dir(false);  // no font file
  qw::GameManager& gm = qw::GameManager::getInstance();
  ASSERT_EQ(gm.startUp(), -1);
  std::vector<std::string> trace;
  new Probe(&trace);
  expectRunRefused();
  EXPECT_TRUE(trace.empty());
  gm.shutDown();
  EXPECT_EQ(qwtest::logCount(RUN_REFUSED_LOG), 1);
  EXPECT_EQ(qwtest::logLevelOf(RUN_REFUSED_LOG), "ERROR");
}

TEST(GameManagerRunTest, AfterShutDownReturnsAtOnce) {
  qwtest::ScopedWorkDir dir;
  qw::GameManager& gm = qw::GameManager::getInstance();
  ASSERT_EQ(gm.startUp(), 0);
  gm.shutDown();
  gm.setGameOver(false);
  expectRunRefused();
}

TEST_F(GameManagerTest, StepRunsPhasesInOrder) {
  Probe* p_a = new Probe(&trace, "a");
  new Probe(&trace, "b");
  p_a->delete_at_step = 1;  // marked in the step event, deleted before drawing
  for (int i = 0; i < 3; i++)
    gm.runStep(0);
  EXPECT_EQ(gm.getStepCount(), 3);
  const std::vector<std::string> expected = {
      "a step 0", "b step 0", "a draw",    "b draw",  //
      "a step 1", "b step 1", "a deleted", "b draw",  //
      "b step 2", "b draw",
  };
  EXPECT_EQ(trace, expected);
}

TEST_F(GameManagerTest, StepEventsCountFromZero) {
  new Probe(&trace);
  std::vector<std::string> expected;
  for (int n = 0; n < 5; n++) {
    EXPECT_EQ(gm.getStepCount(), n);
    gm.runStep(0);
    expected.push_back("probe step " + std::to_string(n));
    expected.push_back("probe draw");
  }
  EXPECT_EQ(gm.getStepCount(), 5);
  EXPECT_EQ(trace, expected);
}

TEST_F(GameManagerTest, OverrunIsReturnedAndMadeUpNextStep) {
  Probe* p_probe = new Probe(&trace);
  p_probe->sleep_at_step = 2;
  const long long work = lightStepWork();
  long long elapsed = 0;
  const long long overrun = timedStep(0, &elapsed);
  // 40 ms of work against a 33 ms budget: no sleep, 7 ms (plus the loop's own
  // work) carried.
  EXPECT_GE(overrun, 7000);
  EXPECT_LT(overrun, 7000 + work + SLACK_US);
  EXPECT_GE(elapsed, 40000);
  EXPECT_LT(elapsed, 40000 + work + SLACK_US);

  // The next (light) step sleeps the carried time less.
  const long long next = timedStep(overrun, &elapsed);
  EXPECT_GE(elapsed, 33000 - overrun);
  EXPECT_LT(elapsed, 33000 - overrun + SLACK_US);
  EXPECT_GE(next, 0);
  EXPECT_LT(next, SLACK_US);
}

TEST_F(GameManagerTest, OverrunAddsTheAdjustment) {
  Probe* p_probe = new Probe(&trace);
  p_probe->sleep_at_step = 2;
  const long long work = lightStepWork();
  long long elapsed = 0;
  const long long overrun = timedStep(500, &elapsed);
  EXPECT_GE(overrun, 7500);
  EXPECT_LT(overrun, 7500 + work + SLACK_US);
  EXPECT_LT(elapsed, 40000 + work + SLACK_US);  // no sleep
}

TEST_F(GameManagerTest, AdjustmentShortensTheSleep) {
  const long long work = lightStepWork();
  // Light steps: the sleep is the budget less the work and the adjustment;
  // with nothing left there is no sleep and the excess is carried on.
  const long long adjustments[] = {0, 10000, 20000, 33000, 100000};
  for (long long adjust : adjustments) {
    SCOPED_TRACE(adjust);
    long long elapsed = 0;
    const long long result = timedStep(adjust, &elapsed);
    const long long budget_left = 33000 - adjust;
    EXPECT_GE(elapsed, std::max(budget_left, 0LL));
    EXPECT_LT(elapsed, std::max(budget_left, work) + SLACK_US);
    EXPECT_GE(result, std::max(-budget_left, 0LL));
    EXPECT_LT(result, std::max(-budget_left, 0LL) + work + SLACK_US);
  }
}

TEST_F(GameManagerTest, LightStepsAreNeverNegativeAndAverage33ms) {
  new Probe(&trace);
  const int steps = 20;
  const long long carried_in = gm.runStep(0);
  long long adjust = carried_in;
  qw::Clock clock;
  for (int i = 0; i < steps; i++) {
    long long elapsed = 0;
    adjust = timedStep(adjust, &elapsed);
    ASSERT_GE(adjust, 0) << "step " << i;
    ASSERT_LT(adjust, SLACK_US) << "step " << i;
    EXPECT_GE(elapsed, 33000 - SLACK_US) << "step " << i;
  }
  // Each step pays back the previous step's oversleep, so the steps add up to
  // the budget, less what was carried in, plus what is still carried out.
  const double mean_ms = static_cast<double>(clock.split() + carried_in - adjust) / 1000.0 / steps;
  EXPECT_NEAR(mean_ms, 33.0, 0.25);
}

TEST_F(GameManagerTest, RunDoesNothingWhenGameIsOver) {
  new Probe(&trace);
  gm.setGameOver(true);
  qw::Clock clock;
  gm.run();
  EXPECT_LT(clock.split(), 5000);
  EXPECT_EQ(gm.getStepCount(), 0);
  EXPECT_TRUE(trace.empty());
}

TEST_F(GameManagerTest, RunFinishesTheStepThatEndsTheGame) {
  Probe* p_probe = new Probe(&trace);
  p_probe->game_over_at_step = 2;
  qw::Clock clock;
  gm.run();
  const long long elapsed = clock.split();
  EXPECT_EQ(gm.getStepCount(), 3);
  ASSERT_EQ(trace.size(), 6u);
  EXPECT_EQ(trace[4], "probe step 2");
  EXPECT_EQ(trace[5], "probe draw");     // the last step ran to its end
  EXPECT_GE(elapsed, 3 * 33000 - 4000);  // ... including its sleep
  EXPECT_LT(elapsed, 3 * 33000 + 10000);
}

TEST(ManagerOnEventTest, DeliversToEveryObjectPresentAtTheStart) {
  qwtest::ScopedWorkDir dir;
  ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
  ASSERT_EQ(qw::WorldManager::getInstance().startUp(), 0);
  const qw::GameManager& gm = qw::GameManager::getInstance();
  const qw::WorldManager& world = qw::WorldManager::getInstance();
  std::vector<std::string> trace;
  qw::Event event;
  event.setType("custom");

  EXPECT_EQ(gm.onEvent(&event), 0);
  EXPECT_EQ(world.onEvent(&event), 0);

  new Probe(&trace, "a");
  Probe* p_b = new Probe(&trace, "b");
  p_b->spawn_at_step = 0;
  const qw::EventStep step(0);
  EXPECT_EQ(gm.onEvent(&step), 2);  // b's child was created during delivery
  EXPECT_EQ(world.onEvent(&event), 3);
  const std::vector<std::string> expected = {"a step 0", "b step 0", "a custom", "b custom",
                                             "b's child custom"};
  EXPECT_EQ(trace, expected);

  qw::WorldManager::getInstance().shutDown();
  qw::LogManager::getInstance().shutDown();
}

TEST(ManagerTest, BaseStartAndStopOnlyFlipTheFlag) {
  qw::Manager manager;
  EXPECT_EQ(manager.getType(), "Manager");
  EXPECT_FALSE(manager.isStarted());
  EXPECT_EQ(manager.startUp(), 0);
  EXPECT_TRUE(manager.isStarted());
  EXPECT_EQ(manager.startUp(), 0);
  EXPECT_TRUE(manager.isStarted());
  manager.shutDown();
  EXPECT_FALSE(manager.isStarted());
  manager.setType("Renamed");
  EXPECT_EQ(manager.getType(), "Renamed");
}

}  // namespace
