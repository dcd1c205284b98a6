// Tests of GameOver: the first clean-up at construction, one pass of its
// picture, then the final clean-up that hands back to the start screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <qw/DisplayManager.h>
#include <qw/EventKeyboard.h>
#include <qw/EventMouse.h>
#include <qw/EventStep.h>
#include <qw/LogManager.h>
#include <qw/ObjectList.h>
#include <qw/ResourceManager.h>
#include <qw/WorldManager.h>

#include "Bee.h"
#include "Border.h"
#include "Butterfly.h"
#include "Cursor.h"
#include "EventPin.h"
#include "GameOver.h"
#include "GameStart.h"
#include "GameTestSupport.h"
#include "PinBoard.h"
#include "Quillwing.h"
#include "Score.h"
#include "Sequence.h"
#include "Slower.h"
#include "SoldTag.h"
#include "Spawner.h"

namespace {

using gametest::countOfType;
using gametest::pin;

// Fixture for the tests below. The insect sprites are written as files before a test makes any
// object. The GameOver picture is loaded by each test that wants one, since its frames and
// slowdown set how long a GameOver lives.
class GameOverTest : public gametest::GameTest {
 protected:
  void SetUp() override {
    // The base set-up runs first, as the lines after it use what the base class provides.
    GameTest::SetUp();
    dir.writeFile("tarrowen/sprites/butterfly.txt", "1\n1\n1\n1\nwhite\nb\n");
    dir.writeFile("tarrowen/sprites/quillwing.txt", "1\n1\n1\n1\nwhite\nq\n");
  }

  // A "GameOver" sprite of `frames` frames of 3 x 1 'G' shown `slowdown`
  // draws each.
  void loadPicture(int frames, int slowdown) {
    // The header lines are frames, width, height, slowdown and color; loadPicture(2, 3) gives 2,
    // 3, 1, 3, red and then two rows of GGG.
    std::string text = std::to_string(frames) + "\n3\n1\n" + std::to_string(slowdown) + "\nred\n";
    for (int f = 0; f < frames; f++)
      text += "GGG\n";
    dir.writeFile("tarrowen/sprites/game_over.txt", text);
    // A failed ASSERT leaves only this helper, not the test that called it, so the test's own
    // checks still run after it.
    ASSERT_EQ(
        qw::ResourceManager::getInstance().loadSprite("tarrowen/sprites/game_over.txt", "GameOver"),
        0);
  }
};

// Sorting by address lets two vectors be compared as sets, whatever order the world keeps its
// objects in. A missing or surplus object still makes them unequal.
std::vector<qw::Object*> sorted(std::vector<qw::Object*> objects) {
  std::sort(objects.begin(), objects.end());
  return objects;
}

std::vector<qw::Object*> worldObjects() {
  std::vector<qw::Object*> objects;
  const qw::ObjectList all = qw::WorldManager::getInstance().getAllObjects();
  for (int i = 0; i < all.getCount(); i++)
    objects.push_back(all[i]);
  return sorted(objects);
}

// Builds the exact log line, id, type and address included, so the object must still be alive when
// this is called.
std::string delayLine(const qw::Object* p_o) {
  char line[256];
  std::snprintf(line, sizeof line,
                "GameOver::deleteGameObjects(): Object with id %d, %s (%p) is on the Pin Board. "
                "Delaying deletion.",
                p_o->getId(), p_o->getType().c_str(), static_cast<const void*>(p_o));
  return line;
}

// Counts by the common end of the line, whatever the object. Together with delayLine() this shows
// that no object beyond the expected ones was delayed.
int delayLineCount() {
  int n = 0;
  for (const std::string& m : qwtest::logMessages()) {
    if (m.find("is on the Pin Board. Delaying deletion.") != std::string::npos)
      n++;
  }
  return n;
}

// One game loop step as far as the world goes: the step event, then the
// world's update.
void loopStep() {
  // The counter is shared by the tests of one process and never starts over, so no test may rely
  // on a particular step number.
  static int steps = 0;
  qw::EventStep e(steps++);
  qw::WorldManager::getInstance().onEvent(&e);
  qw::WorldManager::getInstance().update();
}

// A world in mid-game: the objects a game is made of, two free insects of
// each kind and two pinned ones.
struct MidGame {
  // The member initializers run in this order before the constructor body, so the board is there
  // when the insects are pinned. The pointers own nothing: the world deletes the objects, and
  // after a clean-up only those expected to survive may be followed.
  Border* p_border = new Border;
  GameStart* p_start = new GameStart;
  Cursor* p_cursor = new Cursor;
  PinBoard* p_board = new PinBoard;
  Score* p_score = new Score;
  Slower* p_slower = new Slower;
  Spawner* p_spawner = new Spawner;
  Butterfly* p_pinned_butterfly = new Butterfly;
  Quillwing* p_pinned_quillwing = new Quillwing;
  Sequence* p_sequence = nullptr;
  SoldTag* p_tag = new SoldTag;
  std::vector<qw::Object*> free_insects = {new Bee, new Butterfly, new Quillwing};

