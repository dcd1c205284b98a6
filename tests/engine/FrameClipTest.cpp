// Tests of FrameClip: which rows and columns of a frame may show in the
// window, against every cell's position tested one by one, and the reach it
// assumes against the glyphs of the engine's font (which needs an X server).

#include <gtest/gtest.h>

#include <SFML/Graphics/Font.hpp>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <qw/Vector.h>

#include "DisplayCompat.h"
#include "FrameClip.h"
#include "TestSupport.h"
#include "render/GraphicsCompat.h"

namespace {

using qw::FrameClip;
using qw::FrameSpan;

// The display's window: 128 x 48 cells of 8 x 16 pixels, glyphs of 16 pixels.
FrameClip windowClip() {
  FrameClip clip;
  clip.setWindow(128, 48, 1024, 768);
  return clip;
}

// The run of indices [first, end) of a frame axis whose cells lie in
// [low, high], found by testing every cell; {count, count} when none.
std::pair<int, int> keptByHand(float centre, int count, float low, float high) {
  int first = -1, end = -1;
  for (int i = 0; i < count; i++) {
    const float p = FrameClip::cellPosition(centre, i, count / 2);
    const bool kept = p >= low && p <= high;
    if (kept && first < 0)
      first = i;
    if (kept)
      end = i + 1;
    // One run: no cell kept after a gap.
    if (kept && first >= 0 && end != i + 1)
      ADD_FAILURE() << "cells kept in two runs, centre " << centre << ", count " << count;
  }
  return first < 0 ? std::pair<int, int>{count, count} : std::pair<int, int>{first, end};
}

void expectSpanByHand(FrameClip& clip, float x, float y, int width, int height) {
  SCOPED_TRACE("frame " + std::to_string(width) + " x " + std::to_string(height) + " at (" +
               std::to_string(x) + ", " + std::to_string(y) + ")");
  const FrameSpan span = clip.clip(qw::Vector(x, y), width, height);
  const auto columns = keptByHand(x, width, clip.getLeft(), clip.getRight());
  const auto rows = keptByHand(y, height, clip.getTop(), clip.getBottom());
  const bool none = columns.first == columns.second || rows.first == rows.second;
  EXPECT_EQ(span.isEmpty(), none);
  if (!none) {
    EXPECT_EQ(span.first_column, columns.first);
    EXPECT_EQ(span.end_column, columns.second);
    EXPECT_EQ(span.first_row, rows.first);
    EXPECT_EQ(span.end_row, rows.second);
  }
}

TEST(FrameClipTest, KeepsTheWindowWidenedByTheGlyphsReach) {
  const FrameClip clip = windowClip();
  // Eight glyph sizes of 16 pixels: 16 columns and 8 rows beyond each edge.
  EXPECT_EQ(clip.getLeft(), -16.0f);
  EXPECT_EQ(clip.getRight(), 144.0f);
  EXPECT_EQ(clip.getTop(), -8.0f);
  EXPECT_EQ(clip.getBottom(), 56.0f);
}

TEST(FrameClipTest, SpansOfFramesAroundTheWindow) {
  struct Case {
    const char* what;
    float x, y;
    int width, height;
    FrameSpan span;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"inside", 64, 24, 5, 3, {0, 5, 0, 3}},
      // Column x lies at 64 + x - 50 000: -16 .. 144 are columns 49 920 .. 50 080;
      // row y at 24 + y - 250 000: -8 .. 56 are rows 249 968 .. 250 032.
      {"a wide, tall frame over the window",
       64,
       24,
       100000,
       500000,
       {49920, 50081, 249968, 250033}},
      {"the huge sprite", 64, 24, 100, 500000, {0, 100, 249968, 250033}},
      // Cells at -16.5 and -15.5: the first is out, the second in.
      {"fraction off the left edge", -15.5f, 3, 2, 1, {1, 2, 0, 1}},
      {"ends exactly on the kept edges", 0, 0, 289, 113, {128, 289, 48, 113}},
      {"just past the right edge", 144.5f, 10, 1, 1, {0, 0, 0, 0}},
      {"just past the bottom edge", 10, 56.25f, 1, 1, {0, 0, 0, 0}},
      {"far left", -1e6f, 10, 1000, 10, {0, 0, 0, 0}},
      {"far below", 10, 1e7f, 10, 1000, {0, 0, 0, 0}},
      {"no width", 10, 10, 0, 3, {0, 0, 0, 0}},
      {"negative height", 10, 10, 3, -2, {0, 0, 0, 0}},
      {"NaN", nan, 10, 3, 3, {0, 0, 0, 0}},
      {"infinity", 10, -inf, 3, 3, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameClip clip = windowClip();
    const FrameSpan span = clip.clip(qw::Vector(c.x, c.y), c.width, c.height);
    if (c.span.isEmpty()) {
      EXPECT_TRUE(span.isEmpty());
    } else {
      EXPECT_EQ(span.first_column, c.span.first_column);
      EXPECT_EQ(span.end_column, c.span.end_column);
      EXPECT_EQ(span.first_row, c.span.first_row);
      EXPECT_EQ(span.end_row, c.span.end_row);
    }
    const std::uint64_t all = c.width > 0 && c.height > 0 ? static_cast<std::uint64_t>(c.width) *
                                                                static_cast<std::uint64_t>(c.height)
                                                          : 0;
    EXPECT_EQ(clip.getCellsLeftOut(), all - span.cells());
  }
}

// Every cell of random frames, near the window and far from it, at whole and
// fractional positions and where floats are coarse: the span is exactly the
// cells whose positions lie in the kept box.
TEST(FrameClipTest, SpanIsTheCellsInTheBoxTestedOneByOne) {
  FrameClip clip = windowClip();
  std::mt19937 random(23);
  std::uniform_int_distribution<int> size(1, 3000);
  std::uniform_real_distribution<float> near(-1600.0f, 1600.0f);
  std::uniform_real_distribution<float> fraction(0.0f, 1.0f);
  for (int i = 0; i < 400; i++) {
    float x = near(random), y = near(random);
    if (i % 3 == 0) {
      x = std::floor(x);
      y = std::floor(y) + 0.5f;
    }
    if (i % 7 == 0) {
      // Floats one or more cells apart: several cells share a position.
      x = 3e7f + fraction(random) * 1e8f;
      y = -3e7f - fraction(random) * 1e8f;
    }
    expectSpanByHand(clip, x, y, size(random), size(random));
  }
  // Frames wider than the gaps of coarse floats, centred far off.
  expectSpanByHand(clip, 2.0e7f, 30, 40000001, 3);
  expectSpanByHand(clip, 10, -1.6777216e7f, 3, 33554433);
}

// The clip's reach holds for the engine's font: every glyph of the bytes, of
// Latin, Greek and Cyrillic, of the symbols, arrows, box drawing and blocks
// (and the replacement character), bold at 16 pixels with the pixel of
// padding a text gives it, lies within eight glyph sizes of its pen.
TEST(FrameClipTest, TheEnginesGlyphsStayWithinTheReach) {
  sf::Font font;
  ASSERT_TRUE(qw::openFont(font, qwtest::fontPath()));
  const unsigned int size = 16;
  const float reach = FrameClip::REACH_EMS * static_cast<float>(size);
  std::vector<std::uint32_t> codes;
  for (std::uint32_t c = 1; c < 0x530; c++)
    codes.push_back(c);
  for (std::uint32_t c = 0x2000; c < 0x2c00; c++)
    codes.push_back(c);
  codes.push_back(0xfffd);
  float widest = 0;
  for (const std::uint32_t code : codes) {
    const std::array<float, 4> b = qw::cellGlyph(font, code, size).bounds;
    const float left = b[0] - 1, right = b[0] + b[2] + 1;
    // The pen's baseline lies a glyph size below the cell's origin.
    const float top = static_cast<float>(size) + b[1] - 1;
    const float bottom = static_cast<float>(size) + b[1] + b[3] + 1;
    widest = std::max({widest, -left, right, -top, bottom});
    EXPECT_TRUE(left >= -reach && right <= reach && top >= -reach && bottom <= reach)
        << "U+" << std::hex << code << std::dec << ": " << left << " .. " << right << ", " << top
        << " .. " << bottom;
  }
  // The glyphs do reach beyond their 8 x 16 cells, so the test means something.
  EXPECT_GT(widest, 16.0f);
}

TEST(FrameClipTest, SwitchedOffKeepsEveryCell) {
  FrameClip clip = windowClip();
  clip.setEnabled(false);
  EXPECT_FALSE(clip.isEnabled());
  const FrameSpan span = clip.clip(qw::Vector(-1e6f, 1e6f), 100, 500000);
  EXPECT_EQ(span.first_column, 0);
  EXPECT_EQ(span.end_column, 100);
  EXPECT_EQ(span.first_row, 0);
  EXPECT_EQ(span.end_row, 500000);
  EXPECT_EQ(clip.getCellsLeftOut(), 0u);
  EXPECT_TRUE(clip.clip(qw::Vector(0, 0), 0, 5).isEmpty());
}

}  // namespace
