#include "FontSearch.h"

#include <sys/stat.h>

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

}  // namespace qw
