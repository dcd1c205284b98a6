// Tests of the grid's layout in a window of any size (its cell width and
// corner), of the multiple of 1024 x 768 a window opens at on a monitor, and
// of the pointer in cells through the margins: without an X server.

#include <gtest/gtest.h>

#include <string>

#include "WindowLayout.h"

namespace {

// Checks the arithmetic between window pixels and grid cells, with plain numbers in place of a
// window. The grid is 128 x 48 cells, each `scale` pixels wide and twice as high, so a scale of 8
// fills 1024 x 768. gridLayout() picks the scale and the grid's corner, and pointerCells() uses
// such a layout to go back from a pixel to a cell. The other tests cover the size a window opens
// at and the keys that toggle full screen.
TEST(WindowLayoutTest, GridTakesTheLargestWholeCellsAndCentres) {
  struct Case {
    const char* what;
    int width, height;
    qw::GridLayout expected;
  };
  // For 1200 x 1000, 1200 / 128 allows 9 and 1000 / 96 allows 10, so the scale is 9. The grid is
  // then 1152 x 864, and half of what is left gives the corner (24, 68). The scale never drops
  // below 4, whose grid is 512 x 384; a smaller window gets a negative corner. Halves round down,
  // not towards zero: 511 - 512 = -1 gives -1.
  const Case cases[] = {
      {"the logical size", 1024, 768, {8, 0, 0}},
      {"one pixel short of 1024", 1023, 768, {7, 63, 48}},
      {"one pixel short of 768", 1024, 767, {7, 64, 47}},
      {"twice the logical size", 2048, 1536, {16, 0, 0}},
      {"three times", 3072, 2304, {24, 0, 0}},
      {"1200 x 1000", 1200, 1000, {9, 24, 68}},
      {"640 x 480", 640, 480, {5, 0, 0}},
      {"3000 x 1000: wide margins", 3000, 1000, {10, 860, 20}},
      {"tall", 1024, 2000, {8, 0, 616}},
      {"odd margins round down", 1025, 769, {8, 0, 0}},
      {"odd margins of 3 round down", 1027, 771, {8, 1, 1}},
      {"smallest whole scale", 512, 384, {4, 0, 0}},
      {"below the smallest: part shown", 300, 200, {4, -106, -92}},
      {"below the smallest, odd", 511, 383, {4, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const qw::GridLayout got = qw::gridLayout(c.width, c.height);
    EXPECT_EQ(got.scale, c.expected.scale);
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.y, c.expected.y);
    EXPECT_EQ(qw::cellScale(c.width, c.height), c.expected.scale);
  }
}

TEST(WindowLayoutTest, WindowOpensAtTheLargestMultipleFittingNineTenthsOfTheMonitor) {
  struct Case {
    const char* what;
    int width, height;
    int k;
  };
  // Both sides must fit, and the smaller answer wins. For 5120 x 2880, nine tenths are 4608 x
  // 2592: the width would allow 4 and the height 3, so 3. A monitor too small even for 1024 x 768
  // still gives 1.
  const Case cases[] = {
      {"1280 x 1024", 1280, 1024, 1},
      {"1080p", 1920, 1080, 1},
      {"1440p", 2560, 1440, 1},
      {"3840 x 2160", 3840, 2160, 2},
      {"5120 x 2880", 5120, 2880, 3},
      {"smaller than the window", 800, 600, 1},
      {"exactly 90 % of 2048 x 1536 wide", 2276, 1707, 2},  // 2275.6 x 1706.7
      {"a pixel short of that wide", 2275, 1707, 1},        // 0.9 x 2275 < 2048
      {"a pixel short of that high", 2276, 1706, 1},        // 0.9 x 1706 < 1536
      {"wide and short: the height decides", 7680, 1080, 1},
      {"upright: the width decides", 2160, 3840, 1},
      {"8K", 7680, 4320, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(qw::openingScale(qw::ScreenArea{100, 50, c.width, c.height, true}), c.k);
  }
}

TEST(WindowLayoutTest, PointerGoesToCellsThroughTheMargins) {
  struct Case {
    const char* what;
    qw::GridLayout layout;
    float x, y;  // window pixels
    float cx, cy;
  };
  // A cell is the pixel less the grid's corner, divided by the scale across and by twice the scale
  // down: at scale 9, pixel (33, 86) is (9 / 9, 18 / 18). Nothing is clamped, so a pointer over a
  // margin gives cells below 0 or past the grid's end, such as (0 - 860) / 10 = -86.
  const Case cases[] = {
      {"logical: as pixels to spaces", {8, 0, 0}, 100, 100, 12.5f, 6.25f},
      {"logical, far corner", {8, 0, 0}, 1023, 767, 127.875f, 47.9375f},
      {"scale 16", {16, 0, 0}, 2047, 1535, 127.9375f, 47.96875f},
      {"scale 9 at its corner", {9, 24, 68}, 24, 68, 0, 0},
      {"scale 9, one cell in", {9, 24, 68}, 33, 86, 1, 1},
      {"over the left margin", {10, 860, 20}, 0, 20, -86, 0},
      {"over the right margin", {10, 860, 20}, 2999, 999, 213.9f, 48.95f},
      {"over the top margin", {9, 24, 68}, 500, 0, 52.888889f, -3.7777778f},
      {"off the window", {5, 0, 0}, -10, 500, -2, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const qw::Vector got = qw::pointerCells(c.layout, c.x, c.y);
    EXPECT_FLOAT_EQ(got.getX(), c.cx);
    EXPECT_FLOAT_EQ(got.getY(), c.cy);
  }
}

TEST(WindowLayoutTest, F11AndAltEnterToggleFullScreen) {
  namespace Key = qw::Keyboard;
  struct Case {
    Key::Key key;
    bool alt, toggles;
  };
  // F11 toggles with or without Alt, but Enter only with it, since plain Enter belongs to the
  // game. Alt held with another key does nothing.
  const Case cases[] = {
      {Key::F11, false, true},      {Key::F11, true, true},
      {Key::ENTER, true, true},     {Key::ENTER, false, false},
      {Key::F12, false, false},     {Key::F10, true, false},
      {Key::LEFT_ALT, true, false}, {Key::UNDEFINED_KEY, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + (c.alt ? " with Alt" : ""));
    EXPECT_EQ(qw::togglesFullScreen(c.key, c.alt), c.toggles);
  }
}

}  // namespace
