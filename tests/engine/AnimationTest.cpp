// Tests of Animation: frame pacing over a sprite, the box and the guarded
// setters (the drawing tests need a window: run under Xvfb).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <qw/Animation.h>
#include <qw/Box.h>
#include <qw/DisplayManager.h>
#include <qw/Frame.h>
#include <qw/LogManager.h>
#include <qw/ResourceManager.h>
#include <qw/Sprite.h>
#include <qw/Vector.h>

#include "TestSupport.h"

namespace {

// Starts only the log, because the tests read warnings back from it; a test that draws to a window
// starts the display itself. The directory member is built before SetUp and destroyed after
// TearDown, so the log is shut down while the directory still exists.
class AnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
    // Flushed at once, so that a message can be read back right after the call that wrote it.
    qw::LogManager::getInstance().setFlush(true);
  }
  void TearDown() override {
    qw::DisplayManager::getInstance().shutDown();
    qw::LogManager::getInstance().shutDown();
  }

  qwtest::ScopedWorkDir dir;
};

// A sprite of `frames` 1 x 1 frames showing 'a', 'b', 'c', ...
void fillLetters(qw::Sprite& sprite, int frames) {
  for (int i = 0; i < frames; i++) {
    // A fatal assertion in a helper returns only from the helper, so the calling test goes on
    // after a failure here.
    ASSERT_EQ(sprite.addFrame(qw::Frame(1, 1, std::string(1, static_cast<char>('a' + i)))), 0);
  }
}

