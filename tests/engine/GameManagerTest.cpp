// Tests of GameManager and Manager: start-up and shut-down order, the loop
// step (event order, step counts, sleep and carried overrun, on a clock of
// the test's that moves only when told), run() and event broadcast. The
// managers open a window: run under a display (Xvfb).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

#include "FakeTimeSource.h"
#include "TestSupport.h"

namespace {

// Records what the loop does to it into a trace that outlives the object;
// its step handler can take time on the test's clock.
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
    if (p_clock != nullptr)
      p_clock->advance(count == long_step ? long_step_us : work_us);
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

  // The clock the handler's work moves: work_us each step, long_step_us in
  // step long_step.
  qwtest::FakeTimeSource* p_clock = nullptr;
  long long work_us = 0;
  int long_step = -1;
  long long long_step_us = 0;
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

// The managers started, the loop on a clock of the test's.
class GameManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(gm.startUp(), 0);
    gm.setTimeSource(&clock);
  }
  void TearDown() override {
    gm.setTimeSource(nullptr);
    gm.shutDown();
  }

  // A probe whose step handler works `work_us` on the test's clock.
  Probe* worker(long long work_us) {
    Probe* p_probe = new Probe(&trace);
    p_probe->p_clock = &clock;
    p_probe->work_us = work_us;
    return p_probe;
  }

  // One step, with the time it took on the test's clock.
  long long timedStep(long long adjust, long long* p_elapsed_us) {
    const long long before = clock.now();
    const long long result = gm.runStep(adjust);
    *p_elapsed_us = clock.now() - before;
    return result;
  }

  qwtest::ScopedWorkDir dir;
  qw::GameManager& gm = qw::GameManager::getInstance();
  qwtest::FakeTimeSource clock;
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
  qwtest::ScopedWorkDir dir(false);  // no font file, and the game names one that is missing
  ASSERT_EQ(qw::DisplayManager::getInstance().setFontFile("no-such-font.ttf"), 0);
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
                           "Unable to load font file 'no-such-font.ttf'.",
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

// Without a log the terminal gets one line saying why, then nothing more
// through the whole start-up, the game's report and the shut-down. A folder
// where the file would be stops root as well as anyone.
TEST(GameManagerFailedStartUpTest, WithoutALogOneLineThenQuiet) {
  qwtest::ScopedWorkDir dir;
  std::filesystem::create_directory(qw::LOGFILE_NAME);
  qw::GameManager& gm = qw::GameManager::getInstance();
  testing::internal::CaptureStderr();
  EXPECT_EQ(gm.startUp(), -1);
  qw::LogManager::getInstance().writeLog("Error starting GameManager!");
  gm.shutDown();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "cannot open the log file '" + dir.path() +
                "/quillwing.log': Is a directory; start the program in a folder where it can "
                "write quillwing.log\n");
  // The managers that could start did, and stopped again.
  EXPECT_FALSE(gm.isStarted());
  EXPECT_FALSE(qw::WorldManager::getInstance().isStarted());
  EXPECT_TRUE(std::filesystem::is_directory(qw::LOGFILE_NAME));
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
  qwtest::ScopedWorkDir dir(false);  // no font file, and the game names one that is missing
  ASSERT_EQ(qw::DisplayManager::getInstance().setFontFile("no-such-font.ttf"), 0);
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
  Probe* p_probe = worker(0);
  p_probe->long_step = 0;
  p_probe->long_step_us = 40000;
  // 40 ms of work against a 33 ms budget: no sleep, 7 ms carried.
  long long elapsed = 0;
  const long long overrun = timedStep(0, &elapsed);
  EXPECT_EQ(overrun, 7000);
  EXPECT_EQ(elapsed, 40000);
  EXPECT_TRUE(clock.sleeps.empty());

  // The next step sleeps the carried time less, and is back on schedule.
  EXPECT_EQ(timedStep(overrun, &elapsed), 0);
  EXPECT_EQ(elapsed, 26000);
  EXPECT_EQ(clock.sleeps, std::vector<long long>{26000});
}

TEST_F(GameManagerTest, SleepIsTheBudgetLessWorkAndAdjustment) {
  struct Case {
    long long work;
    long long adjust;
    std::vector<long long> sleeps;
    long long result;
  };
  const Case cases[] = {
      {0, 0, {33000}, 0},        {1000, 0, {32000}, 0}, {1000, 10000, {22000}, 0},
      {1000, 31999, {1}, 0},     {1000, 32000, {}, 0},  // nothing left: no sleep, nothing carried
      {1000, 40000, {}, 8000},                          // the excess is carried on
      {40000, 500, {}, 7500},                           // an overrun adds the adjustment
      {1000, 100000, {}, 33000},                        // carried at most one step's budget
      {10000000, 0, {}, 33000},                         // a handler that blocked 10 s
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "work " << c.work << ", adjust " << c.adjust);
    clock.sleeps.clear();
    trace.clear();
    Probe* p_probe = worker(c.work);
    long long elapsed = 0;
    EXPECT_EQ(timedStep(c.adjust, &elapsed), c.result);
    EXPECT_EQ(clock.sleeps, c.sleeps);
    EXPECT_EQ(elapsed, std::max(c.work, 33000 - c.adjust));
    p_probe->p_clock = nullptr;  // works no more in the next case's step
    qw::WorldManager::getInstance().markForDelete(p_probe);
  }
}

