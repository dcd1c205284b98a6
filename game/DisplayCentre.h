#pragma once

#include <qw/Vector.h>

// The centre of the display in cells: (horizontal × 0.5, vertical × 0.5) of
// the display manager's size, so (64, 24) on 128 × 48 and (40.5, 12.5) on
// 81 × 25. Where the border, the title, a new cursor, a new insect and a new
// spawner stand.
qw::Vector displayCentre();
