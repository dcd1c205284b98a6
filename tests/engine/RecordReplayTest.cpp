// Tests of recording and replaying a game through the loop itself: a small
// world whose objects follow input and random draws is recorded with
// injected input, then played again from the file. Runs without a window, on
// a clock of the test's.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <qw/EventKeyboard.h>
#include <qw/EventMouse.h>
#include <qw/EventStep.h>
#include <qw/EventText.h>
#include <qw/GameManager.h>
#include <qw/InputManager.h>
#include <qw/LogManager.h>
#include <qw/Object.h>
#include <qw/Random.h>
#include <qw/Recorder.h>
#include <qw/Replayer.h>
#include <qw/WorldManager.h>

#include "FakeTimeSource.h"
#include "TestSupport.h"

namespace {

// From this step on, walkers turn the other way: a rule that changed.
int g_twist_at_step = -1;
int g_steps_seen = 0;

// Drifts by a random step each step; arrow keys and typed characters push
// it; a click makes another walker there.
class Walker : public qw::Object {
 public:
  explicit Walker(qw::Vector at) {
    setType("Walker");
    setPosition(at);
  }
  int eventHandler(const qw::Event* p_e) override {
    const std::string type = p_e->getType();
    if (type == qw::STEP_EVENT) {
      const int step = static_cast<const qw::EventStep*>(p_e)->getStepCount();
      float dx = static_cast<float>(qw::sharedRandom().next() % 3 - 1) * 0.25f;
      if (g_twist_at_step >= 0 && step - g_steps_seen >= g_twist_at_step)
        dx = -dx;
      setVelocity(qw::Vector(dx + m_push, 0.1f));
      return 1;
    }
    if (type == qw::KEYBOARD_EVENT) {
      const auto* p_k = static_cast<const qw::EventKeyboard*>(p_e);
      if (p_k->getKeyboardAction() == qw::KEY_PRESSED && p_k->getKey() == qw::Keyboard::RIGHT_ARROW)
        m_push += 0.5f;
      return 1;
    }
    if (type == qw::TEXT_EVENT) {
      m_push -= static_cast<float>(static_cast<const qw::EventText*>(p_e)->getCodePoint() % 7) / 8;
      return 1;
    }
    if (type == qw::MOUSE_EVENT) {
      const auto* p_m = static_cast<const qw::EventMouse*>(p_e);
      if (p_m->getMouseAction() == qw::BUTTON_PRESSED && m_first)
        (new Walker(p_m->getMousePosition()))->m_first = false;
      return 1;
    }
    return 0;
  }
  bool m_first = true;
  float m_push = 0;
};

std::string positions() {
  std::ostringstream out;
  const qw::ObjectList all = qw::WorldManager::getInstance().getAllObjects();
  for (int i = 0; i < all.getCount(); i++)
    out << all[i]->getPosition().getX() << "," << all[i]->getPosition().getY() << " ";
  return out.str();
}

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class RecordReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
    qw::LogManager::getInstance().setFlush(true);
    ASSERT_EQ(world().startUp(), 0);
    game().setTimeSource(&m_clock);
    game().setGameOver(false);
    m_dir.writeFile("data/a.txt", "one");
    m_dir.writeFile("data/b.txt", "two");
  }
  void TearDown() override {
    game().setRecorder(nullptr);
    game().setReplayer(nullptr);
    game().setTimeSource(nullptr);
    world().shutDown();
    qw::LogManager::getInstance().shutDown();
    g_twist_at_step = -1;
  }

  static qw::GameManager& game() { return qw::GameManager::getInstance(); }
  static qw::WorldManager& world() { return qw::WorldManager::getInstance(); }

  const std::vector<std::string> m_data = {"data/a.txt", "data/b.txt"};

  // A fresh world: one walker in the middle.
  void freshWorld() {
    world().shutDown();
    ASSERT_EQ(world().startUp(), 0);
    new Walker(qw::Vector(64, 24));
    g_steps_seen = game().getStepCount();
  }

  // Records 200 steps with input injected along the way; returns the
  // positions after the last step.
  std::string record(const std::string& file) {
    qw::sharedRandom().setSeed(2027);
    freshWorld();
    qw::Recorder recorder;
    EXPECT_EQ(recorder.open(file, "Walkers", "1.0", m_data), 0);
    game().setRecorder(&recorder);
    qw::InputManager& input = qw::InputManager::getInstance();
    for (int step = 0; step < 200; step++) {
      if (step % 17 == 3) {
        qw::EventKeyboard key;
        key.setKey(qw::Keyboard::RIGHT_ARROW);
        key.setKeyboardAction(qw::KEY_PRESSED);
        input.injectInput(key);
      }
      if (step == 40 || step == 41) {
        qw::EventMouse click;
        click.setMouseAction(qw::BUTTON_PRESSED);
        click.setMouseButton(qw::Mouse::LEFT);
        click.setMousePosition(qw::Vector(10.125f, 3.1f));
        input.injectInput(click);
      }
      if (step == 90)
        input.injectInput(qw::EventText('x'));
      game().runStep(0);
    }
    game().setRecorder(nullptr);
    EXPECT_EQ(recorder.getSteps(), 200);
    EXPECT_EQ(recorder.close(), 0);
    return positions();
  }

  // Replays `file` on a fresh world until the replay ends (at most 1000 steps).
  qw::Replayer::Outcome replay(const std::string& file, bool fast = false) {
    qw::sharedRandom().setSeed(1);  // the replay must set the recorded seed
    freshWorld();
    qw::Replayer replayer;
    EXPECT_EQ(replayer.open(file, "Walkers", "1.0", m_data, fast), 0);
    game().setReplayer(&replayer);
    game().setGameOver(false);
    for (int i = 0; i < 1000 && !game().getGameOver(); i++)
      game().runStep(0);
    game().setReplayer(nullptr);
    m_steps_played = replayer.getStepsPlayed();
    game().setGameOver(false);
    return replayer.getOutcome();
  }

  qwtest::FakeTimeSource m_clock;
  qwtest::ScopedWorkDir m_dir;
  int m_steps_played = 0;
};

