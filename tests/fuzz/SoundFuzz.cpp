// Fuzz target of qw::Sound::loadSound: the input as a sound file, loaded into
// a buffer and a voice, then played for a moment.
// Built with QW_BUILD_FUZZ; run through tools/run-fuzz.sh.

#include <cstddef>
#include <cstdint>

#include <qw/Sound.h>

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qwfuzz::startUp();
  qw::prepareAudio();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p_data, std::size_t size) {
  qw::Sound sound;
  if (sound.loadSound(qwfuzz::writeInput(p_data, size)) == 0) {
    sound.play(false);
    sound.stop();
  }
  return 0;
}
