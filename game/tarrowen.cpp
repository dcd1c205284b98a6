// Tarrowen: catch the insects of the target sequence in order. The program
// runs from a directory holding "qw-font.ttf" and the "tarrowen" data tree.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <qw/GameManager.h>
#include <qw/LogManager.h>
#include <qw/Recorder.h>
#include <qw/Replayer.h>
#include <qw/ResourceManager.h>
#include <qw/SaveData.h>
#include <qw/Version.h>
#include <qw/WorldManager.h>

#include "Border.h"
#include "GameOver.h"
#include "GameRandom.h"
#include "GameStart.h"
#include "HighScoreTable.h"
#include "Score.h"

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

const char* const GAME_NAME = "Tarrowen";
const char* const GAME_VERSION = QW_VERSION_STRING;

const char* const USAGE =
    "usage: tarrowen [--record FILE | --replay FILE [--fast]]\n"
    "  (no switch)     play; the ten best scores are kept in\n"
    "                  $XDG_DATA_HOME/tarrowen/high-scores.txt (~/.local/share/tarrowen/)\n"
    "  --record FILE   play, and record the game into FILE\n"
    "  --replay FILE   play the game recorded in FILE again (Q or closing the window ends it)\n"
    "  --fast          with --replay: as fast as the machine runs, drawing one step in 30\n"
    "  --help          this text\n"
    "Recording and replaying end with a line such as \"replayed 1520 steps, score 35\".\n";

struct Options {
  std::string record;
  std::string replay;
  bool fast = false;
  bool help = false;
};

// False (with the reason on standard error) for a command line it does not know.
bool parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; i++) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if ((arg == "--record" || arg == "--replay") && i + 1 < argc) {
      (arg == "--record" ? options.record : options.replay) = argv[++i];
    } else if (arg == "--fast") {
      options.fast = true;
    } else {
      std::fprintf(stderr, "tarrowen: %s '%s'\n%s",
                   arg == "--record" || arg == "--replay" ? "no file after" : "unknown switch",
                   arg.c_str(), USAGE);
      return false;
    }
  }
  if (!options.record.empty() && !options.replay.empty()) {
    std::fprintf(stderr, "tarrowen: --record and --replay do not go together\n%s", USAGE);
    return false;
  }
  if (options.fast && options.replay.empty()) {
    std::fprintf(stderr, "tarrowen: --fast goes with --replay\n%s", USAGE);
    return false;
  }
  return true;
}

// The data files whose contents a recording depends on, in load order.
std::vector<std::string> dataFiles() {
  std::vector<std::string> files;
  for (const Asset& asset : ASSETS)
    files.push_back(directoryOf(asset.kind) + asset.file);
  return files;
}

// The points of the game under way, else of the last one that ended.
int currentScore() {
  const qw::ObjectList scores = qw::WorldManager::getInstance().getAllObjectsOfType("Score");
  const Score* p_score = scores.isEmpty() ? nullptr : dynamic_cast<const Score*>(scores[0]);
  return p_score != nullptr ? p_score->getScore() : GameOver::getLastScore();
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

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options))
    return 2;
  if (options.help) {
    std::fputs(USAGE, stdout);
    return 0;
  }
  qw::GameManager& game = qw::GameManager::getInstance();
  qw::LogManager& log = qw::LogManager::getInstance();
  if (game.startUp() != 0) {
    // At ERROR, so that it passes the start-up level and reaches the file.
    log.writeLog(qw::ERROR, "Error starting GameManager!");
    // Without a log the log manager has said why on the terminal already.
    if (log.isStarted())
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
                    counted(failed.music, "music track").c_str(), log.getLogFileName().c_str());

  // A recorded or replayed game leaves the high scores alone: the table
  // would make the two runs differ.
  qw::Recorder recorder;
  qw::Replayer replayer;
  if (!options.record.empty()) {
    if (recorder.open(options.record, GAME_NAME, GAME_VERSION, dataFiles()) != 0) {
      game.shutDown();
      return 1;
    }
    game.setRecorder(&recorder);
  } else if (!options.replay.empty()) {
    if (replayer.open(options.replay, GAME_NAME, GAME_VERSION, dataFiles(), options.fast) != 0) {
      game.shutDown();
      return 1;
    }
    game.setReplayer(&replayer);
  } else {
    const std::string folder = qw::SaveData::getFolder("tarrowen");
    if (!folder.empty())
      HighScoreTable::shared().enable(folder + "/high-scores.txt");
  }
  populateGame();

  game.run();
  int status = 0;
  if (!options.record.empty()) {
    game.setRecorder(nullptr);
    recorder.close();
    std::printf("recorded %d steps, score %d\n", recorder.getSteps(), currentScore());
  } else if (!options.replay.empty()) {
    game.setReplayer(nullptr);
    std::printf("replayed %d steps, score %d\n", replayer.getStepsPlayed(), currentScore());
    status = replayer.getOutcome() == qw::Replayer::Outcome::DIVERGED ? 1 : 0;
  }
  std::fflush(stdout);
  game.shutDown();
  return status;
}
