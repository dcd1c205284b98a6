// Fuzz target of AudioFile: opens the input from memory, checks its header,
// probes it and decodes it whole under the sound loader's cap.
// Built with QW_BUILD_FUZZ; run through tools/run-fuzz.sh.

#include <cstddef>
#include <cstdint>
#include <string>

#include "AudioFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p_data, std::size_t size) {
  qw::AudioFile file;
  if (!file.openMemory(p_data, size))
    return 0;
  if (!file.probe())
    return 0;
  qw::DecodedAudio audio;
  std::string error;
  if (qw::decodeAll(file, qw::MAX_SOUND_SAMPLES, audio, error) &&
      audio.samples.size() % audio.channel_count != 0) {
    __builtin_trap();  // a partial frame
  }
  return 0;
}
