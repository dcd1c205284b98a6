// Fuzz target of the recording reader (qw::Recording::parse): any bytes are
// read as a recording; what reads is written back and must read again the
// same. Built with QW_BUILD_FUZZ; run through tools/run-fuzz.sh.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <qw/Recording.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* p_data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(p_data), size);
  qw::Recording recording;
  std::string error;
  if (!recording.parse(text, error))
    return 0;
  std::string again = recording.headerText();
  std::size_t next_check = 0;
  for (const qw::Recording::Input& input : recording.inputs) {
    while (next_check < recording.checks.size() && recording.checks[next_check].step < input.step)
      again += qw::Recording::checkLines(recording.checks[next_check++]);
    again += qw::Recording::inputLine(input);
  }
  while (next_check < recording.checks.size())
    again += qw::Recording::checkLines(recording.checks[next_check++]);
  if (recording.complete)
    again += "end " + std::to_string(recording.steps) + "\n";
  qw::Recording reread;
  if (!reread.parse(again, error) || reread.inputs.size() != recording.inputs.size() ||
      reread.checks.size() != recording.checks.size() || reread.steps != recording.steps ||
      reread.seed != recording.seed)
    std::abort();  // what was written does not read back
  return 0;
}
