// Tests of PinBoard: slots of pinned insects, the overflow that ends the game,
// and the removal of the newest insects on "clear".

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <qw/EventMouse.h>
#include <qw/EventStep.h>
#include <qw/LogManager.h>
#include <qw/ResourceManager.h>
#include <qw/WorldManager.h>

#include "Butterfly.h"
#include "EventClear.h"
#include "EventPin.h"
#include "GameTestSupport.h"
#include "Insect.h"
#include "PinBoard.h"
#include "Quillwing.h"

namespace {

// Compared as a whole line, so it must match the board's wording exactly. Tests that expect a
// count of 0 would also pass if the two drifted apart; the overflow test, which expects 1, guards
// against that.
const char* const OVERFLOW_LINE =
    "PinBoard::eventHandler(): The Pin Board overflowed! Transitioning to Game Over.";

using gametest::countOfType;

// The index counts from 0, unlike the slot in the "was pinned" line, which counts from 1. The
// insect is read here, so call this before the update that deletes it.
std::string removingLine(const Insect* p_insect, int index) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer,
                "PinBoard::eventHandler(): Removing pinned bug with object id %d, type %s, color "
                "%s at board index %d.",
                p_insect->getId(), p_insect->getType().c_str(),
                p_insect->getColorAsString().c_str(), index);
  return buffer;
}

// A clear event for a completed sequence of `length` insects.
EventClear clearOf(int length) {
  qw::ObjectList list;
  // These butterflies enter the world like any others and are not removed by the clear, so tests
  // that count insects afterwards have to add them.
  for (int i = 0; i < length; i++)
    list.insert(new Butterfly);
  return EventClear(list);
}

class PinBoardTest : public gametest::GameTest {
 protected:
  void SetUp() override {
    // The base set-up comes first because the managers must be running before the board is
    // created.
    GameTest::SetUp();
    p_board = new PinBoard;
  }

  // Pins `count` moving insects of alternating kinds and colours.
  std::vector<Insect*> pinSome(int count) {
    std::vector<Insect*> pinned;
    for (int i = 0; i < count; i++) {
      // Butterfly* and Quillwing* have no common type of their own, so one branch is cast to
      // Insect* to make the conditional expression compile.
      Insect* p_insect = i % 2 == 0 ? static_cast<Insect*>(new Butterfly) : new Quillwing;
      p_insect->setColor(i % 3 == 0 ? qw::RED : qw::CYAN);
      // A velocity other than zero is needed to show that it is the board that stops the insect.
      p_insect->setVelocity(qw::Vector(1.0f, 0.5f));
      const EventPin pin(p_insect);
      // The event goes straight to the board, without a mouse press, so these tests do not depend
      // on boxes or sprites.
      EXPECT_EQ(p_board->eventHandler(&pin), 1);
      pinned.push_back(p_insect);
    }
    return pinned;
  }

  PinBoard* p_board = nullptr;
};

TEST_F(PinBoardTest, StandsAtTheRightOfTheField) {
  EXPECT_EQ(p_board->getType(), "PinBoard");
  EXPECT_EQ(p_board->getPosition().getX(), 116.0f);
  EXPECT_EQ(p_board->getPosition().getY(), 24.0f);
  EXPECT_EQ(p_board->getAltitude(), 3);
  EXPECT_EQ(p_board->getCollisionResponse(), qw::IGNORE);
  EXPECT_EQ(p_board->getCapacity(), 8);
  EXPECT_TRUE(p_board->getPinnedBugs().isEmpty());
  const qw::EventStep step;
  const qw::EventMouse mouse;
  EXPECT_EQ(p_board->eventHandler(&step), 0);
  EXPECT_EQ(p_board->eventHandler(&mouse), 0);
}

TEST_F(PinBoardTest, PinnedInsectsStopAndHangInTheirSlots) {
  // Seven is one below the capacity of 8, the most the board holds without ending the game.
  const std::vector<Insect*> pinned = pinSome(7);
  const qw::ObjectList list = p_board->getPinnedBugs();
  ASSERT_EQ(list.getCount(), 7);
  for (int i = 0; i < 7; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list[i], pinned[i]);
    EXPECT_EQ(pinned[i]->getPosition().getX(), 116.0f);
    // Slots are 6 rows apart and start at row 5, so index 0 hangs at 5 and index 6 at 5 + 36 = 41.
    EXPECT_EQ(pinned[i]->getPosition().getY(), 5.0f + 6.0f * static_cast<float>(i));
    EXPECT_EQ(pinned[i]->getSpeed(), 0.0f);
    EXPECT_EQ(pinned[i]->getAltitude(), 4);
    char line[256];
    std::snprintf(line, sizeof line,
                  "PinBoard::eventHandler(): Insect with object id %d, type %s, color %s was "
                  "pinned. Placing it at Pin Board slot %d.",
                  pinned[i]->getId(), pinned[i]->getType().c_str(),
                  pinned[i]->getColorAsString().c_str(), i + 1);
    EXPECT_EQ(qwtest::logCount(line), 1);
  }
  EXPECT_EQ(countOfType("GameOver"), 0);
  EXPECT_EQ(qwtest::logCount(OVERFLOW_LINE), 0);

  world.update();  // stopped: they stay in their slots
  EXPECT_EQ(pinned[6]->getPosition().getX(), 116.0f);
  EXPECT_EQ(pinned[6]->getPosition().getY(), 41.0f);
}