TEST_F(GameManagerTest, OversleepIsReturnedAndUndersleepIsNot) {
  struct Case {
    long long oversleep;
    long long result;
  };
  const Case cases[] = {{0, 0}, {150, 150}, {-200, 0}, {33000, 33000}, {10000000, 33000}};
  worker(2000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.oversleep);
    clock.sleeps.clear();
    clock.oversleepBy({c.oversleep});
    long long elapsed = 0;
    EXPECT_EQ(timedStep(0, &elapsed), c.result);
    EXPECT_EQ(clock.sleeps, std::vector<long long>{31000});
    EXPECT_EQ(elapsed, 33000 + c.oversleep);
  }
}

TEST_F(GameManagerTest, OversleepsArePaidBackOverManySteps) {
  const long long work = 2500;
  worker(work);
  const int steps = 90;
  std::vector<long long> extras;
  for (int i = 0; i < steps; i++)
    extras.push_back(i * 337 % 1900);  // 0 .. 1.9 ms, irregular
  clock.oversleepBy(extras);
  const long long start = clock.now();
  long long adjust = 0;
  for (int i = 0; i < steps; i++) {
    SCOPED_TRACE(i);
    const long long previous = adjust;
    adjust = gm.runStep(adjust);
    EXPECT_EQ(clock.sleeps.back(), 33000 - work - previous);
    EXPECT_EQ(adjust, extras[i]);
  }
  ASSERT_EQ(clock.sleeps.size(), static_cast<std::size_t>(steps));
  // Each step pays back the last one's oversleep: the steps add up to the
  // budget exactly, plus what the last step still carries out.
  EXPECT_EQ(clock.now() - start, steps * 33000LL + adjust);
}

// After a stall of 10 s, in a handler or with the process stopped during the
// sleep, one step runs without sleeping, then the loop keeps its pace.
TEST_F(GameManagerTest, CatchUpAfterAStallIsAtMostOneStep) {
  struct Case {
    const char* name;
    bool in_handler;
  };
  const Case cases[] = {{"a handler blocks", true}, {"the process is stopped", false}};
  const long long work = 1000;
  const long long stall = 10000000;
  const int stall_step = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qwtest::FakeTimeSource stalling;
    gm.setTimeSource(&stalling);
    Probe* p_probe = worker(work);
    p_probe->p_clock = &stalling;
    if (c.in_handler) {
      p_probe->long_step = gm.getStepCount() + stall_step;
      p_probe->long_step_us = work + stall;
    } else {
      std::vector<long long> extras(stall_step + 1, 0);
      extras[stall_step] = stall;
      stalling.oversleepBy(extras);
    }
    std::vector<long long> results;
    std::vector<long long> lengths;
    long long adjust = 0;
    for (int i = 0; i < 10; i++) {
      const long long before = stalling.now();
      const std::size_t sleeps_before = stalling.sleeps.size();
      adjust = gm.runStep(adjust);
      results.push_back(adjust);
      lengths.push_back(stalling.sleeps.size() > sleeps_before ? stalling.now() - before : -1);
    }
    // -1: a step that did not sleep.
    const long long stalled = c.in_handler ? -1 : 33000 + stall;
    const std::vector<long long> expected_results = {0, 0, 0, 33000, work, 0, 0, 0, 0, 0};
    const std::vector<long long> expected_lengths = {33000,        33000, 33000, stalled, -1,
                                                     33000 - work, 33000, 33000, 33000,   33000};
    EXPECT_EQ(results, expected_results);
    EXPECT_EQ(lengths, expected_lengths);
    qw::WorldManager::getInstance().markForDelete(p_probe);
    gm.runStep(0);  // deletes the probe
    gm.setTimeSource(&clock);
  }
}

TEST_F(GameManagerTest, RunDoesNothingWhenGameIsOver) {
  new Probe(&trace);
  gm.setGameOver(true);
  const long long before = clock.now();
  gm.run();
  EXPECT_EQ(clock.now(), before);
  EXPECT_TRUE(clock.sleeps.empty());
  EXPECT_EQ(gm.getStepCount(), 0);
  EXPECT_TRUE(trace.empty());
}

TEST_F(GameManagerTest, RunFinishesTheStepThatEndsTheGame) {
  Probe* p_probe = worker(500);
  p_probe->game_over_at_step = 2;
  gm.run();
  EXPECT_EQ(gm.getStepCount(), 3);
  ASSERT_EQ(trace.size(), 6u);
  EXPECT_EQ(trace[4], "probe step 2");
  EXPECT_EQ(trace[5], "probe draw");  // the last step ran to its end
  // ... including its sleep; each result was fed to the next step.
  EXPECT_EQ(clock.sleeps, std::vector<long long>(3, 32500));
}

TEST_F(GameManagerTest, RunFeedsEachOversleepToTheNextStep) {
  Probe* p_probe = worker(500);
  p_probe->game_over_at_step = 3;
  clock.oversleepBy({120, 0, 700, 40});
  gm.run();
  const std::vector<long long> expected = {32500, 32380, 32500, 31800};
  EXPECT_EQ(clock.sleeps, expected);
}

// On the system's clock the steps keep at least their pace: a slow machine
// can only make them longer.
TEST_F(GameManagerTest, ThirtyRealStepsTakeAtLeast990ms) {
  gm.setTimeSource(nullptr);
  EXPECT_EQ(&gm.getTimeSource(), &qw::systemTimeSource());
  Probe* p_probe = new Probe(&trace);
  p_probe->game_over_at_step = 29;
  const long long before = qw::monotonicMicroseconds();
  gm.run();
  const long long elapsed = qw::monotonicMicroseconds() - before;
  EXPECT_EQ(gm.getStepCount(), 30);
  EXPECT_GE(elapsed, 30 * 33000);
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
