/*
 * Writes a recording to disk as text while the game runs: a header when opened, a line per
 * recorded input, world checks at intervals, and an end line with the step count. Output goes
 * through write(), which on failure closes the file and sets m_p_file to null, so that pointer is
 * the state the other methods test. Step numbers in the file count from m_first_step, not from the
 * game's own counter.
 */
#include <cerrno>
#include <cstring>

#include <qw/DisplayManager.h>
#include <qw/GameManager.h>
#include <qw/LogManager.h>
#include <qw/Random.h>
#include <qw/Recorder.h>
#include <qw/Version.h>
#include <qw/WorldHash.h>

namespace qw {

Recorder::~Recorder() {
  if (m_p_file != nullptr)
    std::fclose(m_p_file);
}

int Recorder::open(const std::string& file, const std::string& game_name,
                   const std::string& game_version, const std::vector<std::string>& data_files) {
  LogManager& log = LogManager::getInstance();
  if (m_p_file != nullptr)
    std::fclose(m_p_file);
  m_file = file;
  m_p_file = std::fopen(file.c_str(), "w");
  if (m_p_file == nullptr) {
    const char* reason = std::strerror(errno);
    log.writeLog(ERROR, "qw::Recorder::open() - Cannot create recording '%s': %s. Not recording.",
                 file.c_str(), reason);
    log.writeStderr("cannot record into '%s': %s", file.c_str(), reason);
    return -1;
  }
  // Taken before any event arrives, since later lines subtract it: opened at game step 500, an
  // input at step 503 is written as step 3.
  m_first_step = GameManager::getInstance().getStepCount();
  Recording header;
  header.engine_version = VERSION_STRING;
  header.game_name = game_name;
  header.game_version = game_version;
  header.seed = sharedRandom().getSeed();
  header.step_ms = GameManager::getInstance().getFrameTime();
  header.width = DisplayManager::getInstance().getHorizontal();
  header.height = DisplayManager::getInstance().getVertical();
  header.data_hash = Recording::hashFiles(data_files);
  write(header.headerText());
  // A failed write() has already closed the file and reported the reason, so only the result is
  // left to pass on.
  if (m_p_file == nullptr)
    return -1;
  log.writeLog(INFO, "qw::Recorder::open() - Recording into '%s' with seed %u.", file.c_str(),
               header.seed);
  return 0;
}

int Recorder::getSteps() const {
  return m_p_file != nullptr ? GameManager::getInstance().getStepCount() - m_first_step : m_steps;
}

bool Recorder::isOpen() const {
  return m_p_file != nullptr;
}

void Recorder::recordInput(int step, const Event& event) {
  Recording::Input input;
  if (m_p_file != nullptr && Recording::toInput(event, step - m_first_step, input))
    write(Recording::inputLine(input));
}

void Recorder::endStep(int step) {
  step -= m_first_step;
  // The remainder is taken after the subtraction, so step 0 of the recording gets a check whatever
  // step the game was at.
  if (m_p_file == nullptr || step % RECORDING_CHECK_EVERY != 0)
    return;
  write(Recording::checkLines(checkWorld(step)));
}

int Recorder::close() {
  if (m_p_file == nullptr)
    return -1;
  // Kept before the file goes away, because getSteps() answers from m_steps once m_p_file is null.
  m_steps = GameManager::getInstance().getStepCount() - m_first_step;
  write("end " + std::to_string(m_steps) + "\n");
  // The end line itself may have failed, and write() then closed the file; a second fclose() on it
  // must not happen.
  if (m_p_file == nullptr)
    return -1;
  const bool closed = std::fclose(m_p_file) == 0;
  m_p_file = nullptr;
  return closed ? 0 : -1;
}

// Writes and flushes; on a failure says so once and stops recording.
void Recorder::write(const std::string& text) {
  if (std::fputs(text.c_str(), m_p_file) >= 0 && std::fflush(m_p_file) == 0)
    return;
  const char* reason = std::strerror(errno);
  LogManager& log = LogManager::getInstance();
  log.writeLog(ERROR, "qw::Recorder::write() - Cannot write recording '%s': %s. Recording stops.",
               m_file.c_str(), reason);
  log.writeStderr("cannot write the recording '%s': %s; recording stops", m_file.c_str(), reason);
  std::fclose(m_p_file);
  m_p_file = nullptr;
}

}  // namespace qw
