#pragma once

#include <string>

#include <qw/Color.h>
#include <qw/Frame.h>
#include <qw/Sprite.h>

// The colour's word in sprite files ("black" .. "white"), "unknown" for an
// invalid one.
std::string colorName(qw::Color color);

// "2 frames of 5 x 3, slowdown 4, yellow".
std::string spriteSummary(const qw::Sprite& sprite);

// The frame in a box of '+', '-' and '|', one line per row, each line ending
// in '\n'. With `ansi` the characters of the frame are wrapped in the ANSI
// escape of the colour (the box stays plain).
std::string frameAsText(const qw::Frame& frame, qw::Color color, bool ansi);
