#pragma once

#include <string>
#include <vector>

namespace qw {

// Where the display looks for its font, first file that exists wins:
// FONT_FILE_DEFAULT in the working directory; then the game's own file when
// it named one (DisplayManager::setFontFile); else the font installed with the
// engine and the one of the build tree the engine was built in. Empty paths
// are left out.
std::vector<std::string> fontSearchOrder(const std::string& game_font, const std::string& installed,
                                         const std::string& build_tree);
// The same with the installed and build-tree fonts recorded when the build
// was configured.
std::vector<std::string> fontSearchOrder(const std::string& game_font);

// The first of `files` that exists (as a file or a link to one); "" when none.
std::string firstExistingFile(const std::vector<std::string>& files);

}  // namespace qw