  MidGame() {
    // The menu is off as during a game, so finding it on later shows that the final stage turned
    // it on.
    p_start->setMenuActive(false);
    // White insects: the sequence never asks for white, so no pin completes it.
    pin(p_pinned_butterfly);
    pin(p_pinned_quillwing);
    // Made only after both pins, which is why the member starts as null.
    p_sequence = new Sequence;
    p_sequence->generateSequence(1);
  }

  // What the first stage leaves, plus the GameOver itself.
  std::vector<qw::Object*> survivors(qw::Object* p_over) const {
    // Cursor, spawner, sequence and free insects are left out on purpose. Tests compare this with
    // the whole world, so one object too many fails as surely as one too few.
    return sorted({p_border, p_start, p_board, p_score, p_slower, p_tag, p_pinned_butterfly,
                   p_pinned_quillwing, p_over});
  }
};

TEST_F(GameOverTest, StandsAtTwoFifthsOfTheWidth) {
  loadPicture(1, 1);
  GameOver* p_over = new GameOver;
  EXPECT_EQ(p_over->getType(), "GameOver");
  EXPECT_EQ(p_over->getCollisionResponse(), qw::IGNORE);
  EXPECT_EQ(p_over->getAltitude(), 2);
  // Two fifths of the 128 cells of width is 51.2, and half of the 48 rows is 24.
  EXPECT_FLOAT_EQ(p_over->getPosition().getX(), 51.2f);
  EXPECT_FLOAT_EQ(p_over->getPosition().getY(), 24.0f);
  EXPECT_EQ(p_over->getAnimation().getSpriteLabel(), "GameOver");
}

TEST_F(GameOverTest, TimeToLiveIsOnePassOfThePicture) {
  struct Case {
    int frames, slowdown, time_to_live;
  };
  // Frames times slowdown: 3 x 4 = 12 steps. A slowdown of 0 gives 0, however many frames there
  // are.
  const Case cases[] = {{3, 4, 12}, {5, 1, 5}, {1, 1, 1}, {4, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.frames) + " frames, slowdown " + std::to_string(c.slowdown));
    loadPicture(c.frames, c.slowdown);
    GameOver* p_over = new GameOver;
    EXPECT_EQ(p_over->getTimeToLive(), c.time_to_live);
    // The object goes before its sprite does, and unloading frees the label for the next case's
    // picture.
    qw::WorldManager::getInstance().markForDelete(p_over);
    qw::WorldManager::getInstance().update();
    qw::ResourceManager::getInstance().unloadSprite("GameOver");
  }
}

TEST_F(GameOverTest, FirstStageKeepsOnlyTheBoardItsInsectsAndTheScore) {
  loadPicture(2, 3);
  MidGame game;
  ASSERT_EQ(game.p_board->getPinnedBugs().getCount(), 2);
  // Two pinned, two free and the display insect make 5. The survivors hold only the pinned pair,
  // so the display insect has to go in the first stage too.
  ASSERT_EQ(countOfType("Butterfly") + countOfType("Quillwing"), 5);  // with the display insect

  // The constructor itself runs the first stage: the delay lines are in the log before any update,
  // while the marked objects leave only with the update below.
  GameOver* p_over = new GameOver;
  EXPECT_EQ(qwtest::logCount(delayLine(game.p_pinned_butterfly)), 1);
  EXPECT_EQ(qwtest::logCount(delayLine(game.p_pinned_quillwing)), 1);
  EXPECT_EQ(delayLineCount(), 2);

  qw::WorldManager::getInstance().update();
  EXPECT_EQ(worldObjects(), game.survivors(p_over));
  EXPECT_EQ(game.p_board->getPinnedBugs().getCount(), 2);
  EXPECT_FALSE(game.p_start->getMenuActive());
}

