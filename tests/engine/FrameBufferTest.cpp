// Tests of FrameBuffer: a frame's cells as plain data and as text, with no
// window and no X server.

#include <gtest/gtest.h>

#include <qw/FrameBuffer.h>

namespace {

using qw::Cell;
using qw::FrameBuffer;
using qw::Vector;

Cell cell(float x, float y, char ch, qw::Color color = qw::WHITE) {
  return Cell{Vector(x, y), static_cast<unsigned char>(ch), qw::toRgb(color), qw::toRgb(qw::BLACK)};
}

// A picture as a sprite draws it, and what a reader of the frame sees: the
// last character drawn in a cell wins, fractional positions belong to the
// cell their origin lies in, cells outside the rectangle read are left out.
TEST(FrameBufferTest, ReadsAsText) {
  FrameBuffer frame;
  EXPECT_TRUE(frame.isEmpty());
  EXPECT_EQ(frame.asText(0, 0, 3, 2), "   \n   ");
  const char* const rows[] = {"/-\\", "\\_/"};
  for (int y = 0; y < 2; y++)
    for (int x = 0; x < 3; x++)
      frame.add(cell(static_cast<float>(10 + x), static_cast<float>(5 + y), rows[y][x]));
  EXPECT_EQ(frame.asText(10, 5, 3, 2), "/-\\\n\\_/");
  frame.add(cell(11.5f, 5.25f, 'o'));  // lies in cell (11, 5), drawn last
  frame.add(cell(-3, -3, 'x'));        // outside what is read
  frame.add(cell(1e30f, 5, 'y'));      // far outside
  EXPECT_EQ(frame.asText(9, 4, 5, 4), "     \n /o\\ \n \\_/ \n     ");
  EXPECT_EQ(frame.asText(9, 4, 0, 4), "");
  ASSERT_EQ(frame.getCells().size(), 9u);
  EXPECT_EQ(frame.getCells()[6], cell(11.5f, 5.25f, 'o'));
  EXPECT_NE(frame.getCells()[6], cell(11.5f, 5.25f, 'o', qw::RED));

  std::vector<Cell> taken;
  frame.swap(taken);
  EXPECT_EQ(taken.size(), 9u);
  EXPECT_TRUE(frame.isEmpty());
  frame.add(cell(0, 0, 'a'));
  frame.clear();
  EXPECT_EQ(frame.asText(0, 0, 1, 1), " ");
}

}  // namespace
