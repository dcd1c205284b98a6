// Tarrowen: catch the insects of the target sequence in order. The program
// runs from a directory holding "qw-font.ttf" and the "tarrowen" data tree.

#include <cstdlib>
#include <ctime>
#include <string>

#include <qw/GameManager.h>
#include <qw/LogManager.h>
#include <qw/ResourceManager.h>

#include "Border.h"
#include "GameRandom.h"
#include "GameStart.h"

namespace {

enum class AssetKind { SPRITE, SOUND, MUSIC };

struct Asset {
  AssetKind kind;
  const char* label;
  const char* file;  // relative to the kind's directory
};

// Every asset of the game, in load order: sprites, then sounds, then music.
const Asset ASSETS[] = {
    {AssetKind::SPRITE, "NeutralCursor", "neutral_cursor.txt"},
    {AssetKind::SPRITE, "ClickedCursor", "clicked_cursor.txt"},
    {AssetKind::SPRITE, "GameStart", "game_start.txt"},
    {AssetKind::SPRITE, "GameOver", "game_over.txt"},
    {AssetKind::SPRITE, "PinBoard", "pin_board.txt"},
    {AssetKind::SPRITE, "Border", "border.txt"},
    {AssetKind::SPRITE, "Spawner", "spawner.txt"},
    {AssetKind::SPRITE, "Bee", "bee.txt"},
    {AssetKind::SPRITE, "Butterfly", "butterfly.txt"},
    {AssetKind::SPRITE, "Quillwing", "quillwing.txt"},
    {AssetKind::SPRITE, "Sequence", "sequence.txt"},
    {AssetKind::SPRITE, "Score", "score.txt"},
    {AssetKind::SPRITE, "SoldTag", "sold_tag.txt"},
    {AssetKind::SOUND, "GameStart", "game_start.wav"},
    {AssetKind::SOUND, "BugSpawn", "bug_spawn.wav"},
    {AssetKind::SOUND, "ClickPin", "click_pin.wav"},
    {AssetKind::SOUND, "PinBug", "pin_bug.wav"},
    {AssetKind::SOUND, "ClearSequence", "clear_sequence.wav"},
    {AssetKind::SOUND, "GameOver", "game_over.wav"},
    {AssetKind::MUSIC, "StartMusic", "DivaviRizovo.mp3"},
};

std::string directoryOf(AssetKind kind) {
  switch (kind) {
    case AssetKind::SPRITE:
      return "tarrowen/sprites/";
    case AssetKind::SOUND:
      return "tarrowen/sounds/";
    case AssetKind::MUSIC:
      return "tarrowen/musics/";
  }
  return "";
}

// How many loads of each kind failed.
struct LoadFailures {
  int sprites = 0;
  int sounds = 0;
  int music = 0;

  bool any() const { return sprites + sounds + music > 0; }
};

// "1 sound", "6 sounds".
std::string counted(int n, const std::string& thing) {
  return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

}  // namespace

// Loads every asset under its label; a failed load is logged by the resource
// manager and leaves the label undefined. The game goes on either way.
LoadFailures loadResources() {
  qw::ResourceManager& resources = qw::ResourceManager::getInstance();
  LoadFailures failures;
  for (const Asset& asset : ASSETS) {
    const std::string file = directoryOf(asset.kind) + asset.file;
    const std::string label = asset.label;
    switch (asset.kind) {
      case AssetKind::SPRITE:
        failures.sprites += resources.loadSprite(file, label) != 0;
        break;
      case AssetKind::SOUND:
        failures.sounds += resources.loadSound(file, label) != 0;
        break;
      case AssetKind::MUSIC:
        failures.music += resources.loadMusic(file, label) != 0;
        break;
    }
  }
  return failures;
}

// The objects of the first frame; the world owns them.
void populateGame() {
  new Border;
  new GameStart;
}

int main(int /*argc*/, char** /*argv*/) {
  qw::GameManager& game = qw::GameManager::getInstance();
  qw::LogManager& log = qw::LogManager::getInstance();
  if (game.startUp() != 0) {
    // At ERROR, so that it passes the start-up level and reaches the file.
    log.writeLog(qw::ERROR, "Error starting GameManager!");
    log.writeStderr("Error starting GameManager!");
    game.shutDown();
    return 1;
  }
  seedGameRandom(static_cast<unsigned>(time(nullptr)));
  log.setLogLevel(qw::ALL);
  log.setFlush(true);

  const LoadFailures failed = loadResources();
  if (failed.any())
    log.writeStderr("data files failed to load: %s, %s, %s; %s has the details",
                    counted(failed.sprites, "sprite").c_str(),
                    counted(failed.sounds, "sound").c_str(),
                    counted(failed.music, "music track").c_str(), qw::LOGFILE_NAME.c_str());
  populateGame();

  game.run();
  game.shutDown();
  return 0;
}