TEST_F(GameOverTest, FinalStageComesAfterTimeToLiveSteps) {
  loadPicture(2, 3);
  MidGame game;
  GameOver* p_over = new GameOver;
  ASSERT_EQ(p_over->getTimeToLive(), 6);
  // An update without a step event carries out the deletions but leaves the countdown at 6.
  qw::WorldManager::getInstance().update();
  const std::vector<qw::Object*> survivors = game.survivors(p_over);

  // Steps 1 to 5 leave 5, 4, 3, 2 and 1, and nothing else may change. The sixth step, after the
  // loop, reaches 0 and runs the final stage.
  for (int i = 1; i < 6; i++) {
    SCOPED_TRACE(i);
    loopStep();
    EXPECT_EQ(p_over->getTimeToLive(), 6 - i);
    EXPECT_EQ(worldObjects(), survivors);
    EXPECT_FALSE(game.p_start->getMenuActive());
  }
  loopStep();
  // The sold tag is still counting down and leaves on its own.
  EXPECT_EQ(worldObjects(), sorted({game.p_border, game.p_start, game.p_tag}));
  EXPECT_TRUE(game.p_start->getMenuActive());
  // Still the two lines of the first stage: the final stage removes the pinned insects without
  // delaying them.
  EXPECT_EQ(delayLineCount(), 2);
}

TEST_F(GameOverTest, WithoutPictureTheCleanUpEndsInTheNextStep) {
  Border* p_border = new Border;
  GameStart* p_start = new GameStart;
  p_start->setMenuActive(false);
  new PinBoard;
  new Score;
  new Slower;
  new Bee;
  GameOver* p_over = new GameOver;
  EXPECT_TRUE(
      qwtest::logHas("qw::Object::setSprite() - Sprite with label GameOver not found. Ignoring."));
  // With no sprite the time to live is 0 from the start. The first step must still end it, though
  // counting down from 0 passes below zero.
  EXPECT_EQ(p_over->getTimeToLive(), 0);
  // Only the first stage has run here, so the Bee is gone and the board still stands.
  qw::WorldManager::getInstance().update();
  EXPECT_EQ(countOfType("Bee"), 0);
  EXPECT_EQ(countOfType("PinBoard"), 1);

  loopStep();
  EXPECT_EQ(worldObjects(), sorted({p_border, p_start}));
  EXPECT_TRUE(p_start->getMenuActive());
}

TEST_F(GameOverTest, WithoutPinBoardNothingCountsAsPinned) {
  loadPicture(1, 1);
  Butterfly* p_butterfly = new Butterfly;
  // The flag alone does not save an insect; being on a board's list does. There is no GameStart
  // here either, and the first stage works without one.
  p_butterfly->setPinned(true);  // pinned, but on no board
  new Cursor;
  GameOver* p_over = new GameOver;
  qw::WorldManager::getInstance().update();
  EXPECT_EQ(worldObjects(), sorted({p_over}));
  EXPECT_EQ(delayLineCount(), 0);
}

TEST_F(GameOverTest, OnlyStepEventsCount) {
  loadPicture(2, 2);
  GameOver* p_over = new GameOver;
  const qw::EventMouse mouse = gametest::mouseEvent(0, 0);
  const qw::EventKeyboard key = gametest::keyEvent(qw::Keyboard::P);
  EventPin pin_event;
  // The list type is spelled out because the three pointers differ in type and a bare brace list
  // could not be deduced.
  for (const qw::Event* p_e : std::initializer_list<const qw::Event*>{&mouse, &key, &pin_event}) {
    EXPECT_EQ(p_over->eventHandler(p_e), 0) << p_e->getType();
  }
  // 2 frames x 2 draws = 4, untouched by the three other events; the one step event then takes it
  // to 3.
  EXPECT_EQ(p_over->getTimeToLive(), 4);
  qw::EventStep step_event;
  EXPECT_EQ(p_over->eventHandler(&step_event), 1);
  EXPECT_EQ(p_over->getTimeToLive(), 3);
}

