// Tests of Score: points from cleared sequences, the rank table and what a
// draw puts in the frame.

#include <gtest/gtest.h>

#include <string>

#include <qw/DisplayManager.h>
#include <qw/EventKeyboard.h>
#include <qw/EventMouse.h>
#include <qw/EventStep.h>
#include <qw/LogManager.h>
#include <qw/ObjectList.h>
#include <qw/ResourceManager.h>
#include <qw/WorldManager.h>

#include "EventClear.h"
#include "GameTestSupport.h"
#include "Score.h"

namespace {

// Each test builds a Score on top of the GameTest fixture, feeds it points and compares its state
// with what a draw leaves in the display's frame. Points come in through updateScore() or a clear
// event, but rank title and text colour are worked out only when draw() runs, so the tests draw
// before they check a new rank. The sprite has to be loaded before the Score is constructed, and
// the display started before frame cells are read. Tests that draw several times swap buffers in
// between, so each check sees one frame.
class ScoreTest : public gametest::GameTest {
 protected:
  // A 3 x 3 sprite of '+' under the label "Score".
  void loadScoreSprite() {
    dir.writeFile("tarrowen/sprites/score.txt", "1\n3\n3\n1\nwhite\n+++\n+++\n+++\n");
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(qw::ResourceManager::getInstance().loadSprite("tarrowen/sprites/score.txt", "Score"),
              0);
  }