TEST_F(RecordReplayTest, AReplayEndsInTheRecordedWorld) {
  const std::string recorded = record("walk.rec");
  ASSERT_NE(recorded.find(' '), recorded.rfind(' '));  // the click made a second walker
  EXPECT_EQ(replay("walk.rec"), qw::Replayer::Outcome::FINISHED);
  EXPECT_EQ(m_steps_played, 200);
  EXPECT_EQ(positions(), recorded);
  // A normal replay keeps the pace; a fast one never sleeps.
  EXPECT_FALSE(m_clock.sleeps.empty());
  m_clock.sleeps.clear();
  EXPECT_EQ(replay("walk.rec", true), qw::Replayer::Outcome::FINISHED);
  EXPECT_EQ(positions(), recorded);
  EXPECT_TRUE(m_clock.sleeps.empty());
}

TEST_F(RecordReplayTest, TheFileHoldsTheEventsTheHashesAndTheEnd) {
  record("walk.rec");
  const std::string text = slurp("walk.rec");
  EXPECT_EQ(text.compare(0, 22, "quillwing-recording 1\n"), 0);
  EXPECT_NE(text.find("\nseed=2027\n"), std::string::npos);
  EXPECT_NE(text.find("\nk 3 0 63\n"), std::string::npos);  // RIGHT_ARROW at step 3
  EXPECT_NE(text.find("\nm 40 0 0 10.125 3.0999999"), std::string::npos);
  EXPECT_NE(text.find("\nt 90 120\n"), std::string::npos);
  EXPECT_NE(text.find("\nh 0 1 "), std::string::npos);
  EXPECT_NE(text.find("\nh 180 3 "), std::string::npos);
  EXPECT_NE(text.find("\no 2 Walker "), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 8), "end 200\n");
}

