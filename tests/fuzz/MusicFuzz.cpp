// Fuzz target of qw::Music::loadMusic: the input as a music file, opened as a
// stream, played by its sf::Music until the stream has taken its first
// chunks, then moved to the middle of its length (a seek in the file).
// Built with QW_BUILD_FUZZ; run through tools/run-fuzz.sh.

#include <SFML/Audio/Music.hpp>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>

#include <qw/Music.h>
#include <qw/Sound.h>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qwfuzz::startUp();
  qw::prepareAudio();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p_data, std::size_t size) {
  qw::Music music;
  if (music.loadMusic(qwfuzz::writeInput(p_data, size)) == 0) {
    music.play(true);
    // Long enough for the stream's thread to decode its first chunks.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (sf::Music* p_music = music.getMusic())
      p_music->setPlayingOffset(p_music->getDuration() / 2.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    music.stop();
  }
  return 0;
}
