// Tests of windowPosition, where the window opens for screens and monitor
// layouts of every shape, and of isLibraryWindow, which windows the placer
// moves: without an X server.

#include <gtest/gtest.h>

#include <vector>

#include "WindowPlacement.h"

namespace {

// Checks the decisions about where a window goes, with made-up screens, monitors and window ids,
// so layouts of all shapes can be tried. windowPosition() centres a new window on a monitor,
// monitorOf() finds the monitor a placed window is on, and isLibraryWindow() tells whether a
// created window is one to move. Each works only on its arguments, so the rows are independent of
// each other. The window is 1024 x 768 throughout.
TEST(WindowPlacementTest, CentresOnThePrimaryMonitorOrTheScreen) {
  using Areas = std::vector<qw::ScreenArea>;
  struct Case {
    const char* what;
    qw::ScreenArea screen;
    Areas monitors;
    qw::WindowPosition expected;  // of a 1024 x 768 window
  };
  const qw::ScreenArea left{0, 0, 1920, 1080, false};
  const qw::ScreenArea right{1920, 0, 1920, 1080, false};
  const qw::ScreenArea right_primary{1920, 0, 1920, 1080, true};
  // On a 1920 x 1080 monitor the margins are (1920 - 1024) / 2 = 448 and (1080 - 768) / 2 = 156,
  // and the monitor's own corner is added: 1920 + 448 = 2368 on the right one. On an axis where
  // the window does not fit, it starts at the corner instead of before it, and the other axis is
  // still centred. When the list holds no monitor with a size, the whole screen is used.
  const Case cases[] = {
      {"the screen, no monitors", {0, 0, 1280, 1024}, {}, {128, 128}},
      {"wide and short", {0, 0, 3840, 1080}, {}, {1408, 156}},
      {"as large as the window", {0, 0, 1024, 768}, {}, {0, 0}},
      {"smaller than the window", {0, 0, 800, 600}, {}, {0, 0}},
      {"narrower only", {0, 0, 800, 1080}, {}, {0, 156}},
      {"lower only", {0, 0, 1920, 600}, {}, {448, 0}},
      {"upright", {0, 0, 1080, 1920}, {}, {28, 576}},
      {"one monitor", {0, 0, 3840, 1080}, {{0, 0, 3840, 1080, false}}, {1408, 156}},
      {"two, none primary: the first", {0, 0, 3840, 1080}, {left, right}, {448, 156}},
      {"two, the right one primary", {0, 0, 3840, 1080}, {left, right_primary}, {2368, 156}},
      {"primary listed first", {0, 0, 3840, 1080}, {right_primary, left}, {2368, 156}},
      {"primary smaller than the window",
       {0, 0, 2720, 1080},
       {left, {1920, 0, 800, 600, true}},
       {1920, 0}},
      {"stacked, the lower one primary",
       {0, 0, 1920, 2160},
       {left, {0, 1080, 1920, 1080, true}},
       {448, 1236}},
      {"monitors of no size are left out", {0, 0, 1280, 1024}, {{0, 0, 0, 0, true}}, {128, 128}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const qw::WindowPosition got = qw::windowPosition(c.screen, c.monitors, 1024, 768);
    EXPECT_EQ(got.x, c.expected.x);
    EXPECT_EQ(got.y, c.expected.y);
  }
}

// Full screen goes to the monitor holding the window's centre.
TEST(WindowPlacementTest, TheWindowIsOnTheMonitorHoldingItsCentre) {
  using Areas = std::vector<qw::ScreenArea>;
  struct Case {
    const char* what;
    Areas monitors;
    qw::WindowPosition at;  // of a 1024 x 768 window
    int expected_x, expected_width;
  };
  const qw::ScreenArea screen{0, 0, 4480, 1440, false};
  const qw::ScreenArea left{0, 0, 1920, 1080, true};
  const qw::ScreenArea right{1920, 0, 2560, 1440, false};
  // The centre lies 512 right of and 384 below the window's corner. From x = 1500 it falls at
  // 2012, past the border at 1920, but from 1300 it falls at 1812, still on the left. In the row
  // off every monitor it is at (960, 1384), below the left one, which ends at 1080.
  const Case cases[] = {
      {"on the left one", {left, right}, {448, 156}, 0, 1920},
      {"on the right one", {left, right}, {2000, 100}, 1920, 2560},
      {"astride, centre on the right", {left, right}, {1500, 100}, 1920, 2560},
      {"astride, centre on the left", {left, right}, {1300, 100}, 0, 1920},
      {"centre off every monitor: the primary", {left, right}, {448, 1000}, 0, 1920},
      {"no monitors: the screen", {}, {2000, 100}, 0, 4480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const qw::ScreenArea got = qw::monitorOf(screen, c.monitors, c.at, 1024, 768);
    EXPECT_EQ(got.x, c.expected_x);
    EXPECT_EQ(got.width, c.expected_width);
  }
}

TEST(WindowPlacementTest, MovesOnlyTheLibrarysWindowOfItsSize) {
  struct Case {
    const char* what;
    qw::CreatedWindow window;
    qw::ClientIds maker;
    bool moved;
  };
  // A base and a mask: the client's ids are the base with any of the mask's bits set, here
  // 0x400000 to 0x5FFFFF.
  const qw::ClientIds library{0x400000, 0x1FFFFF};
  // Clearing the mask's bits from an id must leave the base: 0x5FFFFF gives 0x400000, but 0x600006
  // gives 0x600000. With the mask 0xFFFF, 0x410006 keeps 0x410000 and is refused. The size must
  // match exactly, and a window whose last field is true is left where it is.
  const Case cases[] = {
      {"the library's window", {0x400006, 1024, 768, false}, library, true},
      {"the last id of its range", {0x5FFFFF, 1024, 768, false}, library, true},
      {"another client's", {0x600006, 1024, 768, false}, library, false},
      {"the client before it", {0x3FFFFF, 1024, 768, false}, library, false},
      {"the library's, narrower", {0x400006, 1023, 768, false}, library, false},
      {"the library's, lower", {0x400006, 1024, 767, false}, library, false},
      {"the library's, placed by itself", {0x400006, 1024, 768, true}, library, false},
      {"the maker not known", {0x400006, 1024, 768, false}, {0x400000, 0}, false},
      {"the maker not known, id 0", {0x6, 1024, 768, false}, {}, false},
      {"a smaller mask", {0x410006, 1024, 768, false}, {0x400000, 0xFFFF}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(qw::isLibraryWindow(c.window, c.maker, 1024, 768), c.moved);
  }
}

}  // namespace