// Checks that a slowdown of n shows each frame for n draws before moving on, wrapping to the first
// after the last. A slowdown of 0 holds the first frame throughout, and a one-frame sprite wraps
// onto itself.
TEST_F(AnimationTest, DrawShowsEachFrameForSlowdownDraws) {
  ASSERT_EQ(qw::DisplayManager::getInstance().startUp(), 0);
  const qw::DisplayManager& display = qw::DisplayManager::getInstance();
  struct Case {
    int frames, slowdown;
    std::vector<int> shown;  // frame index of each successive draw
  };
  const std::vector<Case> cases = {
      {3, 4, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 0, 0}},
      {3, 1, {0, 1, 2, 0, 1, 2, 0}},
      {3, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {1, 1, {0, 0, 0, 0}},
      {2, 2, {0, 0, 1, 1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("frames " + std::to_string(c.frames) + ", slowdown " + std::to_string(c.slowdown));
    qw::Sprite sprite(c.frames);
    fillLetters(sprite, c.frames);
    sprite.setSlowdown(c.slowdown);
    qw::Animation animation;
    animation.setSprite(&sprite);
    std::vector<int> shown;
    for (std::size_t i = 0; i < c.shown.size(); i++) {
      // Read before the draw, because the draw may advance the index to the next frame.
      const int index = animation.getFrameIndex();
      ASSERT_EQ(animation.draw(qw::Vector(3, 3)), 0);
      // The cell drawn is the frame the index named before the draw.
      ASSERT_FALSE(display.getFrameCells().empty());
      // Each frame is a single cell, so the last cell is the one just drawn; the check above keeps
      // back() off an empty list.
      EXPECT_EQ(display.getFrameCells().back().ch, static_cast<char>('a' + index));
      shown.push_back(index);
    }
    EXPECT_EQ(shown, c.shown);
  }
}

// Covers the empty state, a first sprite, a copy and setting the same sprite again, which has to
// rewind both counters.
TEST_F(AnimationTest, SetSpriteRestartsAndCopiesTheLabel) {
  qw::Sprite sprite(3);
  fillLetters(sprite, 3);
  sprite.setLabel("walk");
  sprite.setSlowdown(5);
  qw::Animation animation;
  EXPECT_EQ(animation.getSprite(), nullptr);
  EXPECT_EQ(animation.getSpriteLabel(), "");
  EXPECT_EQ(animation.getFrameIndex(), 0);
  EXPECT_EQ(animation.getSlowdownCount(), 0);

  animation.setSprite(&sprite);
  animation.setFrameIndex(2);
  animation.setSlowdownCount(3);
  EXPECT_EQ(animation.getFrameIndex(), 2);
  EXPECT_EQ(animation.getSlowdownCount(), 3);

  // A copy carries all four fields.
  const qw::Animation copy = animation;
  EXPECT_EQ(copy.getSprite(), &sprite);
  EXPECT_EQ(copy.getSpriteLabel(), "walk");
  EXPECT_EQ(copy.getFrameIndex(), 2);
  EXPECT_EQ(copy.getSlowdownCount(), 3);

  // Even the sprite already in place counts as a new start: index 2 and count 3 both return to 0.
  animation.setSprite(&sprite);
  EXPECT_EQ(animation.getSprite(), &sprite);
  EXPECT_EQ(animation.getSpriteLabel(), "walk");
  EXPECT_EQ(animation.getFrameIndex(), 0);
  EXPECT_EQ(animation.getSlowdownCount(), 0);
}

// With a slowdown of 4, a count preset to 2 goes to 3 on the first draw; the second would make it
// 4, so the frame changes and the count returns to 0.
TEST_F(AnimationTest, SlowdownCountCarriesIntoTheNextDraw) {
  qw::Sprite sprite(2);
  fillLetters(sprite, 2);
  sprite.setSlowdown(4);
  qw::Animation animation;
  animation.setSprite(&sprite);
  animation.setSlowdownCount(2);
  // Without a window the draw goes nowhere, but the pacing still runs.
  animation.draw(qw::Vector(0, 0));
  EXPECT_EQ(animation.getFrameIndex(), 0);
  EXPECT_EQ(animation.getSlowdownCount(), 3);
  animation.draw(qw::Vector(0, 0));
  EXPECT_EQ(animation.getFrameIndex(), 1);
  EXPECT_EQ(animation.getSlowdownCount(), 0);
}

// Valid indexes for three frames are 0 to 2. A refused one leaves the index as it was and logs a
// warning.
TEST_F(AnimationTest, SetFrameIndexAcceptsOnlyFramesOfTheSprite) {
  qw::Sprite sprite(3);
  fillLetters(sprite, 3);
  qw::Animation animation;
  animation.setSprite(&sprite);
  animation.setFrameIndex(2);
  EXPECT_EQ(animation.getFrameIndex(), 2);

  struct Case {
    int index;
    std::string warning;
  };
  const std::vector<Case> refused = {
      {3, "New frame index 3 is outside Sprite frame count 3. Ignoring."},
      {-1, "New frame index -1 is outside Sprite frame count 3. Ignoring."},
      {1000, "New frame index 1000 is outside Sprite frame count 3. Ignoring."},
  };
  for (const Case& c : refused) {
    animation.setFrameIndex(c.index);
    EXPECT_EQ(animation.getFrameIndex(), 2) << c.index;
    EXPECT_EQ(qwtest::logMessages().back(), c.warning);
    EXPECT_EQ(qwtest::logLevelOf(c.warning), "WARNING");
  }
  animation.setFrameIndex(0);
  EXPECT_EQ(animation.getFrameIndex(), 0);

  // Without a sprite there is no frame to accept.
  qw::Animation bare;
  bare.setFrameIndex(0);
  // The index would be 0 either way, so the message below is what proves the refusal.
  EXPECT_EQ(bare.getFrameIndex(), 0);
  EXPECT_EQ(qwtest::logMessages().back(),
            "New frame index 0 is outside Sprite frame count 0. Ignoring.");
}

// The corner lies at minus half of each dimension: 5 by 3 gives (-2.5, -1.5). Halves are exact in
// binary floating point, so EXPECT_EQ can compare them directly.
TEST_F(AnimationTest, BoxIsTheSpriteCentredOnTheOrigin) {
  struct Case {
    int width, height;
    float x, y;
  };
  const std::vector<Case> cases = {
      {5, 3, -2.5f, -1.5f}, {4, 4, -2.0f, -2.0f}, {1, 1, -0.5f, -0.5f}};
  for (const Case& c : cases) {
    qw::Sprite sprite(1);
    ASSERT_EQ(sprite.addFrame(qw::Frame(c.width, c.height, std::string(c.width * c.height, '#'))),
              0);
    qw::Animation animation;
    animation.setSprite(&sprite);
    const qw::Box box = animation.getBox();
    EXPECT_EQ(box.getCorner().getX(), c.x) << c.width << "x" << c.height;
    EXPECT_EQ(box.getCorner().getY(), c.y) << c.width << "x" << c.height;
    EXPECT_EQ(box.getHorizontal(), static_cast<float>(c.width));
    EXPECT_EQ(box.getVertical(), static_cast<float>(c.height));
  }
}

// Each call without a sprite falls back to a fixed result: a unit box, -1 from draw, an unchanged
// label.
TEST_F(AnimationTest, WithoutSpriteEachOperationWarnsAndChangesNothing) {
  qw::Animation animation;
  const qw::Box box = animation.getBox();
  EXPECT_EQ(box.getCorner().getX(), -0.5f);
  EXPECT_EQ(box.getCorner().getY(), -0.5f);
  EXPECT_EQ(box.getHorizontal(), 1.0f);
  EXPECT_EQ(box.getVertical(), 1.0f);
  EXPECT_EQ(qwtest::logMessages().back(),
            "qw::Animation::getBox() - Animation Sprite is NULL. Returning unit Box centered at "
            "(0, 0).");

  // A count other than 0 shows that the failed draw leaves the pacing alone.
  animation.setSlowdownCount(7);
  EXPECT_EQ(animation.draw(qw::Vector(1, 1)), -1);
  EXPECT_EQ(qwtest::logMessages().back(),
            "qw::Animation::draw() - Animation has no sprite. Cannot draw.");
  EXPECT_EQ(animation.getFrameIndex(), 0);
  EXPECT_EQ(animation.getSlowdownCount(), 7);

  animation.setSpriteLabel("ghost");
  EXPECT_EQ(qwtest::logMessages().back(),
            "Cannot set Sprite label if Animation Sprite is NULL. Ignoring.");
  EXPECT_EQ(animation.getSpriteLabel(), "");

  for (const char* message : {"qw::Animation::getBox() - Animation Sprite is NULL. Returning unit "
                              "Box centered at (0, 0).",
                              "qw::Animation::draw() - Animation has no sprite. Cannot draw.",
                              "Cannot set Sprite label if Animation Sprite is NULL. Ignoring."})
    EXPECT_EQ(qwtest::logLevelOf(message), "WARNING") << message;
}

// A label belongs to the sprite, while each animation holds its own copy of the name. Renaming
// through one animation therefore changes the sprite and the manager's look-up, but not the name
// held by the other.
TEST_F(AnimationTest, SetSpriteLabelRenamesTheSharedSprite) {
  qw::ResourceManager& rm = qw::ResourceManager::getInstance();
  dir.writeFile("bee.txt", "1\n1\n1\n1\nyellow\nB\n");
  ASSERT_EQ(rm.loadSprite("bee.txt", "bee"), 0);
  qw::Sprite* p_sprite = rm.getSprite("bee");
  ASSERT_NE(p_sprite, nullptr);
  qw::Animation renamer;
  qw::Animation other;
  renamer.setSprite(p_sprite);
  other.setSprite(p_sprite);

  renamer.setSpriteLabel("wasp");
  EXPECT_EQ(renamer.getSpriteLabel(), "wasp");
  EXPECT_EQ(p_sprite->getLabel(), "wasp");
  EXPECT_EQ(rm.getSprite("wasp"), p_sprite);
  EXPECT_EQ(rm.getSprite("bee"), nullptr);
  // The other animation keeps its own, now stale, name.
  EXPECT_EQ(other.getSpriteLabel(), "bee");
  // Only the name is out of date; the pointer still leads to the renamed sprite.
  EXPECT_EQ(other.getSprite(), p_sprite);
}

}  // namespace
