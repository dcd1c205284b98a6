// A whole game of Tarrowen recorded with input injected by a scripted
// player (the start key, clicks on the insects the sequence asks for, on a
// bee, then on wrong insects until the board overflows, the start screen
// again, Q), then replayed from the file on a fresh world: the same score,
// the same pin board and the same last frame. A recording kept in the tree,
// made on the other SFML version, replays here as well.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <qw/DisplayManager.h>
#include <qw/EventKeyboard.h>
#include <qw/EventMouse.h>
#include <qw/EventStep.h>
#include <qw/GameManager.h>
#include <qw/InputManager.h>
#include <qw/LogManager.h>
#include <qw/Random.h>
#include <qw/Recorder.h>
#include <qw/Replayer.h>
#include <qw/ResourceManager.h>
#include <qw/WorldManager.h>
#include <qw/utility.h>

#include "Border.h"
#include "EventClear.h"
#include "EventPin.h"
#include "EventSlow.h"
#include "FakeTimeSource.h"
#include "GameRandom.h"
#include "GameStart.h"
#include "Insect.h"
#include "PinBoard.h"
#include "Score.h"
#include "Sequence.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Each row pairs the label a sprite is loaded under with its file name. SetUp() loads from this
// list and dataFiles() names the same files to the recorder and the replayer, so a new sprite
// needs only a row here.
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

// The paths are relative to the working directory and match those SetUp() loads. record() and
// replay() both pass this list, so both describe the same files in the same order.
std::vector<std::string> dataFiles() {
  std::vector<std::string> files;
  for (const auto& sprite : SPRITES)
    files.push_back(std::string("tarrowen/sprites/") + sprite[1]);
  return files;
}

// What the game did, seen from an object of the test's: pins, clears, bees
// clicked, the last score and the last pin board seen.
struct Tally {
  int pins = 0, clears = 0, slows = 0, last_score = -1, game_overs = 0;
  std::string board;  // "Butterfly/red Quillwing/blue ..."
};
// Global because a new Spy is made for each run while the scripted player and the tests read the
// counts from outside it. freshWorld() clears it.
Tally g_tally;

class Spy : public qw::Object {
 public:
  Spy() {
    setType("Spy");
    setCollisionResponse(qw::IGNORE);
  }
  int eventHandler(const qw::Event* p_e) override {
    const std::string type = p_e->getType();
    // A comparison adds 0 or 1, so an event of another type leaves the count alone. These three
    // lines stand before the early return because they count events that are not steps.
    g_tally.pins += type == PIN_EVENT;
    g_tally.clears += type == CLEAR_EVENT;
    g_tally.slows += type == SLOW_EVENT;
    if (type != qw::STEP_EVENT)
      return 0;
    qw::WorldManager& world = qw::WorldManager::getInstance();
    const qw::ObjectList scores = world.getAllObjectsOfType("Score");
    // Written only while a Score exists, so the last value survives when the game's objects are
    // gone and the start screen is back. The board below is kept the same way.
    if (!scores.isEmpty())
      g_tally.last_score = static_cast<Score*>(scores[0])->getScore();
    const qw::ObjectList boards = world.getAllObjectsOfType("PinBoard");
    if (!boards.isEmpty()) {
      std::string board;
      const qw::ObjectList pinned = static_cast<PinBoard*>(boards[0])->getPinnedBugs();
      for (int i = 0; i < pinned.getCount(); i++)
        board +=
            pinned[i]->getType() + "/" + static_cast<Insect*>(pinned[i])->getColorAsString() + " ";
      g_tally.board = board;
    }
    // Counts a game-over screen once, on the first step that sees it: with m_over false it adds 1,
    // and on later steps m_over is true and it adds 0. The count must therefore come before m_over
    // is updated.
    g_tally.game_overs += !world.getAllObjectsOfType("GameOver").isEmpty() && !m_over;
    m_over = !world.getAllObjectsOfType("GameOver").isEmpty();
    return 1;
  }
  // Draws nothing, so the spy leaves no mark in the frames that are compared.
  int draw() override { return 0; }

 private:
  bool m_over = false;
};

void press(qw::Keyboard::Key key) {
  qw::EventKeyboard e;
  e.setKey(key);
  e.setKeyboardAction(qw::KEY_PRESSED);
  qw::InputManager::getInstance().injectInput(e);
  e.setKeyboardAction(qw::KEY_RELEASED);
  qw::InputManager::getInstance().injectInput(e);
}

// Clicks the middle of the object's world box: a corner at (10, 5) with a size of 6 by 2 gives
// (13, 6). Press and release go in at the same spot.
void clickOn(const qw::Object* p_o) {
  const qw::Box box = qw::getWorldBox(p_o);
  qw::EventMouse e;
  e.setMouseButton(qw::Mouse::LEFT);
  e.setMousePosition(box.getCorner() +
                     qw::Vector(box.getHorizontal() * 0.5f, box.getVertical() * 0.5f));
  e.setMouseAction(qw::BUTTON_PRESSED);
  qw::InputManager::getInstance().injectInput(e);
  e.setMouseAction(qw::BUTTON_RELEASED);
  qw::InputManager::getInstance().injectInput(e);
}

