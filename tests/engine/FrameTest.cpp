// Tests of Frame: where draw() puts each character, read back from the
// display's queued cells (needs a window: run under Xvfb).

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <qw/Animation.h>
#include <qw/Color.h>
#include <qw/DisplayManager.h>
#include <qw/Frame.h>
#include <qw/LogManager.h>
#include <qw/Object.h>
#include <qw/Sprite.h>
#include <qw/Vector.h>
#include <qw/WorldManager.h>

#include "DisplayInternals.h"
#include "FrameClip.h"
#include "TestSupport.h"

namespace {

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
    qw::LogManager::getInstance().setFlush(true);
    ASSERT_EQ(display.startUp(), 0);
  }
  void TearDown() override {
    display.shutDown();
    qw::LogManager::getInstance().shutDown();
  }

  qwtest::ScopedWorkDir dir;
  qw::DisplayManager& display = qw::DisplayManager::getInstance();
};

struct Placed {
  float x, y;
  char32_t ch;
};

// The queued cells as (x, y, character), in drawing order.
std::vector<Placed> placedCells() {
  std::vector<Placed> placed;
  for (const qw::Cell& c : qw::DisplayManager::getInstance().getFrameCells()) {
    placed.push_back({c.position.getX(), c.position.getY(), c.ch});
  }
  return placed;
}

bool operator==(const Placed& a, const Placed& b) {
  return a.x == b.x && a.y == b.y && a.ch == b.ch;
}

void PrintTo(const Placed& p, std::ostream* os) {
  *os << "(" << p.x << ", " << p.y << ", '" << p.ch << "')";
}

TEST_F(FrameTest, DrawCentresTheFrameOnThePosition) {
  const qw::Frame frame(3, 2, "123456");
  EXPECT_EQ(frame.draw(qw::Vector(10, 5), qw::RED), 0);
  EXPECT_EQ(placedCells(),
            (std::vector<Placed>{
                {9, 4, '1'}, {10, 4, '2'}, {11, 4, '3'}, {9, 5, '4'}, {10, 5, '5'}, {11, 5, '6'}}));
  for (const qw::Cell& c : display.getFrameCells())
    EXPECT_EQ(c.color, qw::toRgb(qw::RED));
}

TEST_F(FrameTest, FramesCoverTheirRectangle) {
  struct Case {
    int width, height;
    std::string str;
    float x, y;
    int left, top;        // of a rectangle one cell larger all round
    std::string picture;  // frameAsText of that rectangle
  };
  // Each case draws in its own part of the screen, so all stay in one frame.
  const std::vector<Case> cases = {
      // 4 x 4 at (10, 10) covers x 8 .. 11 and y 8 .. 11.
      {4, 4, "abcdefghijklmnop", 10, 10, 7, 7, "      \n abcd \n efgh \n ijkl \n mnop \n      "},
      // Even width: the column just right of the middle lands on x.
      {2, 1, "ab", 20, 5, 18, 4, "    \n ab \n    "},
      {1, 1, "@", 30, 5, 29, 4, "   \n @ \n   "},
      {5, 1, "abcde", 40, 3, 37, 2, "       \n abcde \n       "},
      {1, 3, "xyz", 50, 2, 49, 0, "   \n x \n y \n z \n   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.str);
    const std::size_t before = display.getFrameCells().size();
    EXPECT_EQ(qw::Frame(c.width, c.height, c.str).draw(qw::Vector(c.x, c.y), qw::WHITE), 0);
    EXPECT_EQ(display.frameAsText(c.left, c.top, c.width + 2, c.height + 2), c.picture);
    EXPECT_EQ(display.getFrameCells().size() - before, c.str.size());
  }
}

TEST_F(FrameTest, SpacesPaintTheirCells) {
  ASSERT_EQ(qw::Frame(3, 1, "###").draw(qw::Vector(10, 5), qw::GREEN), 0);
  ASSERT_EQ(qw::Frame(3, 1, "   ").draw(qw::Vector(10, 5), qw::BLUE), 0);
  const std::vector<qw::Cell>& cells = display.getFrameCells();
  ASSERT_EQ(cells.size(), 6u);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(cells[3 + i].ch, ' ');
    EXPECT_EQ(cells[3 + i].color, qw::toRgb(qw::BLUE));
    EXPECT_EQ(cells[3 + i].position.getX(), 9.0f + static_cast<float>(i));
    EXPECT_EQ(cells[3 + i].position.getY(), 5.0f);
  }
  EXPECT_EQ(display.frameAsText(9, 5, 3, 1), "   ");
}

