#include <memory>

#include <qw/LogManager.h>
#include <qw/Music.h>
#include <qw/ResourceManager.h>
#include <qw/Sound.h>
#include <qw/Sprite.h>
#include <qw/SpriteFile.h>

namespace qw {

namespace {

// Characters of a file's line quoted in the log at most.
const std::size_t QUOTED_LINE_MAX = 200;

// "Line is: '...'" for a sprite file's line; a long line is quoted up to
// QUOTED_LINE_MAX characters, its cut marked.
void logQuotedLine(const std::string& line) {
  LogManager& log = LogManager::getInstance();
  if (line.size() <= QUOTED_LINE_MAX)
    log.writeLog(ERROR, "Line is: '%s'", line.c_str());
  else
    log.writeLog(ERROR, "Line is: '%s...' (cut at %zu of its %zu characters)",
                 line.substr(0, QUOTED_LINE_MAX).c_str(), QUOTED_LINE_MAX, line.size());
}

// Reads a sprite file into a new sprite, not yet labelled. Null when the file
// cannot be opened, is not one to read, or breaks the format, with the
// loader's log lines.
std::unique_ptr<Sprite> readSpriteFile(const std::string& filename, const std::string& label) {
  LogManager& log = LogManager::getInstance();
  SpriteFile file = SpriteFile::read(filename);
  switch (file.getProblem()) {
    case SpriteFileProblem::NONE:
      return file.takeSprite();
    case SpriteFileProblem::CANNOT_OPEN:
      log.writeLog(ERROR, "qw::ResourceManager::loadSprite() - Could not open sprite file '%s'.",
                   filename.c_str());
      return nullptr;
    case SpriteFileProblem::NOT_REGULAR_FILE:
    case SpriteFileProblem::FILE_TOO_LARGE:
      log.writeLog(ERROR,
                   "qw::ResourceManager::loadSprite() - Could not read sprite file '%s': %s.",
                   filename.c_str(), file.getMessage().c_str());
      return nullptr;
    default:
      log.writeLog(ERROR, "%s", file.getMessage().c_str());
      logQuotedLine(file.getLine());
      log.writeLog(ERROR, "qw::ResourceManager::loadSprite() - Sprite '%s' not loaded.",
                   label.c_str());
      return nullptr;
  }
}

// The three tables (sprites, sounds, music) work alike: each is a packed
// prefix entries[0 .. count - 1] of owned entries in load order, searched by
// exact label, first match first. What differs is the words of their log
// lines, how an entry is made from its file, and what unloading music does.
struct TableTexts {
  const char* loading;         // INFO, with the label and the file name
  const char* full;            // WARNING
  const char* get_missing;     // WARNING, with the label
  const char* unload_missing;  // WARNING, with the label
  const char* unloading;       // DEBUG, with the label
};

const TableTexts SPRITE_TEXTS = {
    "qw::ResourceManager::loadSprite() - Loading sprite with label '%s' from file '%s'.",
    "qw::ResourceManager::loadSprite() - Sprite array is full. Cannot load new sprite.",
    "qw::ResourceManager::getSprite() - Could not find loaded Sprite with label '%s'.",
    "qw::ResourceManager::unloadSprite() - Could not find loaded Sprite with label '%s'.",
    "qw::ResourceManager::unloadSprite() - Unloading sprite with label '%s'.",
};
const TableTexts SOUND_TEXTS = {
    "qw::ResourceManager::loadSound() - Loading sound with label '%s' from file '%s'.",
    "qw::ResourceManager::loadSound() - Sound array is full. Cannot load new Sound.",
    "qw::ResourceManager::getSound() - Could not find loaded Sound with label '%s'.",
    "qw::ResourceManager::unloadSound() - Could not find loaded Sound with label '%s'.",
    "qw::ResourceManager::unloadSound() - Unloading sound with label '%s'.",
};
const TableTexts MUSIC_TEXTS = {
    "qw::ResourceManager::loadMusic() - Loading music with label '%s' from file '%s'.",
    "qw::ResourceManager::loadMusic() - Music array is full. Cannot load new Music.",
    "qw::ResourceManager::getMusic() - Could not find loaded Music with label '%s'.",
    "qw::ResourceManager::unloadMusic() - Could not find loaded Music with label '%s'.",
    "qw::ResourceManager::unloadMusic() - Unloading music with label '%s'.",
};

void logLabel(LogLevel level, const char* format, const std::string& label) {
  LogManager::getInstance().writeLog(level, format, label.c_str());
}

// The place of the first of entries[0 .. count - 1] labelled `label`, or -1.
template <typename T>
int findLabel(T* const* entries, int count, const std::string& label) {
  for (int i = 0; i < count; i++) {
    if (entries[i]->getLabel() == label) {
      return i;
    }
  }
  return -1;
}

// The first entry labelled `label`; null with the not-found line.
template <typename T>
T* getLabelled(T* const* entries, int count, const std::string& label, const TableTexts& texts) {
  const int place = findLabel(entries, count, label);
  if (place < 0) {
    logLabel(WARNING, texts.get_missing, label);
    return nullptr;
  }
  return entries[place];
}

// Destroys entries[place] and moves every later entry down one place, so the
// others keep their load order.
template <typename T>
void removeKeepingOrder(T** entries, int* p_count, int place) {
  delete entries[place];
  for (int i = place; i < *p_count - 1; i++) {
    entries[i] = entries[i + 1];
  }
  (*p_count)--;
  entries[*p_count] = nullptr;
}

// Logs the loading line; when the table is full, takes the place of the
// first entry `can_replace` accepts, else logs the full line and returns -1
// before `make` reads any file. `make(filename)` builds the entry, logging
// its own failures (null: -1, the table unchanged). The new entry gets the
// label and goes last.
template <typename T, typename Make, typename CanReplace>
int loadInto(T** entries, int* p_count, int capacity, const TableTexts& texts,
             const std::string& filename, const std::string& label, Make make,
             CanReplace can_replace) {
  LogManager::getInstance().writeLog(INFO, texts.loading, label.c_str(), filename.c_str());
  int replaced = -1;
  if (*p_count >= capacity) {
    for (int i = 0; i < *p_count && replaced < 0; i++) {
      if (can_replace(*entries[i])) {
        replaced = i;
      }
    }
    if (replaced < 0) {
      LogManager::getInstance().writeLog(WARNING, "%s", texts.full);
      return -1;
    }
  }
  std::unique_ptr<T> p_entry = make(filename);
  if (!p_entry) {
    return -1;
  }
  if (replaced >= 0) {
    removeKeepingOrder(entries, p_count, replaced);
  }
  p_entry->setLabel(label);
  entries[*p_count] = p_entry.release();
  (*p_count)++;
  return 0;
}

// The place of the first entry labelled `label`, having logged the unloading
// line; -1 with the not-found line.
template <typename T>
int findToUnload(T* const* entries, int count, const std::string& label, const TableTexts& texts) {
  const int place = findLabel(entries, count, label);
  if (place < 0) {
    logLabel(WARNING, texts.unload_missing, label);
    return -1;
  }
  logLabel(DEBUG, texts.unloading, label);
  return place;
}

// For the sprite and sound tables, whose entries never give up their place.
template <typename T>
bool neverReplace(const T&) {
  return false;
}

}  // namespace

ResourceManager::ResourceManager() {
  setType("ResourceManager");
  prepareAudio();
}

ResourceManager::~ResourceManager() {
  for (int i = 0; i < m_sprite_count; i++) {
    delete m_p_sprite[i];
  }
  // Releasing the audio closes the audio device before the process ends.
  for (int i = 0; i < m_sound_count; i++) {
    delete m_p_sound[i];
  }
  for (int i = 0; i < m_music_count; i++) {
    delete m_p_music[i];
  }
}

ResourceManager& ResourceManager::getInstance() {
  static ResourceManager instance;
  return instance;
}

int ResourceManager::startUp() {
  LogManager& log = LogManager::getInstance();
  if (isStarted()) {
    log.writeLog(INFO, "ResourceManager is already started.");
    return 0;
  }
  // Sprites loaded before start-up stay loaded (and owned) rather than being
  // forgotten by a reset of the count.
  Manager::startUp();
  log.writeLog(INFO, "ResourceManager is started up.");
  return 0;
}

void ResourceManager::shutDown() {
  LogManager& log = LogManager::getInstance();
  if (!isStarted()) {
    log.writeLog(INFO, "ResourceManager is already shut down.");
    return;
  }
  log.writeLog(INFO, "ResourceManager is shutting down.");
  for (int i = 0; i < m_sprite_count; i++) {
    delete m_p_sprite[i];
    m_p_sprite[i] = nullptr;
  }
  m_sprite_count = 0;
  // Music stays loaded, but its streaming thread must not outlive the program.
  for (int i = 0; i < m_music_count; i++) {
    if (m_p_music[i]->isPlaying()) {
      m_p_music[i]->stop();
    }
  }
  Manager::shutDown();
}

int ResourceManager::loadSprite(std::string filename, std::string label) {
  return loadInto(
      m_p_sprite, &m_sprite_count, MAX_SPRITES, SPRITE_TEXTS, filename, label,
      [&label](const std::string& file) { return readSpriteFile(file, label); },
      neverReplace<Sprite>);
}

int ResourceManager::unloadSprite(std::string label) {
  const int place = findToUnload(m_p_sprite, m_sprite_count, label, SPRITE_TEXTS);
  if (place < 0) {
    return -1;
  }
  removeKeepingOrder(m_p_sprite, &m_sprite_count, place);
  return 0;
}

Sprite* ResourceManager::getSprite(std::string label) const {
  return getLabelled(m_p_sprite, m_sprite_count, label, SPRITE_TEXTS);
}

int ResourceManager::loadSound(std::string filename, std::string label) {
  const auto make = [&label](const std::string& file) {
    std::unique_ptr<Sound> p_sound(new Sound());
    if (p_sound->loadSound(file) != 0) {
      logLabel(ERROR, "qw::ResourceManager::loadSound() - Unable to load Sound '%s' from file.",
               label);
      p_sound.reset();
    }
    return p_sound;
  };
  return loadInto(m_p_sound, &m_sound_count, MAX_SOUNDS, SOUND_TEXTS, filename, label, make,
                  neverReplace<Sound>);
}

int ResourceManager::unloadSound(std::string label) {
  const int place = findToUnload(m_p_sound, m_sound_count, label, SOUND_TEXTS);
  if (place < 0) {
    return -1;
  }
  removeKeepingOrder(m_p_sound, &m_sound_count, place);
  return 0;
}

Sound* ResourceManager::getSound(std::string label) {
  return getLabelled(m_p_sound, m_sound_count, label, SOUND_TEXTS);
}

int ResourceManager::loadMusic(std::string filename, std::string label) {
  const auto make = [&label](const std::string& file) {
    std::unique_ptr<Music> p_music(new Music());
    if (p_music->loadMusic(file) != 0) {
      logLabel(ERROR, "qw::ResourceManager::loadMusic() - Unable to load Music '%s' from file.",
               label);
      p_music.reset();
    }
    return p_music;
  };
  // A full table can take the place of an unloaded (unlabelled) music that
  // has stopped; one that may still be playing is kept.
  const auto can_replace = [](const Music& music) {
    return music.getLabel().empty() && !music.isPlaying();
  };
  return loadInto(m_p_music, &m_music_count, MAX_MUSICS, MUSIC_TEXTS, filename, label, make,
                  can_replace);
}

int ResourceManager::unloadMusic(std::string label) {
  if (label.empty()) {
    LogManager::getInstance().writeLog(
        WARNING,
        "qw::ResourceManager::unloadMusic() - Cannot unload Music with label \"\". Ignoring.");
    return -1;
  }
  const int place = findToUnload(m_p_music, m_music_count, label, MUSIC_TEXTS);
  if (place < 0) {
    return -1;
  }
  // The music may still be playing: it only becomes unreachable.
  m_p_music[place]->setLabel("");
  return 0;
}

Music* ResourceManager::getMusic(std::string label) {
  // An empty label belongs to unloaded music, which no look-up finds.
  if (label.empty()) {
    logLabel(WARNING, MUSIC_TEXTS.get_missing, label);
    return nullptr;
  }
  return getLabelled(m_p_music, m_music_count, label, MUSIC_TEXTS);
}

}  // namespace qw