TEST_F(GameOverTest, DrawShowsThePictureAndAlwaysReturnsZero) {
  ASSERT_EQ(qw::DisplayManager::getInstance().startUp(), 0);
  qw::DisplayManager& display = qw::DisplayManager::getInstance();
  GameOver* p_bare = new GameOver;  // before the sprite is loaded
  EXPECT_EQ(p_bare->draw(), 0);
  // Without a sprite, draw() adds no cell but still returns 0.
  EXPECT_TRUE(display.getFrameCells().empty());

  loadPicture(1, 1);
  GameOver* p_over = new GameOver;
  EXPECT_EQ(p_over->draw(), 0);
  const std::vector<qw::Cell>& cells = display.getFrameCells();
  ASSERT_EQ(cells.size(), 3u);
  for (const qw::Cell& cell : cells) {
    EXPECT_EQ(cell.ch, 'G');
    EXPECT_EQ(cell.color, qw::toRgb(qw::RED));
    EXPECT_FLOAT_EQ(cell.position.getY(), 24.0f);
  }
  // The middle one of the three cells lies at the object's x, so the picture is centered on its
  // position.
  EXPECT_FLOAT_EQ(cells[1].position.getX(), 51.2f);
}

// A whole round: P starts a game, eight pins fill the board, the board's
// GameOver runs its picture, and P starts a fresh game afterwards.
TEST_F(GameOverTest, FullBoardEndsTheGameAndTheMenuStartsAFreshOne) {
  loadPicture(3, 1);
  GameStart* p_start = new GameStart;
  const qw::EventKeyboard press_p = gametest::keyEvent(qw::Keyboard::P);
  qw::WorldManager::getInstance().onEvent(&press_p);
  ASSERT_FALSE(p_start->getMenuActive());

  // Eight white butterflies, each pinned by a press on it.
  std::vector<Butterfly*> pinned;
  for (int i = 0; i < 8; i++) {
    Butterfly* p_b = new Butterfly;
    // The insects stand at x 10, 15, up to 45, five cells apart, so a press on one cannot hit its
    // neighbour. No step or update runs before the presses, so they are still where they were put.
    p_b->setPosition(qw::Vector(10.0f + 5.0f * static_cast<float>(i), 40.0f));
    pinned.push_back(p_b);
  }
  // A score other than zero, so that the 0 checked at the end can only come from a new Score.
  static_cast<Score*>(qw::WorldManager::getInstance().getAllObjectsOfType("Score")[0])
      ->updateScore(40);
  for (Butterfly* p_b : pinned) {
    const qw::EventMouse press =
        gametest::mouseEvent(p_b->getPosition().getX(), p_b->getPosition().getY());
    qw::WorldManager::getInstance().onEvent(&press);
  }
  // The eighth press makes the GameOver while the event is being handled, before any update, and
  // its first stage delays all eight pinned insects.
  ASSERT_EQ(countOfType("GameOver"), 1);
  EXPECT_EQ(delayLineCount(), 8);
  qw::WorldManager::getInstance().update();
  EXPECT_EQ(countOfType("Cursor") + countOfType("Spawner") + countOfType("Sequence"), 0);
  EXPECT_EQ(countOfType("Butterfly") + countOfType("Quillwing"), 8);

  // P during the picture does nothing.
  qw::WorldManager::getInstance().onEvent(&press_p);
  EXPECT_EQ(countOfType("Cursor"), 0);

  // Three frames at slowdown 1 last 3 steps: after two the GameOver is still there, the third ends
  // it.
  loopStep();
  loopStep();
  EXPECT_EQ(countOfType("GameOver"), 1);
  loopStep();
  EXPECT_EQ(countOfType("GameOver"), 0);
  EXPECT_TRUE(p_start->getMenuActive());
  // Only the start screen is left, so the counts of one below prove new objects; a leftover board
  // would make two.
  EXPECT_EQ(worldObjects(), sorted({p_start}));

  qw::WorldManager::getInstance().onEvent(&press_p);
  for (const char* type : {"Cursor", "PinBoard", "Score", "Slower", "Sequence"}) {
    EXPECT_EQ(countOfType(type), 1) << type;
  }
  EXPECT_EQ(countOfType("Spawner"), 3);
  Score* p_score =
      static_cast<Score*>(qw::WorldManager::getInstance().getAllObjectsOfType("Score")[0]);
  EXPECT_EQ(p_score->getScore(), 0);
  PinBoard* p_board =
      static_cast<PinBoard*>(qw::WorldManager::getInstance().getAllObjectsOfType("PinBoard")[0]);
  EXPECT_EQ(p_board->getPinnedBugs().getCount(), 0);
  const qw::ObjectList spawners = qw::WorldManager::getInstance().getAllObjectsOfType("Spawner");
  for (int i = 0; i < spawners.getCount(); i++) {
    EXPECT_EQ(static_cast<Spawner*>(spawners[i])->getSpawnFrequency(), 400);
  }
}

}  // namespace