TEST_F(FrameTest, ShortStringDrawsOnlyWhatItHolds) {
  EXPECT_EQ(qw::Frame(3, 2, "1234").draw(qw::Vector(10, 5), qw::WHITE), 0);
  EXPECT_EQ(placedCells(),
            (std::vector<Placed>{{9, 4, '1'}, {10, 4, '2'}, {11, 4, '3'}, {9, 5, '4'}}));

  // A huge claimed size with a tiny string stops after the string (centred
  // so that its first cells lie in the window).
  EXPECT_EQ(qw::Frame(2000000000, 2000000000, "ab").draw(qw::Vector(1e9f, 1e9f), qw::WHITE), 0);
  const std::vector<qw::Cell>& cells = display.getFrameCells();
  ASSERT_EQ(cells.size(), 6u);
  EXPECT_EQ(cells[4].ch, 'a');
  EXPECT_EQ(cells[5].ch, 'b');
}

// A frame of code points draws one cell per code point, in the frame's colour
// on the background colour, through the same queue as bytes; its string is
// their UTF-8, and setString() makes it a frame of bytes again.
TEST_F(FrameTest, CodePointsDrawOneCellEach) {
  qw::Frame frame(3, 2, std::u32string(U"\u2665\u00e9 \u2550\u256a\U0001F41B"));
  EXPECT_TRUE(frame.hasCodePoints());
  EXPECT_EQ(frame.getString(), "\u2665\u00e9 \u2550\u256a\U0001F41B");
  ASSERT_EQ(display.setBackgroundColor(qw::BLUE), 0);
  EXPECT_EQ(frame.draw(qw::Vector(10, 5), qw::RED), 0);
  EXPECT_EQ(placedCells(), (std::vector<Placed>{{9, 4, U'\u2665'},
                                                {10, 4, U'\u00e9'},
                                                {11, 4, U' '},
                                                {9, 5, U'\u2550'},
                                                {10, 5, U'\u256a'},
                                                {11, 5, U'\U0001F41B'}}));
  for (const qw::Cell& c : display.getFrameCells()) {
    EXPECT_EQ(c.color, qw::toRgb(qw::RED));
    EXPECT_EQ(c.background, qw::toRgb(qw::BLUE));
  }
  EXPECT_EQ(display.frameAsText(8, 4, 5, 2), " \u2665\u00e9  \n \u2550\u256a\U0001F41B ");

  // An invalid colour draws white, with drawCh()'s warning per character.
  display.setBackgroundColor(qw::BLACK);
  const std::size_t before = display.getFrameCells().size();
  EXPECT_EQ(frame.draw(qw::Vector(30, 5), qw::Color(12)), 0);
  EXPECT_EQ(display.getFrameCells().size(), before + 6);
  EXPECT_EQ(display.getFrameCells().back().color, qw::toRgb(qw::WHITE));
  EXPECT_EQ(
      qwtest::logCount("Invalid color provided. Using default quillwing color for character."), 6);

  // A byte frame again: the string's bytes, each drawn through drawCh().
  frame.setString("abcdef");
  EXPECT_FALSE(frame.hasCodePoints());
  EXPECT_TRUE(frame.getCodePoints().empty());
  EXPECT_EQ(frame.draw(qw::Vector(50, 5), qw::GREEN), 0);
  EXPECT_EQ(display.frameAsText(49, 4, 3, 2), "abc\ndef");
  // A short list of code points draws only those it holds; a frame without
  // any cannot be drawn.
  frame.setCodePoints(U"\u2665\u2665");
  EXPECT_EQ(frame.draw(qw::Vector(70, 5), qw::GREEN), 0);
  EXPECT_EQ(display.frameAsText(69, 4, 3, 2), "\u2665\u2665 \n   ");
  frame.setCodePoints(U"");
  EXPECT_EQ(frame.draw(qw::Vector(70, 5), qw::GREEN), -1);
}

