#pragma once

#include <string>
#include <vector>

namespace qw {

// The display's font: where it looks (the first file that exists wins) and
// whether the file found can serve. The order: FONT_FILE_DEFAULT in the
// working directory; then the game's own file when it named one
// (DisplayManager::setFontFile); else the font installed with the engine and
// the one of the build tree the engine was built in. Empty paths are left
// out.
std::vector<std::string> fontSearchOrder(const std::string& game_font, const std::string& installed,
                                         const std::string& build_tree);
// The same with the installed and build-tree fonts recorded when the build
// was configured.
std::vector<std::string> fontSearchOrder(const std::string& game_font);

// The first of `files` that exists (as a file or a link to one); "" when none.
std::string firstExistingFile(const std::vector<std::string>& files);

// Why the font file cannot serve, for the person running the program: the
// system's reason when it cannot be read, else what its table directory
// shows to be wrong (empty, not TrueType, cut short); "" when nothing is.
std::string fontFileProblem(const std::string& filename);

}  // namespace qw