// The rules changed after the recording: the first checked step after the
// change names the first walker that moved otherwise, and the replay stops.
TEST_F(RecordReplayTest, ADivergenceNamesTheStepAndTheObject) {
  record("walk.rec");
  g_twist_at_step = 100;
  testing::internal::CaptureStderr();
  EXPECT_EQ(replay("walk.rec"), qw::Replayer::Outcome::DIVERGED);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(m_steps_played, 121);  // steps 0 to 120
  const std::string line =
      "the replay diverged at step 120: object 0 (Walker) differs in position, velocity or "
      "altitude";
  EXPECT_EQ(err, line + "\n");
  EXPECT_TRUE(
      qwtest::logHas("qw::Replayer::endStep() - The replay of 'walk.rec' diverged at "
                     "step 120: object 0 (Walker) differs in position, velocity or "
                     "altitude."));
}

TEST_F(RecordReplayTest, ACutShortRecordingPlaysToItsEndAndSaysSo) {
  record("walk.rec");
  std::string text = slurp("walk.rec");
  // As a crash in step 150 leaves it: up to the lines of step 149.
  text = text.substr(0, text.find("\nh 150 ") + 1);
  m_dir.writeFile("cut.rec", text);
  testing::internal::CaptureStderr();
  EXPECT_EQ(replay("cut.rec"), qw::Replayer::Outcome::CUT_SHORT);
  const std::string err = testing::internal::GetCapturedStderr();
  // Its last line is the key pressed in step 139 (139 % 17 == 3).
  EXPECT_EQ(err, "the recording ends at step 139 without its end line: it was cut short\n");
  EXPECT_EQ(m_steps_played, 140);
}

TEST_F(RecordReplayTest, QStopsAReplay) {
  record("walk.rec");
  qw::Replayer replayer;
  freshWorld();
  ASSERT_EQ(replayer.open("walk.rec", "Walkers", "1.0", m_data), 0);
  game().setReplayer(&replayer);
  game().runStep(0);
  qw::EventKeyboard q;
  q.setKey(qw::Keyboard::Q);
  q.setKeyboardAction(qw::KEY_PRESSED);
  qw::InputManager::getInstance().injectInput(q);
  game().runStep(0);
  EXPECT_TRUE(game().getGameOver());
  EXPECT_EQ(replayer.getOutcome(), qw::Replayer::Outcome::STOPPED);
}

TEST_F(RecordReplayTest, FilesOfAnotherKindAreRefused) {
  record("walk.rec");
  m_dir.writeFile("picture.rec", "P3\n1 1\n255\n0 0 0\n");
  const std::string walk = slurp("walk.rec");
  std::string v2 = walk;
  v2.replace(0, 21, "quillwing-recording 9");
  m_dir.writeFile("v2.rec", v2);
  const struct {
    const char* name;
    const char* file;
    const char* game;
    const char* version;
    const char* data_change;  // new contents of data/b.txt, or null
    const char* why;
  } cases[] = {
      {"missing file", "none.rec", "Walkers", "1.0", nullptr, "the file cannot be opened"},
      {"not a recording", "picture.rec", "Walkers", "1.0", nullptr, "not a recording"},
      {"format version", "v2.rec", "Walkers", "1.0", nullptr, "format version '9'"},
      {"another game", "walk.rec", "Runners", "1.0", nullptr,
       "it is a recording of the game 'Walkers', not of Runners"},
      {"another version", "walk.rec", "Walkers", "1.1", nullptr,
       "it was recorded with version 1.0 of Walkers, this is 1.1"},
      {"a data file changed", "walk.rec", "Walkers", "1.0", "two!",
       "it was recorded with other data files"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.data_change != nullptr)
      m_dir.writeFile("data/b.txt", c.data_change);
    qw::sharedRandom().setSeed(5);
    qw::Replayer replayer;
    testing::internal::CaptureStderr();
    EXPECT_EQ(replayer.open(c.file, c.game, c.version, m_data), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string start = std::string("cannot replay '") + c.file + "': ";
    EXPECT_EQ(err.substr(0, start.size()), start);
    EXPECT_NE(err.find(c.why), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_EQ(replayer.getOutcome(), qw::Replayer::Outcome::NOT_STARTED);
    EXPECT_EQ(qw::sharedRandom().getSeed(), 5u);
    m_dir.writeFile("data/b.txt", "two");
  }
}

}  // namespace