TEST_F(PinBoardTest, EighthPinOverflowsOnce) {
  std::vector<Insect*> pinned = pinSome(8);
  // Index 7 gives 5 + 6 * 7 = 47: the insect that fills the board is still placed before the game
  // ends.
  EXPECT_EQ(pinned[7]->getPosition().getY(), 47.0f);
  EXPECT_EQ(qwtest::logCount(OVERFLOW_LINE), 1);
  EXPECT_EQ(countOfType("GameOver"), 1);

  // A pin later in the same step goes below the board and ends nothing more.
  Insect* p_late = new Butterfly;
  const EventPin pin(p_late);
  p_board->eventHandler(&pin);
  EXPECT_EQ(p_late->getPosition().getY(), 53.0f);
  // The list may grow past the capacity. The game-over step is tied to reaching 8, so a ninth pin
  // does not repeat it.
  EXPECT_EQ(p_board->getPinnedBugs().getCount(), 9);
  EXPECT_EQ(qwtest::logCount(OVERFLOW_LINE), 1);
  EXPECT_EQ(countOfType("GameOver"), 1);
}

TEST_F(PinBoardTest, ClearRemovesTheNewestInsects) {
  const std::vector<Insect*> pinned = pinSome(5);
  const EventClear clear = clearOf(3);
  EXPECT_EQ(p_board->eventHandler(&clear), 1);

  // Clearing 3 of 5 takes indices 4, 3 and 2. The log is checked before the update below, while
  // the removed insects can still be read.
  for (int i = 2; i < 5; i++)
    EXPECT_EQ(qwtest::logCount(removingLine(pinned[i], i)), 1) << i;
  const qw::ObjectList list = p_board->getPinnedBugs();
  ASSERT_EQ(list.getCount(), 2);
  EXPECT_EQ(list[0], pinned[0]);
  EXPECT_EQ(list[1], pinned[1]);
  EXPECT_EQ(pinned[0]->getPosition().getY(), 5.0f);
  EXPECT_EQ(pinned[1]->getPosition().getY(), 11.0f);

  world.update();
  EXPECT_EQ(countOfType("Quillwing") + countOfType("Butterfly"), 2 + 3);  // + the clear's list

  // The next pin takes the third slot again.
  Insect* p_next = new Quillwing;
  const EventPin pin(p_next);
  p_board->eventHandler(&pin);
  // Two insects remain, so the next index is 2 and the row is 5 + 12 = 17; slots freed by a clear
  // are used again.
  EXPECT_EQ(p_next->getPosition().getY(), 17.0f);
}

TEST_F(PinBoardTest, ClearLongerThanTheBoardEmptiesIt) {
  const std::vector<Insect*> pinned = pinSome(2);
  // Five are asked for and two are there, so removal has to stop when the board is empty.
  const EventClear clear = clearOf(5);
  EXPECT_EQ(p_board->eventHandler(&clear), 1);
  EXPECT_TRUE(p_board->getPinnedBugs().isEmpty());
  EXPECT_EQ(qwtest::logCount(removingLine(pinned[0], 0)), 1);
  EXPECT_EQ(qwtest::logCount(removingLine(pinned[1], 1)), 1);

  const EventClear again = clearOf(1);
  EXPECT_EQ(p_board->eventHandler(&again), 1);  // nothing left to remove
  EXPECT_TRUE(p_board->getPinnedBugs().isEmpty());
  world.update();
  // Both pinned insects are gone; the six left are the lists made by the two clearOf() calls.
  EXPECT_EQ(countOfType("Quillwing") + countOfType("Butterfly"), 5 + 1);
}

TEST_F(PinBoardTest, ClearIsIgnoredOnceTheBoardIsFull) {
  const std::vector<Insect*> pinned = pinSome(8);
  const EventClear clear = clearOf(3);
  // The event still counts as handled, but a full board has already ended the game, so nothing may
  // leave it.
  EXPECT_EQ(p_board->eventHandler(&clear), 1);
  EXPECT_EQ(p_board->getPinnedBugs().getCount(), 8);
  for (int i = 0; i < 8; i++)
    EXPECT_EQ(qwtest::logCount(removingLine(pinned[i], i)), 0);
}

}  // namespace
