#pragma once

// What the loader fuzz targets share: a working directory of their own, a
// silent audio device and a started log, made once per process.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include <qw/LogManager.h>

namespace qwfuzz {

inline void startUp() {
  char dir[] = "/tmp/qw-fuzz-XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) {
    std::perror("qw fuzz: working directory");
    std::abort();
  }
  // OpenAL Soft's device that plays nothing but keeps time (SFML 2); without
  // any device the loaders take their silent path.
  setenv("ALSOFT_DRIVERS", "null", 0);
  qw::LogManager& log = qw::LogManager::getInstance();
  if (log.startUp() != 0)
    std::abort();
  // The loaders' lines are WARNING: kept out, so the log stays small.
  log.setLogLevel(qw::ERROR);
}

// Writes the input to the file the loader opens; its name.
inline std::string writeInput(const std::uint8_t* p_data, std::size_t size) {
  const char* name = "input.audio";
  std::FILE* p_file = std::fopen(name, "wb");
  if (p_file == nullptr || std::fwrite(p_data, 1, size, p_file) != size) {
    std::perror("qw fuzz: input file");
    std::abort();
  }
  std::fclose(p_file);
  return name;
}

}  // namespace qwfuzz
