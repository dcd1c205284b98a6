#pragma once

#include <string>
#include <vector>

#include <qw/SpriteFile.h>

// The lines of a file as the sprite loader reads them (carriage returns
// removed); empty when it cannot be read.
std::vector<std::string> readLines(const std::string& filename);

// One sentence on what went wrong where the loader's message alone puzzles:
// a number line holding other characters, a byte order mark, an unknown
// colour word, rows stripped of their trailing spaces, a file that ended
// before its frames, non-ASCII characters. "" when the message says it all.
// `lines`: the file's lines, for the checks that look at every row.
std::string spriteHint(const qw::SpriteFile& file, const std::vector<std::string>& lines);