  void startDisplay() { ASSERT_EQ(qw::DisplayManager::getInstance().startUp(), 0); }
};

// The last cell drawn at (x, y) in the frame being built, or null.
const qw::Cell* cellAt(float x, float y) {
  // The loop has no early exit, so where text overlaps the sprite the later cell wins.
  const qw::Cell* p_found = nullptr;
  for (const qw::Cell& cell : qw::DisplayManager::getInstance().getFrameCells()) {
    if (cell.position.getX() == x && cell.position.getY() == y)
      p_found = &cell;
  }
  return p_found;
}

std::string row(int left, int y, int width) {
  return qw::DisplayManager::getInstance().frameAsText(left, y, width, 1);
}

TEST_F(ScoreTest, ConstructorPlacesScoreInLowerLeft) {
  // The constructor looks the sprite up by label, so loading must come first.
  loadScoreSprite();
  Score* p_score = new Score;
  EXPECT_EQ(p_score->getType(), "Score");
  EXPECT_FLOAT_EQ(p_score->getPosition().getX(), 13.0f);
  EXPECT_FLOAT_EQ(p_score->getPosition().getY(), 45.0f);
  EXPECT_EQ(p_score->getAnimation().getSpriteLabel(), "Score");
  EXPECT_EQ(p_score->getAltitude(), 3);
  EXPECT_EQ(p_score->getCollisionResponse(), qw::IGNORE);
  EXPECT_EQ(p_score->getScore(), 0);
  EXPECT_EQ(p_score->getRankTitle(), "Bug Idiot");
  EXPECT_EQ(p_score->getTextColor(), qw::WHITE);
}

struct RankCase {
  // Total to reach from a reset score; it may be negative.
  int points;
  const char* title;
  // Expected both as the Score's text colour and, through toRgb(), as the colour of the title's
  // first cell.
  qw::Color color;
};

// Both ends of every row; rows 1 and 17 exclude their bound.
const RankCase RANK_CASES[] = {
    {-15, "Bug Idiot", qw::WHITE},
    {0, "Bug Idiot", qw::WHITE},
    {4, "Bug Idiot", qw::WHITE},
    {5, "Bug Beginner", qw::CYAN},
    {25, "Bug Beginner", qw::CYAN},
    {26, "Bug Novice", qw::BLUE},
    {75, "Bug Novice", qw::BLUE},
    {76, "Bug Enthusiast", qw::CYAN},
    {100, "Bug Enthusiast", qw::CYAN},
    {101, "Bug Apprentice", qw::GREEN},
    {150, "Bug Apprentice", qw::GREEN},
    {151, "Bug Academic", qw::BLUE},
    {200, "Bug Academic", qw::BLUE},
    {201, "Bug Professional", qw::GREEN},
    {250, "Bug Professional", qw::GREEN},
    {251, "Bug Master", qw::MAGENTA},
    {325, "Bug Master", qw::MAGENTA},
    {326, "Bug Maestro", qw::RED},
    {400, "Bug Maestro", qw::RED},
    {401, "Bug Wizard", qw::MAGENTA},
    {475, "Bug Wizard", qw::MAGENTA},
    {476, "Entomologist", qw::RED},
    {550, "Entomologist", qw::RED},
    {551, "Bug God", qw::YELLOW},
    {700, "Bug God", qw::YELLOW},
    {701, "Bug Omniscence", qw::YELLOW},
    {950, "Bug Omniscence", qw::YELLOW},
    {951, "Bug Cosmic Being", qw::YELLOW},
    {1200, "Bug Cosmic Being", qw::YELLOW},
    {1201, "Bug Black Hole", qw::YELLOW},
    {1450, "Bug Black Hole", qw::YELLOW},
    {1451, "Bug Universal Arbiter", qw::YELLOW},
    {1700, "Bug Universal Arbiter", qw::YELLOW},
    {1701, "Bug Time Devourer", qw::YELLOW},
    {1999, "Bug Time Devourer", qw::YELLOW},
    {2000, "BUG", qw::YELLOW},
};

TEST_F(ScoreTest, DrawSetsRankFromPointsAtEveryBoundary) {
  startDisplay();
  loadScoreSprite();
  Score* p_score = new Score;
  qw::DisplayManager& display = qw::DisplayManager::getInstance();
  for (const RankCase& c : RANK_CASES) {
    SCOPED_TRACE(c.points);
    // updateScore() adds to the total. Without the reset, the case 0 after -15 would be checked at
    // -15 and 4 at -11.
    p_score->resetScore();
    p_score->updateScore(c.points);
    ASSERT_EQ(p_score->draw(), 0);
    EXPECT_EQ(p_score->getRankTitle(), c.title);
    EXPECT_EQ(p_score->getTextColor(), c.color);
    const std::string title = c.title;
    // The title starts in the object's column 13, two rows above its y of 45. Only as many cells
    // as the title has letters are read.
    EXPECT_EQ(row(13, 43, static_cast<int>(title.size())), title);
    const qw::Cell* p_first = cellAt(13, 43);
    ASSERT_NE(p_first, nullptr);
    EXPECT_EQ(p_first->color, qw::toRgb(c.color));
    // Begins a new frame, so a title left by one case can't satisfy the next.
    display.swapBuffers();
  }
}

// The bounds are multiples of the points per insect: the first rank change is at 1 insect and the
// last at 400. With 5 points that gives 5 and 2000, with 10 it gives 10 and 4000, with 1 it gives
// 1 and 400.
TEST_F(ScoreTest, RankThresholdsScaleWithPointsPerInsect) {
  struct Case {
    int points, unit;
    const char* title;
  };
  const Case cases[] = {
      {9, 10, "Bug Idiot"},   {10, 10, "Bug Beginner"},        {50, 10, "Bug Beginner"},
      {51, 10, "Bug Novice"}, {3999, 10, "Bug Time Devourer"}, {4000, 10, "BUG"},
      {0, 1, "Bug Idiot"},    {1, 1, "Bug Beginner"},          {399, 1, "Bug Time Devourer"},
      {400, 1, "BUG"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(Score::rankFor(c.points, c.unit).title, c.title)
        << c.points << " points, " << c.unit << " per insect";
  }
}

TEST_F(ScoreTest, NewScoreDrawsSpriteThenTitleAndCentredPoints) {
  startDisplay();
  loadScoreSprite();
  Score* p_score = new Score;
  ASSERT_EQ(p_score->draw(), 0);
  // Sprite rows 44..46, columns 12..14; "$0" starts at 13 - 2 * 0.5 = 12 and
  // covers the sprite's middle row.
  EXPECT_EQ(row(11, 43, 11), "  Bug Idiot");
  EXPECT_EQ(row(11, 44, 4), " +++");
  // Column 11 is blank, the text covers 12 and 13, and the sprite's '+' stays visible at 14.
  EXPECT_EQ(row(11, 45, 4), " $0+");
  EXPECT_EQ(row(11, 46, 4), " +++");
  for (float x : {12.0f, 13.0f}) {
    const qw::Cell* p_cell = cellAt(x, 45);
    ASSERT_NE(p_cell, nullptr);
    EXPECT_EQ(p_cell->color, qw::toRgb(qw::WHITE));
  }
}

TEST_F(ScoreTest, PointsTextCarriesSignAndColourOfRank) {
  startDisplay();
  loadScoreSprite();
  Score* p_score = new Score;
  qw::DisplayManager& display = qw::DisplayManager::getInstance();

  p_score->updateScore(10);
  // The total may fall below zero: 10 - 20 = -10 is kept, not clamped.
  p_score->updateScore(-20);
  ASSERT_EQ(p_score->draw(), 0);
  EXPECT_EQ(p_score->getScore(), -10);
  // "$-10" is 4 long: it starts at 13 - 2 = 11.
  EXPECT_EQ(row(11, 45, 4), "$-10");
  EXPECT_EQ(row(13, 43, 9), "Bug Idiot");
  display.swapBuffers();

  // Without the reset the total would be 125 rather than 135.
  p_score->resetScore();
  p_score->updateScore(135);
  p_score->setTextColor(qw::RED);  // replaced by the rank's colour on draw
  ASSERT_EQ(p_score->draw(), 0);
  // "$135" starts at 11 as well.
  EXPECT_EQ(row(11, 45, 4), "$135");
  const qw::Cell* p_cell = cellAt(11, 45);
  ASSERT_NE(p_cell, nullptr);
  EXPECT_EQ(p_cell->ch, '$');
  // 135 lies in the row 101 to 150, whose colour is green.
  EXPECT_EQ(p_cell->color, qw::toRgb(qw::GREEN));
}

TEST_F(ScoreTest, MissingSpriteDrawsNothingButPointsStillCount) {
  startDisplay();
  Score* p_score = new Score;
  EXPECT_TRUE(
      qwtest::logHas("qw::Object::setSprite() - Sprite with label Score not found. Ignoring."));
  // Without a sprite draw() fails as a whole: title and points are left out too.
  EXPECT_EQ(p_score->draw(), -1);
  EXPECT_TRUE(qw::DisplayManager::getInstance().getFrameCells().empty());
  EXPECT_EQ(p_score->getRankTitle(), "Bug Idiot");

  qw::ObjectList insects;
  // A plain Object will do, because the points depend on the number of objects in the list, not on
  // their type.
  insects.insert(new qw::Object);
  EventClear clear(insects);
  EXPECT_EQ(p_score->eventHandler(&clear), 1);
  EXPECT_EQ(p_score->getScore(), 5);
}

TEST_F(ScoreTest, ClearAddsFivePointsPerInsectOfTheSequence) {
  Score* p_score = new Score;
  qw::ObjectList three;
  for (int i = 0; i < 3; i++)
    three.insert(new qw::Object);

  EventClear clear(three);
  // Sent through the world to show that a constructed Score receives clears without further
  // set-up; the later calls go straight to the handler to check its return value.
  qw::WorldManager::getInstance().onEvent(&clear);
  EXPECT_EQ(p_score->getScore(), 15);

  // The braces matter: with parentheses this would declare a function. An empty sequence is still
  // handled (1) but adds 0 points.
  EventClear empty{qw::ObjectList()};
  EXPECT_EQ(p_score->eventHandler(&empty), 1);
  EXPECT_EQ(p_score->getScore(), 15);

  // The same event counts again when it is delivered again: 15 + 15 = 30.
  EXPECT_EQ(p_score->eventHandler(&clear), 1);
  EXPECT_EQ(p_score->getScore(), 30);
}

TEST_F(ScoreTest, OtherEventsAreIgnored) {
  Score* p_score = new Score;
  qw::EventStep step(3);
  const qw::EventMouse mouse = gametest::mouseEvent(0, 0);
  const qw::EventKeyboard key = gametest::keyEvent(qw::Keyboard::P);
  qw::Event plain;
  // The list type is spelled out because pointers to different event classes give no common type
  // to deduce.
  for (const qw::Event* p_e :
       std::initializer_list<const qw::Event*>{&step, &mouse, &key, &plain}) {
    EXPECT_EQ(p_score->eventHandler(p_e), 0) << p_e->getType();
  }
  EXPECT_EQ(p_score->getScore(), 0);
}

}  // namespace
