#include "FontSearch.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <qw/DisplayManager.h>

// Recorded by engine/CMakeLists.txt: <datadir>/qw/qw-font.ttf of the install
// prefix configured, and the font copied into the build tree.
#ifndef QW_INSTALLED_FONT_FILE
#define QW_INSTALLED_FONT_FILE ""
#endif
#ifndef QW_BUILD_TREE_FONT_FILE
#define QW_BUILD_TREE_FONT_FILE ""
#endif

namespace qw {

namespace {

// What the person running the program can do about a font that cannot serve.
const char* const PUT_A_FONT_THERE = "; put a TrueType font there";

// What is wrong with a font file the program could read, judged by its table
// directory; "" when the file looks whole. The font library opens a file cut
// short as long as the tables it reads first are there.
std::string fontDataDefect(const std::string& data) {
  if (data.empty())
    return "the file is empty";
  const auto number = [&data](std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; i++)
      v = v << 8 | static_cast<unsigned char>(data[at + static_cast<std::size_t>(i)]);
    return v;
  };
  const std::string tag = data.substr(0, 4);
  if (data.size() < 12 || (tag != std::string("\0\1\0\0", 4) && tag != "true" && tag != "OTTO"))
    return "the file is not a TrueType font";
  // The directory: 12 bytes, then 16 per table (tag, checksum, offset, length).
  const std::uint64_t tables = number(4, 2);
  std::uint64_t needed = 12 + 16 * tables;
  for (std::uint64_t t = 0; t < tables && 12 + 16 * (t + 1) <= data.size(); t++)
    needed = std::max(needed, number(12 + 16 * t + 8, 4) + number(12 + 16 * t + 12, 4));
  if (needed > data.size())
    return "the file is cut short (" + std::to_string(data.size()) + " bytes, its tables need " +
           std::to_string(needed) + ")";
  return "";
}

// Reads a whole file into `data`; "" or the system's reason.
std::string readFontFile(const std::string& filename, std::string& data) {
  std::FILE* p_file = std::fopen(filename.c_str(), "rb");
  if (p_file == nullptr)
    return std::string(std::strerror(errno)) +
           (filename[0] == '/' ? PUT_A_FONT_THERE
                               : "; start the program in the folder that holds " + filename);
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, p_file)) > 0)
    data.append(buffer, got);
  const int read_error = std::ferror(p_file) ? errno : 0;
  std::fclose(p_file);
  return read_error != 0 ? std::string(std::strerror(read_error)) + PUT_A_FONT_THERE : "";
}

}  // namespace

std::vector<std::string> fontSearchOrder(const std::string& game_font, const std::string& installed,
                                         const std::string& build_tree) {
  std::vector<std::string> order = {FONT_FILE_DEFAULT};
  if (!game_font.empty()) {
    order.push_back(game_font);
    return order;
  }
  for (const std::string& file : {installed, build_tree})
    if (!file.empty())
      order.push_back(file);
  return order;
}

std::vector<std::string> fontSearchOrder(const std::string& game_font) {
  return fontSearchOrder(game_font, QW_INSTALLED_FONT_FILE, QW_BUILD_TREE_FONT_FILE);
}

std::string firstExistingFile(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    struct stat status {};
    if (stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode))
      return file;
  }
  return "";
}

std::string fontFileProblem(const std::string& filename) {
  std::string data;
  const std::string unreadable = readFontFile(filename, data);
  if (!unreadable.empty())
    return unreadable;
  const std::string defect = fontDataDefect(data);
  return defect.empty() ? "" : defect + PUT_A_FONT_THERE;
}

}  // namespace qw
