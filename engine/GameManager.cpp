#include <cerrno>
#include <ctime>

#include <qw/Clock.h>
#include <qw/DisplayManager.h>
#include <qw/EventStep.h>
#include <qw/GameManager.h>
#include <qw/InputManager.h>
#include <qw/LogManager.h>
#include <qw/ResourceManager.h>
#include <qw/WorldManager.h>

namespace qw {

namespace {

const long long STEP_BUDGET_US = FRAME_TIME_DEFAULT * 1000LL;

// Sleeps for `us` microseconds (> 0), resuming after signals.
void sleepMicroseconds(long long us) {
  timespec request{};
  request.tv_sec = static_cast<time_t>(us / 1000000LL);
  request.tv_nsec = static_cast<long>((us % 1000000LL) * 1000LL);
  timespec remaining{};
  while (nanosleep(&request, &remaining) == -1 && errno == EINTR)
    request = remaining;
}

}  // namespace

GameManager::GameManager() {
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
    log_manager.writeStderr(
        "qw::GameManager::run() called without a successful startUp(); returning at once");
    if (log_manager.isStarted())
      log_manager.writeLog(ERROR,
                           "qw::GameManager::run() - GameManager is not started up. Returning.");
    return;
  }
  long long adjust = 0;
  while (!m_game_over)
    adjust = runStep(adjust);
}

long long GameManager::runStep(long long adjust) {
  Clock clock;
  clock.delta();

  LogManager::getInstance().beginStep();
  const EventStep step_event(m_step_count);
  onEvent(&step_event);
  InputManager::getInstance().getInput();
  WorldManager::getInstance().update();
  WorldManager::getInstance().draw();
  DisplayManager::getInstance().swapBuffers();

  const long long loop_time = clock.split();
  const long long planned_sleep = STEP_BUDGET_US - loop_time - adjust;
  clock.delta();
  if (planned_sleep > 0)
    sleepMicroseconds(planned_sleep);
  const long long actual_sleep = clock.split();
  m_step_count++;

  const long long oversleep = actual_sleep - planned_sleep;
  return oversleep < 0 ? 0 : oversleep;
}

void GameManager::setGameOver(bool new_game_over) {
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
