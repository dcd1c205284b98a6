// qw-sprite: a sprite file maker's tool, built on the engine's own loader (byte
// files and UTF-8 files, whose first line is UTF8_SPRITE_MARKER, alike).
//   qw-sprite check FILE...           OK, or the loader's messages and a hint, per file
//   qw-sprite text FILE [--frame N]   the frames as (coloured) text
//   qw-sprite show FILE               plays the sprite in the engine's window
//                                     (titled FILE, the engine's own font)
// Exit status: 0 when every file loads, 1 when one does not, 2 for a usage error.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <qw/DisplayManager.h>
#include <qw/GameManager.h>
#include <qw/ResourceManager.h>
#include <qw/Sprite.h>
#include <qw/SpriteFile.h>
#include <qw/Version.h>

#include "EngineSession.h"
#include "FontSearch.h"
#include "SpriteHint.h"
#include "SpriteText.h"
#include "SpriteViewer.h"

namespace {

// The display's font search with no font named by a game, as FontSearch.h
// has it: the files `show` looks at, first wins.
std::vector<std::string> fontFiles() {
  return qw::fontSearchOrder("");
}

// The font files in search order, FONT_FILE_DEFAULT as "qw-font.ttf of the
// working directory", joined by `p_separator`.
std::string fontFileList(const char* p_separator) {
  std::string list;
  for (const std::string& file : fontFiles()) {
    list += (list.empty() ? "" : p_separator) +
            (file == qw::FONT_FILE_DEFAULT ? file + " of the working directory" : file);
  }
  return list;
}

std::string usage() {
  return "usage: qw-sprite check FILE...\n"
         "       qw-sprite text FILE [--frame N]\n"
         "       qw-sprite show FILE\n"
         "       qw-sprite --version\n"
         "\n"
         "check  loads each sprite file with the engine's loader and prints, per file,\n"
         "       OK or the loader's messages, followed by a hint where they need one;\n"
         "       exit status 1 when any file fails.\n"
         "       A file whose first line is " +
         std::string(qw::UTF8_SPRITE_MARKER) +
         " holds UTF-8 characters, one a\n"
         "       cell (its header on lines 2 to 6); any other holds bytes, one a cell.\n"
         "text   prints the frames (only frame N with --frame, counting from 0), in\n"
         "       their colour on a terminal unless NO_COLOR is set.\n"
         "show   plays the sprite at its slowdown in the engine's window, titled with\n"
         "       FILE; space pauses, left and right step through the frames, Q quits.\n"
         "       The window's font is the engine's: the first of\n"
         "         " +
         fontFileList(",\n         ") +
         "\n"
         "       that exists.\n";
}

int usageError(const char* p_problem) {
  std::fprintf(stderr, "qw-sprite: %s\n%s", p_problem, usage().c_str());
  return 2;
}

// Loads `filename` under its own name as label. Prints the loader's messages
// to `p_out`, each after the file name, and then a hint on them when it
// fails; null when it did.
qw::Sprite* loadReported(EngineSession& session, const std::string& filename, std::FILE* p_out) {
  qw::ResourceManager& resources = qw::ResourceManager::getInstance();
  const bool loaded = resources.loadSprite(filename, filename) == 0;
  for (const LogLine& line : session.takeLines()) {
    std::fprintf(p_out, "%s: %s: %s\n", filename.c_str(), line.level.c_str(), line.message.c_str());
  }
  if (!loaded) {
    // The lines are read again only from a file the loader read (a FIFO
    // would block).
    const qw::SpriteFile file = qw::SpriteFile::read(filename);
    const bool readable = file.getProblem() != qw::SpriteFileProblem::CANNOT_OPEN &&
                          file.getProblem() != qw::SpriteFileProblem::NOT_REGULAR_FILE &&
                          file.getProblem() != qw::SpriteFileProblem::FILE_TOO_LARGE;
    const std::string hint =
        spriteHint(file, readable ? readLines(filename) : std::vector<std::string>());
    if (!hint.empty()) {
      std::fprintf(p_out, "%s: hint: %s\n", filename.c_str(), hint.c_str());
    }
  }
  return loaded ? resources.getSprite(filename) : nullptr;
}

int check(const std::vector<std::string>& files) {
  if (files.empty()) {
    return usageError("check needs at least one file");
  }
  EngineSession session;
  if (session.open() != 0) {
    return 2;
  }
  int status = 0;
  for (const std::string& file : files) {
    const qw::Sprite* p_sprite = loadReported(session, file, stdout);
    if (p_sprite == nullptr) {
      status = 1;
      continue;
    }
    std::printf("%s: OK, %s\n", file.c_str(), spriteSummary(*p_sprite).c_str());
    // Unloaded at once, so that any number of files fits the sprite table.
    qw::ResourceManager::getInstance().unloadSprite(file);
    session.takeLines();
  }
  return status;
}

// Digits only, as in sprite files; -1 for anything else.
int parseIndex(const std::string& text) {
  if (text.empty() || text.size() > 9 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return -1;
  }
  return std::atoi(text.c_str());
}

bool wantsColor() {
  const char* p_no_color = std::getenv("NO_COLOR");
  return isatty(STDOUT_FILENO) == 1 && (p_no_color == nullptr || *p_no_color == '\0');
}

int text(const std::vector<std::string>& args) {
  std::string file;
  int only = -1;
  for (std::size_t i = 0; i < args.size(); i++) {
    if (args[i] == "--frame") {
      if (i + 1 == args.size() || (only = parseIndex(args[i + 1])) < 0) {
        return usageError("--frame needs a frame number (0, 1, ...)");
      }
      i++;
    } else if (file.empty()) {
      file = args[i];
    } else {
      return usageError("text takes one file");
    }
  }
  if (file.empty()) {
    return usageError("text needs a file");
  }
  EngineSession session;
  if (session.open() != 0) {
    return 2;
  }
  const qw::Sprite* p_sprite = loadReported(session, file, stderr);
  if (p_sprite == nullptr) {
    return 1;
  }
  const int count = p_sprite->getFrameCount();
  if (only >= count) {
    std::fprintf(stderr, "qw-sprite: %s has no frame %d (its frames are 0 to %d)\n", file.c_str(),
                 only, count - 1);
    return 1;
  }
  const bool ansi = wantsColor();
  std::printf("%s: %s\n", file.c_str(), spriteSummary(*p_sprite).c_str());
  for (int f = 0; f < count; f++) {
    if (only < 0 || f == only) {
      std::printf("frame %d\n%s", f,
                  frameAsText(p_sprite->getFrame(f), p_sprite->getColor(), ansi).c_str());
    }
  }
  return 0;
}

int show(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    return usageError("show takes one file");
  }
  const std::string& file = args[0];
  EngineSession session;
  if (session.open() != 0) {
    return 2;
  }
  // Loaded before the window opens, so that a broken file opens none.
  if (loadReported(session, file, stderr) == nullptr) {
    return 1;
  }
  // Looked for before the window opens, as the display will.
  if (qw::firstExistingFile(fontFiles()).empty()) {
    std::fprintf(stderr,
                 "qw-sprite: no font: none of %s exists; put qw-font.ttf in the working "
                 "directory\n",
                 fontFileList(", ").c_str());
    return 1;
  }
  if (session.startGame(file) != 0) {
    std::fprintf(stderr, "qw-sprite: the engine did not start\n");
    for (const LogLine& line : session.takeLines()) {
      std::fprintf(stderr, "qw-sprite: %s: %s\n", line.level.c_str(), line.message.c_str());
    }
    return 1;
  }
  new SpriteViewer(file, file);
  qw::GameManager::getInstance().run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 1 ? 2 : argc), argv + argc);
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "check") {
    return check(args);
  }
  if (command == "text") {
    return text(args);
  }
  if (command == "show") {
    return show(args);
  }
  if (command == "--version") {
    std::printf("qw-sprite %s\n", qw::VERSION_STRING);
    return 0;
  }
  if (command == "-h" || command == "--help") {
    std::fputs(usage().c_str(), stdout);
    return 0;
  }
  return usageError(command.empty() ? "no command" : ("unknown command " + command).c_str());
}
