/*
 * Plays a recording back into the running game and checks that the live world stays the same as
 * the recorded one. open() accepts a recording only if it fits this game, then seeds the shared
 * random generator and takes the current step count as the replay's step 0. From then on
 * deliverInputs() sends the world the inputs due at a step, and endStep() compares the world with
 * the recorded checks until the outcome leaves PLAYING. Both walk their lists with an index that
 * only moves forward, so steps must be passed in rising order.
 */
#include <fstream>
#include <iterator>

#include <qw/DisplayManager.h>
#include <qw/Event.h>
#include <qw/GameManager.h>
#include <qw/LogManager.h>
#include <qw/Random.h>
#include <qw/Replayer.h>
#include <qw/WorldHash.h>
#include <qw/WorldManager.h>

namespace qw {

namespace {

// Reports to both the log and stderr and returns -1, so that open() can refuse in a single return
// statement.
int refuse(const std::string& file, const std::string& why) {
  LogManager& log = LogManager::getInstance();
  log.writeLog(ERROR, "qw::Replayer::open() - Cannot replay '%s': %s. Not replaying.", file.c_str(),
               why.c_str());
  log.writeStderr("cannot replay '%s': %s", file.c_str(), why.c_str());
  return -1;
}

// What differs between the recorded and the live objects, or "".
std::string firstDifference(const Recording::Check& recorded, const Recording::Check& live) {
  const std::size_t n = std::min(recorded.objects.size(), live.objects.size());
  for (std::size_t i = 0; i < n; i++) {
    const Recording::ObjectState& r = recorded.objects[i];
    const Recording::ObjectState& l = live.objects[i];
    // The type is compared before the hash, so that an object of another kind is reported as such
    // and not as one that moved differently.
    if (r.type != l.type)
      return "object " + std::to_string(i) + " is a " + l.type + ", recorded a " + r.type;
    if (r.hash != l.hash)
      return "object " + std::to_string(i) + " (" + l.type +
             ") differs in position, velocity or altitude";
  }
  // Reached only when the shared prefix agrees. With 5 live and 3 recorded objects n is 3, and
  // object 3 is named as the first extra one.
  if (recorded.objects.size() != live.objects.size()) {
    const bool more = live.objects.size() > recorded.objects.size();
    const Recording::ObjectState& extra = more ? live.objects[n] : recorded.objects[n];
    return std::to_string(live.objects.size()) + " objects, recorded " +
           std::to_string(recorded.objects.size()) + "; the first " + (more ? "extra" : "missing") +
           " is object " + std::to_string(n) + " (" + extra.type + ")";
  }
  if (recorded.world_hash != live.world_hash)
    return "the world's hash differs";
  return "";
}

}  // namespace

int Replayer::open(const std::string& file, const std::string& game_name,
                   const std::string& game_version, const std::vector<std::string>& data_files,
                   bool fast) {
  std::ifstream in(file, std::ios::binary);
  if (!in)
    return refuse(file, "the file cannot be opened");
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // tellg() gives -1 on failure, which is refused here too, before anything is read into memory.
  if (size < 0 || size > RECORDING_MAX_BYTES)
    return refuse(file, "larger than " + std::to_string(RECORDING_MAX_BYTES) + " bytes");
  // Measuring the size left the position at the end; without this the text would be empty.
  in.seekg(0);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  Recording recording;
  std::string error;
  if (!recording.parse(text, error))
    return refuse(file, error);
  if (recording.game_name != game_name)
    return refuse(file, "it is a recording of the game '" + recording.game_name.substr(0, 40) +
                            "', not of " + game_name);
  if (recording.game_version != game_version)
    return refuse(file, "it was recorded with version " + recording.game_version.substr(0, 40) +
                            " of " + game_name + ", this is " + game_version);
  const DisplayManager& display = DisplayManager::getInstance();
  if (recording.step_ms != GameManager::getInstance().getFrameTime() ||
      recording.width != display.getHorizontal() || recording.height != display.getVertical())
    return refuse(file, "it was recorded with another step length or grid");
  const std::string data_hash = Recording::hashFiles(data_files);
  if (recording.data_hash != data_hash)
    return refuse(file, "it was recorded with other data files (data hash " +
                            recording.data_hash.substr(0, 40) + ", here " + data_hash + ")");

  // No member changes before this point, so a refused file leaves an earlier replay's state as it
  // was.
  m_recording = std::move(recording);
  m_file = file;
  m_fast = fast;
  m_outcome = Outcome::PLAYING;
  m_next_input = 0;
  m_next_check = 0;
  // Later calls pass the game's own step numbers: opened at count 40, step 43 is step 3 of the
  // recording.
  m_first_step = GameManager::getInstance().getStepCount();
  m_last_step = -1;
  sharedRandom().setSeed(m_recording.seed);
  LogManager::getInstance().writeLog(
      INFO, "qw::Replayer::open() - Replaying '%s': %d steps, seed %u%s.", file.c_str(),
      m_recording.steps, m_recording.seed, fast ? ", fast" : "");
  return 0;
}

void Replayer::deliverInputs(int step) {
  step -= m_first_step;
  const WorldManager& world = WorldManager::getInstance();
  const std::vector<Recording::Input>& inputs = m_recording.inputs;
  while (m_outcome == Outcome::PLAYING && m_next_input < inputs.size() &&
         inputs[m_next_input].step <= step) {
    const Recording::Input& input = inputs[m_next_input++];
    // An input whose step has already passed is used up without being sent.
    if (input.step < step)
      continue;
    const std::unique_ptr<Event> p_event = Recording::toEvent(input);
    world.onEvent(p_event.get());
  }
}

bool Replayer::endStep(int step) {
  if (m_outcome != Outcome::PLAYING)
    return false;
  step -= m_first_step;
  m_last_step = step;
  const std::vector<Recording::Check>& checks = m_recording.checks;
  while (m_next_check < checks.size() && checks[m_next_check].step < step)
    m_next_check++;
  // The index stays on this check after the comparison; the next step's loop skips it, along with
  // any further check for the same step.
  if (m_next_check < checks.size() && checks[m_next_check].step == step) {
    const std::string difference = firstDifference(checks[m_next_check], checkWorld(step));
    if (!difference.empty()) {
      LogManager& log = LogManager::getInstance();
      log.writeLog(ERROR, "qw::Replayer::endStep() - The replay of '%s' diverged at step %d: %s.",
                   m_file.c_str(), step, difference.c_str());
      log.writeStderr("the replay diverged at step %d: %s", step, difference.c_str());
      m_outcome = Outcome::DIVERGED;
      return false;
    }
  }
  // Tested after the comparison, so a difference in the last step still counts as diverged. With
  // 100 steps, step 98 returns true and step 99 ends the replay.
  if (step + 1 < m_recording.steps)
    return true;
  if (m_recording.complete) {
    m_outcome = Outcome::FINISHED;
  } else {
    m_outcome = Outcome::CUT_SHORT;
    LogManager& log = LogManager::getInstance();
    log.writeLog(WARNING, "qw::Replayer::endStep() - '%s' ends at step %d without its end line.",
                 m_file.c_str(), step);
    log.writeStderr("the recording ends at step %d without its end line: it was cut short", step);
  }
  return false;
}

// An outcome already reached is kept.
void Replayer::stop() {
  if (m_outcome == Outcome::PLAYING)
    m_outcome = Outcome::STOPPED;
}

bool Replayer::isFast() const {
  return m_fast;
}

bool Replayer::shouldDraw(int step) const {
  step -= m_first_step;
  // In fast mode the first step, each multiple of DRAW_EVERY and the last step are drawn, so the
  // final picture is shown.
  return !m_fast || step % DRAW_EVERY == 0 || step + 1 >= m_recording.steps;
}

Replayer::Outcome Replayer::getOutcome() const {
  return m_outcome;
}

int Replayer::getSteps() const {
  return m_recording.steps;
}

// Steps count from 0 and the last one starts at -1, giving 0 before any step ends. A step that
// diverged is included.
int Replayer::getStepsPlayed() const {
  return m_last_step + 1;
}

const Recording& Replayer::getRecording() const {
  return m_recording;
}

}  // namespace qw
