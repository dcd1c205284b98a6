// Tests of Sprite: adding frames, reading them back and drawing one (the
// drawing test needs a window: run under Xvfb).

#include <gtest/gtest.h>

#include <string>

#include <qw/Color.h>
#include <qw/DisplayManager.h>
#include <qw/Frame.h>
#include <qw/LogManager.h>
#include <qw/ResourceManager.h>
#include <qw/Sprite.h>
#include <qw/Vector.h>

#include "TestSupport.h"

namespace {

// Checks sprites by what their calls return and by what they leave in the log. The strings here
// are compared with the logged messages in full, so rewording one in the engine fails these tests.
// The fixture starts the log manager before each test and shuts it down after, while the two
// drawing tests start and stop the display manager themselves. Frames go in through addFrame() or
// a sprite file, and what draw() does with them is read back from the display's cells.
const std::string FULL = "qw::Sprite::addFrame() - Cannot add frame as Sprite frames are full.";
const std::string MISMATCH =
    "qw::Sprite::addFrame() - New Frame does not match Sprite width or height. Ignoring.";
const std::string OUTSIDE = "qw::Sprite::draw() - Cannot draw frame outside sprite's frames.";
const std::string EMPTY_FRAME = "qw::Frame::draw(): Cannot draw empty frame.";

// The directory member is built before SetUp() and destroyed after TearDown(), so the log starts
// and stops while it exists.
class SpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
    // The tests read messages while the log manager is still running, so these must not wait in a
    // buffer until shutDown().
    qw::LogManager::getInstance().setFlush(true);
  }
  void TearDown() override { qw::LogManager::getInstance().shutDown(); }

  qwtest::ScopedWorkDir dir;
};

TEST_F(SpriteTest, NewSpriteIsEmptyWhiteWithSlowdownOne) {
  const qw::Sprite sprite(4);
  EXPECT_EQ(sprite.getFrameCount(), 0);
  EXPECT_EQ(sprite.getWidth(), 0);
  EXPECT_EQ(sprite.getHeight(), 0);
  EXPECT_EQ(sprite.getColor(), qw::WHITE);
  EXPECT_EQ(sprite.getLabel(), "");
  EXPECT_EQ(sprite.getSlowdown(), 1);
}

TEST_F(SpriteTest, FirstFrameFixesTheSizeAndOthersMustMatch) {
  qw::Sprite sprite(2);
  // A size set by hand on a sprite without frames does not count: the first frame, 5 x 3, replaces
  // this 9 x 9.
  sprite.setWidth(9);
  sprite.setHeight(9);
  EXPECT_EQ(sprite.addFrame(qw::Frame(5, 3, "abcdefghijklmno")), 0);
  EXPECT_EQ(sprite.getWidth(), 5);
  EXPECT_EQ(sprite.getHeight(), 3);

  // The text has the 12 characters a 4 x 3 frame needs, so the frame itself is sound and only its
  // width against the sprite's 5 can refuse it.
  EXPECT_EQ(sprite.addFrame(qw::Frame(4, 3, "abcdefghijkl")), -1);
  EXPECT_EQ(qwtest::logMessages().back(), MISMATCH);
  EXPECT_EQ(sprite.addFrame(qw::Frame(5, 2, "abcdefghij")), -1);
  EXPECT_EQ(qwtest::logCount(MISMATCH), 2);
  EXPECT_EQ(sprite.getFrameCount(), 1);

  EXPECT_EQ(sprite.addFrame(qw::Frame(5, 3, "ABCDEFGHIJKLMNO")), 0);
  EXPECT_EQ(sprite.getFrameCount(), 2);
  // Full: refused even when the size is right, and reported as full.
  EXPECT_EQ(sprite.addFrame(qw::Frame(5, 3, "123456789012345")), -1);
  EXPECT_EQ(qwtest::logMessages().back(), FULL);
  // This frame has the wrong size and also finds no room. FULL rises to 2 while MISMATCH stays at
  // 2, which shows that capacity is tested before size.
  EXPECT_EQ(sprite.addFrame(qw::Frame(1, 1, "x")), -1);
  EXPECT_EQ(qwtest::logCount(FULL), 2);
  EXPECT_EQ(qwtest::logCount(MISMATCH), 2);
  EXPECT_EQ(sprite.getFrameCount(), 2);
  EXPECT_EQ(sprite.getWidth(), 5);

  EXPECT_EQ(sprite.getFrame(0).getString(), "abcdefghijklmno");
  EXPECT_EQ(sprite.getFrame(1).getString(), "ABCDEFGHIJKLMNO");
  // A full sprite is an error, a frame of another size only a warning.
  EXPECT_EQ(qwtest::logLevelOf(FULL), "ERROR");
  EXPECT_EQ(qwtest::logLevelOf(MISMATCH), "WARNING");
}

TEST_F(SpriteTest, CapacityOnlyLimitsTheFrames) {
  // Storage grows with the frames: a huge capacity reserves nothing.
  qw::Sprite huge(2000000000);
  for (int i = 0; i < 100; i++) {
    // Counting from '!' (33), the last character is 132, past ASCII: a frame must also keep a lone
    // high byte, which the check after the loop expects back unchanged.
    ASSERT_EQ(huge.addFrame(qw::Frame(1, 1, std::string(1, static_cast<char>('!' + i)))), 0);
  }
  EXPECT_EQ(huge.getFrameCount(), 100);
  EXPECT_EQ(huge.getFrame(99).getString(), std::string(1, static_cast<char>('!' + 99)));

  qw::Sprite none(0);
  EXPECT_EQ(none.addFrame(qw::Frame(1, 1, "x")), -1);
  qw::Sprite negative(-1);
  EXPECT_EQ(negative.addFrame(qw::Frame(1, 1, "x")), -1);
  EXPECT_EQ(negative.getFrameCount(), 0);
  // One refusal from each of the two sprites: a negative capacity acts like zero.
  EXPECT_EQ(qwtest::logCount(FULL), 2);
}

