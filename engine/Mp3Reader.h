#pragma once

namespace qw {

// Lets the audio module open MP3 files (through libmpg123) where the SFML in
// use has no MP3 reader of its own. Safe to call any number of times; the
// sound and music loaders call it before opening a file.
void registerMp3Reader();

}  // namespace qw