// The peak resident memory of this process so far, in bytes (0 if unknown).
std::uint64_t peakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    std::uint64_t kib = 0;
    if (key == "VmHWM:" && status >> kib)
      return kib * 1024;
  }
  return 0;
}

// A sprite of one frame of 100 x 500,000 cells (built here: a sprite file
// holds at most 256 x 256), drawn by an object each step as the loop draws,
// centred in the window: every step queues only the rows near the window,
// shows what lies in it, and memory stays far below what copying its 50
// million cells (20 bytes each) into a frame would take.
TEST_F(FrameTest, HugeFrameCostsTheCellsNearTheWindow) {
  const int width = 100, height = 500000;
  std::string cells;
  cells.reserve(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; y++)
    cells.append(static_cast<std::size_t>(width), static_cast<char>('a' + y % 26));
  qw::Sprite sprite(1);
  ASSERT_EQ(sprite.addFrame(qw::Frame(width, height, std::move(cells))), 0);
  sprite.setColor(qw::GREEN);
  ASSERT_EQ(qw::WorldManager::getInstance().startUp(), 0);
  qw::Object* p_object = new qw::Object;
  qw::Animation animation;
  animation.setSprite(&sprite);
  p_object->setAnimation(animation);
  p_object->setPosition(qw::Vector(64, 24));

  // Window row r shows frame row r - 24 + 250,000; columns 14 .. 113.
  std::string expected;
  for (int r = 0; r < 48; r++) {
    if (r > 0)
      expected += '\n';
    expected += std::string(14, ' ') +
                std::string(100, static_cast<char>('a' + (r - 24 + height / 2) % 26)) +
                std::string(14, ' ');
  }
  const qw::FrameClip& clip = qw::DisplayInternals::frameClip(display);
  const std::uint64_t left_out_before = clip.getCellsLeftOut();
  const std::uint64_t peak_before = peakResidentBytes();
  ASSERT_GT(peak_before, 0u);
  const int steps = 10;
  for (int step = 0; step < steps; step++) {
    qw::WorldManager::getInstance().draw();
    const std::size_t queued = display.getFrameCells().size();
    // At least the rows in the window, at most those within the reach.
    ASSERT_GE(queued, 48u * 100u);
    ASSERT_LE(queued, 65u * 100u);
    if (step == 0) {
      EXPECT_EQ(display.frameAsText(0, 0, 128, 48), expected);
      EXPECT_EQ(display.getFrameCells().front().color, qw::toRgb(qw::GREEN));
    }
    ASSERT_EQ(display.swapBuffers(), 0);
  }
  EXPECT_GE(clip.getCellsLeftOut() - left_out_before,
            static_cast<std::uint64_t>(steps) * (50000000u - 6500u));
  const std::uint64_t growth = peakResidentBytes() - peak_before;
  EXPECT_LT(growth, 256u << 20) << "peak resident memory grew by " << (growth >> 20) << " MB";
  qw::WorldManager::getInstance().shutDown();
}

TEST_F(FrameTest, EmptyAndSizelessFrames) {
  EXPECT_EQ(qw::Frame().draw(qw::Vector(10, 5), qw::WHITE), -1);
  EXPECT_EQ(qwtest::logMessages().back(), "qw::Frame::draw(): Cannot draw empty frame.");
  EXPECT_EQ(qwtest::logLevelOf("qw::Frame::draw(): Cannot draw empty frame."), "ERROR");
  EXPECT_EQ(qw::Frame(3, 2, "").draw(qw::Vector(10, 5), qw::WHITE), -1);
  EXPECT_EQ(qwtest::logCount("qw::Frame::draw(): Cannot draw empty frame."), 2);

  // No size but a string: nothing drawn, no complaint.
  EXPECT_EQ(qw::Frame(0, 2, "ab").draw(qw::Vector(10, 5), qw::WHITE), 0);
  EXPECT_EQ(qw::Frame(2, -1, "ab").draw(qw::Vector(10, 5), qw::WHITE), 0);
  EXPECT_TRUE(display.getFrameCells().empty());
  EXPECT_EQ(qwtest::logCount("qw::Frame::draw(): Cannot draw empty frame."), 2);
}

}  // namespace
