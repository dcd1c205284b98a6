/*
 * Starts and stops the engine's managers and runs the game loop. startUp() must succeed in full
 * before run() does anything; run() then repeats runStep() until m_game_over is set. A step sends
 * the step event, takes input, updates and draws the world, shows or discards the picture, lets
 * recorder and replayer close the step, and sleeps for what is left of the budget. Time overrun is
 * carried into the next step.
 */
#include <algorithm>

#include <qw/Clock.h>
#include <qw/DisplayManager.h>
#include <qw/EventStep.h>
#include <qw/GameManager.h>
#include <qw/InputManager.h>
#include <qw/LogManager.h>
#include <qw/Recorder.h>
#include <qw/Replayer.h>
#include <qw/ResourceManager.h>
#include <qw/WorldManager.h>

#include "DisplayInternals.h"

namespace qw {

namespace {

const long long STEP_BUDGET_US = FRAME_TIME_DEFAULT * 1000LL;
// The most a step carries into the next: one step's budget.
const long long MAX_CARRY_US = STEP_BUDGET_US;

}  // namespace

GameManager::GameManager() : m_p_time_source(&systemTimeSource()) {
  setType("GameManager");
}

GameManager& GameManager::getInstance() {
  static GameManager instance;
  return instance;
}

int GameManager::startUp() {
  LogManager& log_manager = LogManager::getInstance();
  if (isStarted()) {
    log_manager.writeLog(INFO, "GameManager is already started.");
    return 0;
  }
  // Every manager is started even after a failure; the input manager needs
  // the display, and all of them need the log.
  int failures = 0;
  if (log_manager.startUp() != 0)
    failures++;
  if (DisplayManager::getInstance().startUp() != 0)
    failures++;
  if (InputManager::getInstance().startUp() != 0)
    failures++;
  if (ResourceManager::getInstance().startUp() != 0)
    failures++;
  if (WorldManager::getInstance().startUp() != 0)
    failures++;

  // Marked started even after a failure, so that shutDown() stops what did
  // start; run() only runs after a full start-up.
  m_game_over = false;
  Manager::startUp();
  m_ready = failures == 0;
  if (!m_ready)
    return -1;
  log_manager.writeLog(INFO, "GameManager is started up.");
  return 0;
}

void GameManager::shutDown() {
  LogManager& log_manager = LogManager::getInstance();
  if (!isStarted()) {
    log_manager.writeLog(INFO, "GameManager is already shut down.");
    return;
  }
  log_manager.writeLog(INFO, "GameManager is shutting down.");
  m_game_over = true;
  // Reverse start-up order: objects die while resources, window and log live.
  WorldManager::getInstance().shutDown();
  ResourceManager::getInstance().shutDown();
  InputManager::getInstance().shutDown();
  DisplayManager::getInstance().shutDown();
  log_manager.shutDown();
  m_ready = false;
  Manager::shutDown();
}

void GameManager::run() {
  if (!m_ready) {
    LogManager& log_manager = LogManager::getInstance();
    // Goes to stderr as well, since without a start-up there may be no log to write to.
    log_manager.writeStderr(
        "qw::GameManager::run() called without a successful startUp(); returning at once");
    if (log_manager.isStarted())
      log_manager.writeLog(ERROR,
                           "qw::GameManager::run() - GameManager is not started up. Returning.");
    return;
  }
  // What one step overran, in microseconds, shortens the sleep of the next.
  long long adjust = 0;
  while (!m_game_over)
    adjust = runStep(adjust);
}

long long GameManager::runStep(long long adjust) {
  Clock clock(*m_p_time_source);
  clock.delta();

  LogManager::getInstance().beginStep();
  const EventStep step_event(m_step_count);
  onEvent(&step_event);
  InputManager::getInstance().getInput();
  WorldManager::getInstance().update();
  WorldManager::getInstance().draw();
  if (m_p_replayer == nullptr || m_p_replayer->shouldDraw(m_step_count))
    DisplayManager::getInstance().swapBuffers();
  else
    DisplayInternals::discardFrame(DisplayManager::getInstance());
  // Recorder and replayer are called before m_step_count grows, so they see the number getInput()
  // used for this step's input.
  if (m_p_recorder != nullptr)
    m_p_recorder->endStep(m_step_count);
  // A false result ends the game after this step; the sleep below still takes place.
  if (m_p_replayer != nullptr && !m_p_replayer->endStep(m_step_count))
    m_game_over = true;

  const long long loop_time = clock.split();
  long long planned_sleep = STEP_BUDGET_US - loop_time - adjust;
  if (m_p_replayer != nullptr && m_p_replayer->isFast())
    planned_sleep = 0;  // a fast replay runs its steps back to back
  clock.delta();
  if (planned_sleep > 0)
    m_p_time_source->sleep(planned_sleep);
  const long long actual_sleep = clock.split();
  m_step_count++;

  // Example: a planned sleep of 10000 that lasts 10700 gives 700, which the next step takes off
  // its own sleep. A step 5000 over its budget plans -5000, skips the sleep and gives about 5000.
  const long long oversleep = actual_sleep - planned_sleep;
  // Clamped: waking early is not paid back, and after a long stall the game drops the lost time
  // instead of rushing through many steps.
  return std::clamp(oversleep, 0LL, MAX_CARRY_US);
}

void GameManager::setTimeSource(TimeSource* p_source) {
  // Null brings back the system's time source, so the pointer is never null.
  m_p_time_source = p_source != nullptr ? p_source : &systemTimeSource();
}
TimeSource& GameManager::getTimeSource() const {
  return *m_p_time_source;
}

void GameManager::setRecorder(Recorder* p_recorder) {
  // Only the pointer is kept and the steps use it, so the object must live until it is replaced or
  // set to null.
  m_p_recorder = p_recorder;
}
Recorder* GameManager::getRecorder() const {
  return m_p_recorder;
}
void GameManager::setReplayer(Replayer* p_replayer) {
  m_p_replayer = p_replayer;
}
Replayer* GameManager::getReplayer() const {
  return m_p_replayer;
}

void GameManager::setGameOver(bool new_game_over) {
  // Takes effect between steps: the one under way runs to its end.
  m_game_over = new_game_over;
}
bool GameManager::getGameOver() const {
  return m_game_over;
}
int GameManager::getStepCount() const {
  return m_step_count;
}
int GameManager::getFrameTime() const {
  return m_frame_time;
}

}  // namespace qw