TEST_F(SpriteTest, FramesOutOfRangeAreEmptyWithoutLogging) {
  qw::Sprite sprite(3);
  ASSERT_EQ(sprite.addFrame(qw::Frame(2, 1, "ab")), 0);
  const auto lines_before = qwtest::logMessages().size();
  // Only frame 0 exists. -1 lies below it, 1 is the first free place within the capacity, and 3 is
  // the capacity itself.
  for (int n : {-1, 1, 3}) {
    const qw::Frame frame = sprite.getFrame(n);
    EXPECT_EQ(frame.getWidth(), 0) << n;
    EXPECT_EQ(frame.getHeight(), 0) << n;
    EXPECT_EQ(frame.getString(), "") << n;
  }
  // Comparing the number of messages catches any new one, whatever its text.
  EXPECT_EQ(qwtest::logMessages().size(), lines_before);
  // Drawing such a frame is what reports it.
  EXPECT_EQ(sprite.getFrame(1).draw(qw::Vector(1, 1), qw::WHITE), -1);
  EXPECT_EQ(qwtest::logMessages().back(), EMPTY_FRAME);
}

TEST_F(SpriteTest, DrawShowsTheChosenFrameInTheSpriteColour) {
  ASSERT_EQ(qw::DisplayManager::getInstance().startUp(), 0);
  const qw::DisplayManager& display = qw::DisplayManager::getInstance();
  qw::Sprite sprite(2);
  sprite.setColor(qw::GREEN);
  ASSERT_EQ(sprite.addFrame(qw::Frame(3, 1, "ab1")), 0);
  ASSERT_EQ(sprite.addFrame(qw::Frame(3, 1, "cd2")), 0);

  EXPECT_EQ(sprite.draw(1, qw::Vector(5, 5)), 0);
  // A 3 x 1 frame centred on (5, 5) covers columns 4 to 6 of row 5. The area read starts at column
  // 3, row 4, so it shows one blank cell on every side.
  EXPECT_EQ(display.frameAsText(3, 4, 5, 3), "     \n cd2 \n     ");
  ASSERT_EQ(display.getFrameCells().size(), 3u);
  for (const qw::Cell& c : display.getFrameCells())
    EXPECT_EQ(c.color, qw::toRgb(qw::GREEN));

  // The nearest indices on either side of the valid 0 and 1.
  for (int n : {-1, 2}) {
    EXPECT_EQ(sprite.draw(n, qw::Vector(5, 5)), -1) << n;
    EXPECT_EQ(qwtest::logMessages().back(), OUTSIDE);
    EXPECT_EQ(qwtest::logLevelOf(OUTSIDE), "ERROR");
  }
  // Still the three cells of the first draw: a refused draw adds none.
  EXPECT_EQ(display.getFrameCells().size(), 3u);
  qw::DisplayManager::getInstance().shutDown();
}

// A UTF-8 sprite file through the loader to the frame: each cell shows its
// character, in the sprite's colour.
TEST_F(SpriteTest, UTF8SpriteFileDrawsItsCharactersOneACell) {
  ASSERT_EQ(qw::DisplayManager::getInstance().startUp(), 0);
  const qw::DisplayManager& display = qw::DisplayManager::getInstance();
  // The four rows of three characters make two frames, each 3 wide and 2 high.
  dir.writeFile("heart.txt",
                "#utf-8\n2\n3\n2\n1\nmagenta\n \u2665 \n\u2550\u256a\u2550\n"
                "\u2591\u2592\u2593\n\u2190\u2191\u2192\n");
  qw::ResourceManager& resources = qw::ResourceManager::getInstance();
  ASSERT_EQ(resources.loadSprite("heart.txt", "heart"), 0);
  const qw::Sprite* p_sprite = resources.getSprite("heart");
  ASSERT_NE(p_sprite, nullptr);
  EXPECT_EQ(p_sprite->draw(0, qw::Vector(5, 5)), 0);
  EXPECT_EQ(p_sprite->draw(1, qw::Vector(20, 5)), 0);
  // With an even height of 2, the frame centred on row 5 takes rows 4 and 5, so the extra row goes
  // above the centre.
  EXPECT_EQ(display.frameAsText(3, 4, 5, 2), "  \u2665  \n \u2550\u256a\u2550 ");
  EXPECT_EQ(display.frameAsText(18, 4, 5, 2), " \u2591\u2592\u2593 \n \u2190\u2191\u2192 ");
  // Two frames of 3 x 2 give 12 cells. The blanks beside the heart are counted, and a character of
  // three bytes still takes one cell.
  ASSERT_EQ(display.getFrameCells().size(), 12u);
  for (const qw::Cell& c : display.getFrameCells())
    EXPECT_EQ(c.color, qw::toRgb(qw::MAGENTA));
  resources.unloadSprite("heart");
  qw::DisplayManager::getInstance().shutDown();
}

}  // namespace