// A free insect inside the field (not at its very edge), or null.
Insect* freeInsect(const std::string& type, const char* color = nullptr) {
  const qw::ObjectList all = qw::WorldManager::getInstance().getAllObjectsOfType(type);
  for (int i = 0; i < all.getCount(); i++) {
    Insect* p = static_cast<Insect*>(all[i]);
    const qw::Vector at = p->getPosition();
    // Both limits are inclusive: x from 8 to 120 and y from 6 to 42, within the 128 by 48 cells
    // that lastFrame() reads.
    if (!p->isPinnable() || p->getPinned() || at.getX() < 8 || at.getX() > 120 || at.getY() < 6 ||
        at.getY() > 42)
      continue;
    if (color == nullptr || p->getColorAsString() == color)
      return p;
  }
  return nullptr;
}

// The scripted player's move for this step, looking at the world.
void play(int step, bool& bee_done) {
  qw::WorldManager& world = qw::WorldManager::getInstance();
  if (step == 3)
    press(qw::Keyboard::P);
  // After the start key the player moves on every fourth step only, first at step 12, then 16, 20
  // and so on, and stops while the game-over screen is up.
  if (step < 10 || step % 4 != 0 || !world.getAllObjectsOfType("GameOver").isEmpty())
    return;
  const qw::ObjectList sequences = world.getAllObjectsOfType("Sequence");
  if (sequences.isEmpty())
    return;
  // The stages follow the tally: until the first clear, the wanted insects; then one bee; then any
  // insects. If no bee is free, nothing is clicked and the next turn looks again, since the
  // filling stage waits for bee_done.
  if (!bee_done && g_tally.clears > 0) {
    if (Insect* p_bee = freeInsect("Bee")) {
      clickOn(p_bee);
      bee_done = true;
      return;
    }
  }
  const Sequence* p_sequence = static_cast<Sequence*>(sequences[0]);
  if (g_tally.clears < 1) {
    const qw::ObjectList wanted = p_sequence->getSequence();
    const int index = p_sequence->getCurrentIndex();
    // Guards the read of wanted[index] when the index has reached the end of the sequence.
    if (index < wanted.getCount()) {
      const Insect* p_want = static_cast<Insect*>(wanted[index]);
      const std::string color = p_want->getColorAsString();
      if (Insect* p = freeInsect(p_want->getType(), color.c_str()))
        clickOn(p);
    }
    return;
  }
  if (bee_done) {  // fill the board
    Insect* p = freeInsect("Butterfly");
    if (p == nullptr)
      p = freeInsect("Quillwing");
    if (p != nullptr)
      clickOn(p);
  }
}

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The result of one run, held by value, so a later run that resets g_tally does not change it.
struct Ending {
  int steps = 0;
  Tally tally;
  std::string frame;
};

class GameReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The parent folder has to exist first, because the recursive copy creates only the last
    // folder of its target path.
    fs::create_directories("tarrowen");
    fs::copy(qwtest::dataPath() + "/sprites", "tarrowen/sprites", fs::copy_options::recursive);
    qw::GameManager& game = qw::GameManager::getInstance();
    ASSERT_EQ(game.startUp(), 0) << "needs an X server";
    qw::LogManager::getInstance().setLogLevel(qw::ALL);
    qw::LogManager::getInstance().setFlush(true);
    for (const auto& sprite : SPRITES)
      ASSERT_EQ(qw::ResourceManager::getInstance().loadSprite(
                    std::string("tarrowen/sprites/") + sprite[1], sprite[0]),
                0);
    game.setTimeSource(&m_clock);
  }
  // The game holds plain pointers to these objects, so they are taken back before shutDown() and
  // before the fixture's clock is destroyed.
  void TearDown() override {
    qw::GameManager& game = qw::GameManager::getInstance();
    game.setRecorder(nullptr);
    game.setReplayer(nullptr);
    game.setTimeSource(nullptr);
    game.shutDown();
  }

  // The world as the game starts it, and the test's spy.
  static void freshWorld() {
    qw::WorldManager& world = qw::WorldManager::getInstance();
    world.shutDown();
    world.startUp();
    // Cleared after the old world is shut down and before the new Spy exists, so each run counts
    // from zero.
    g_tally = Tally();
    new Border;
    new GameStart;
    new Spy;
    // The previous run ends with the game-over flag set. Without this reset the loop in replay()
    // would stop before its first step.
    qw::GameManager::getInstance().setGameOver(false);
  }

  static std::string lastFrame() {
    qw::WorldManager::getInstance().draw();
    return qw::DisplayManager::getInstance().frameAsText(0, 0, 128, 48);
  }

  Ending record(const std::string& file) {
    seedGameRandom(20270104);
    freshWorld();
    qw::Recorder recorder;
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(recorder.open(file, "Tarrowen", "test", dataFiles()), 0);
    qw::GameManager& game = qw::GameManager::getInstance();
    game.setRecorder(&recorder);
    bool bee_done = false;
    int menu_steps = 0;
    for (int step = 0; step < 6000 && !game.getGameOver(); step++) {
      play(step, bee_done);
      const qw::ObjectList starts =
          qw::WorldManager::getInstance().getAllObjectsOfType("GameStart");
      // The order of the tests matters: the start screen is counted only after a game has ended,
      // so the menu before the first game does not count. Q is pressed once, on the twentieth such
      // step, and ends the loop.
      if (g_tally.game_overs > 0 && static_cast<GameStart*>(starts[0])->getMenuActive() &&
          ++menu_steps == 20)
        press(qw::Keyboard::Q);
      game.runStep(0);
    }
    // The recorder is a local object, so the game must let go of it before this function returns.
    game.setRecorder(nullptr);
    recorder.close();
    return {recorder.getSteps(), g_tally, lastFrame()};
  }

  Ending replay(const std::string& file, bool fast, const std::string& version = "test") {
    // The seed differs from the one in record(), so an equal ending cannot come from this call.
    seedGameRandom(1);
    freshWorld();
    qw::Replayer replayer;
    EXPECT_EQ(replayer.open(file, "Tarrowen", version, dataFiles(), fast), 0);
    qw::GameManager& game = qw::GameManager::getInstance();
    game.setReplayer(&replayer);
    // No play() here: the input comes from the replayer. The limit stops a replay that never ends,
    // and the outcome check below then reports it.
    for (int step = 0; step < 10000 && !game.getGameOver(); step++)
      game.runStep(0);
    game.setReplayer(nullptr);
    EXPECT_EQ(replayer.getOutcome(), qw::Replayer::Outcome::FINISHED);
    return {replayer.getStepsPlayed(), g_tally, lastFrame()};
  }

  qwtest::ScopedWorkDir m_dir;
  qwtest::FakeTimeSource m_clock;
};

TEST_F(GameReplayTest, ARecordedGameReplaysToTheSameEnd) {
  const Ending recorded = record("game.rec");
  // The game went through what the test is about.
  EXPECT_GT(recorded.steps, 300) << recorded.steps;
  EXPECT_GE(recorded.tally.pins, 8);
  EXPECT_GE(recorded.tally.clears, 1);
  EXPECT_EQ(recorded.tally.slows, 1);
  EXPECT_EQ(recorded.tally.game_overs, 1);
  EXPECT_GT(recorded.tally.last_score, 15);
  EXPECT_NE(recorded.frame.find_first_not_of(" \n"), std::string::npos);  // the start screen
  // Each insect on the board adds one trailing space, so counting spaces counts insects:
  // "Butterfly/red Quillwing/blue " gives 2.
  ASSERT_EQ(std::count(recorded.tally.board.begin(), recorded.tally.board.end(), ' '), 8);

  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast" : "at pace");
    const Ending replayed = replay("game.rec", fast);
    EXPECT_EQ(replayed.steps, recorded.steps);
    EXPECT_EQ(replayed.tally.last_score, recorded.tally.last_score);
    EXPECT_EQ(replayed.tally.board, recorded.tally.board);
    EXPECT_EQ(replayed.tally.pins, recorded.tally.pins);
    EXPECT_EQ(replayed.frame, recorded.frame);
  }
  // Where to keep a recording for the other SFML version's test.
  if (const char* p_keep = std::getenv("QW_KEEP_RECORDING"))
    fs::copy_file("game.rec", p_keep, fs::copy_options::overwrite_existing);
}

// tests/data/replay/game.rec was recorded by the test above on SFML 2.5
// (QW_KEEP_RECORDING=path); it replays on either version to its recorded end.
TEST_F(GameReplayTest, ARecordingFromTheOtherVersionReplays) {
  const std::string kept = qwtest::dataPath() + "/../tests/data/replay/game.rec";
  ASSERT_TRUE(fs::exists(kept)) << kept;
  // There is no Ending in memory for this file, so it is parsed separately to get the step count
  // that the replay must reach.
  const qw::Recording recording = [&] {
    qw::Recording r;
    std::string error;
    EXPECT_TRUE(r.parse(slurp(kept), error)) << error;
    return r;
  }();
  EXPECT_TRUE(recording.complete);
  const Ending replayed = replay(kept, true);
  EXPECT_EQ(replayed.steps, recording.steps);
  EXPECT_EQ(replayed.tally.game_overs, 1);
  EXPECT_GT(replayed.tally.last_score, 15);
}

}  // namespace
