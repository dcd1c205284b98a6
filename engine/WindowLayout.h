#pragma once

#include <qw/EventKeyboard.h>
#include <qw/Vector.h>

#include "WindowPlacement.h"

namespace qw {

// Where the grid of 128 x 48 cells lies in a window of any size: cells of
// `scale` x 2 `scale` whole pixels (8 x 16 is the logical size games compute
// with), the grid's top-left corner at (`x`, `y`) window pixels, the margins
// around it painted in the clear colour.
struct GridLayout {
  int scale = 8;
  int x = 0;
  int y = 0;
  bool operator==(const GridLayout& other) const {
    return scale == other.scale && x == other.x && y == other.y;
  }
};

// The grid's size in cells.
const int GRID_COLUMNS = 128;
const int GRID_ROWS = 48;
// The smallest cell width a window shrinks the grid to (a window smaller
// than 512 x 384 pixels shows part of it).
const int SCALE_MIN = 4;
// The window's logical size, the grid at scale 8.
const int LOGICAL_WIDTH = 1024;
const int LOGICAL_HEIGHT = 768;

// The largest whole cell width w for which 128 w x 96 w pixels fit in
// `width` x `height`, at least SCALE_MIN.
int cellScale(int width, int height);
// The grid in a window of `width` x `height` pixels: its scale, and its
// corner ((width - 128 w) / 2, (height - 96 w) / 2) rounded down (negative
// when the window is smaller than the grid at SCALE_MIN).
GridLayout gridLayout(int width, int height);

// The multiple k >= 1 of 1024 x 768 a window opens at on `monitor`: the
// largest whose size fits 90 % of the monitor's in both directions.
int openingScale(const ScreenArea& monitor);

// The pointer at window pixel (`x`, `y`) in cells of `layout`'s grid, not
// rounded: over a margin (or off the window) outside 0..128 x 0..48.
Vector pointerCells(const GridLayout& layout, float x, float y);

// Whether a press of `key` (with an Alt key held or not) toggles full
// screen: F11, and Alt+Enter.
bool togglesFullScreen(Keyboard::Key key, bool alt);

}  // namespace qw
