// Tarrowen: catch the insects of the target sequence in order. The program
// runs from a directory holding "qw-font.ttf" and the "tarrowen" data tree.

#include <cstdlib>
#include <ctime>
#include <string>

#include "Border.h"
#include "GameManager.h"
#include "GameStart.h"
#include "LogManager.h"
#include "ResourceManager.h"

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

}  // namespace

// Loads every asset under its label; a failed load is logged by the resource
// manager and leaves the label undefined.
void loadResources() {
  qw::ResourceManager& resources = qw::ResourceManager::getInstance();
  for (const Asset& asset : ASSETS) {
    const std::string file = directoryOf(asset.kind) + asset.file;
    const std::string label = asset.label;
    switch (asset.kind) {
      case AssetKind::SPRITE:
        resources.loadSprite(file, label);
        break;
      case AssetKind::SOUND:
        resources.loadSound(file, label);
        break;
      case AssetKind::MUSIC:
        resources.loadMusic(file, label);
        break;
    }
  }
}

// The objects of the first frame; the world owns them.
void populateGame() {
  new Border;
  new GameStart;
}

int main(int /*argc*/, char** /*argv*/) {
  qw::GameManager& game = qw::GameManager::getInstance();
  if (game.startUp() != 0) {
    qw::LogManager::getInstance().writeLog("Error starting GameManager!");
    game.shutDown();
    return 1;
  }
  srand(static_cast<unsigned>(time(nullptr)));
  qw::LogManager& log = qw::LogManager::getInstance();
  log.setLogLevel(qw::ALL);
  log.setFlush(true);

  loadResources();
  populateGame();

  game.run();
  game.shutDown();
  return 0;
}
