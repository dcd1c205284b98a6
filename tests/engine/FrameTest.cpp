// Tests of Frame: where draw() puts each character, read back from the
// display's queued cells (needs a window: run under Xvfb).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <qw/Color.h>
#include <qw/DisplayManager.h>
#include <qw/Frame.h>
#include <qw/LogManager.h>
#include <qw/Vector.h>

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

  // A huge claimed size with a tiny string stops after the string.
  EXPECT_EQ(qw::Frame(2000000000, 2000000000, "ab").draw(qw::Vector(0, 0), qw::WHITE), 0);
  const std::vector<qw::Cell>& cells = display.getFrameCells();
  ASSERT_EQ(cells.size(), 6u);
  EXPECT_EQ(cells[4].ch, 'a');
  EXPECT_EQ(cells[5].ch, 'b');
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
