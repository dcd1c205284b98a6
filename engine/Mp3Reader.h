#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qw {

// Lets the audio module open MP3 files (through libmpg123) where the SFML in
// use has no MP3 reader of its own. Safe to call any number of times; the
// sound and music loaders call it before opening a file.
void registerMp3Reader();

// A whole decoded MP3 file: interleaved 16-bit samples.
struct Mp3Samples {
  std::vector<std::int16_t> samples;
  unsigned int channel_count = 0;
  unsigned int sample_rate = 0;
};

// Decodes an MP3 file through libmpg123, keeping every frame it holds even
// when the file is cut short (where a decoder trusting the length in the
// file's header frame refuses it). False when the file is not MP3 or no frame
// decodes.
bool decodeMp3File(const std::string& filename, Mp3Samples& out);

}  // namespace qw
