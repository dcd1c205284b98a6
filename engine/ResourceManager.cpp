#include "ResourceManager.h"

#include <cctype>
#include <climits>
#include <fstream>
#include <memory>

#include "Color.h"
#include "Frame.h"
#include "LogManager.h"
#include "Music.h"
#include "Sound.h"
#include "Sprite.h"
#include "utility.h"

namespace qw {

namespace {

// Hands out the lines of a sprite file one by one, carriage return removed.
// Every read past the end of the file gives an empty line, so a file that
// ends early fails the first check that needs the missing content.
class SpriteLineReader {
 public:
  explicit SpriteLineReader(std::istream& in) : m_in(in) {}

  std::string next() {
    std::string line;
    if (!std::getline(m_in, line)) {
      line.clear();
    }
    discardCarriageReturn(line);
    m_line_number++;
    return line;
  }

  // Number of the line returned last, counting from 1; wide enough for any
  // frame count times height.
  long long lineNumber() const { return m_line_number; }

 private:
  std::istream& m_in;
  long long m_line_number = 0;
};

// Reads a number the way atoi does (leading white space, one optional sign,
// then digits up to the first other character; no digits give 0), saturating
// at INT_MIN / INT_MAX instead of overflowing. Sets *p_overflow when it did.
int readNumber(const std::string& line, bool* p_overflow) {
  std::string::size_type i = 0;
  while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) {
    i++;
  }
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
    negative = line[i] == '-';
    i++;
  }
  long long value = 0;
  *p_overflow = false;
  for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); i++) {
    if (!*p_overflow) {
      value = value * 10 + (line[i] - '0');
      if (value > static_cast<long long>(INT_MAX) + 1) {
        *p_overflow = true;
      }
    }
  }
  if (negative) {
    value = -value;
  }
  if (*p_overflow || value > INT_MAX || value < INT_MIN) {
    *p_overflow = true;
    return negative ? INT_MIN : INT_MAX;
  }
  return static_cast<int>(value);
}

// True when every character is one of 0 to 9 (an empty line included).
bool isAllDigits(const std::string& line) {
  for (char c : line) {
    if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

// The message for a bad header line 1 to 4, with the value read.
void logHeaderError(int line_number, int value) {
  LogManager& log = LogManager::getInstance();
  switch (line_number) {
    case 1:
      log.writeLog(ERROR, "Line 1: Frame count %d. Expected frame count greater than 0.", value);
      break;
    case 2:
      log.writeLog(ERROR, "Line 2: Sprite width %d. Expected width greater than 0.", value);
      break;
    case 3:
      log.writeLog(ERROR, "Line 3: Sprite height %d. Expected height greater than 0.", value);
      break;
    default:
      log.writeLog(ERROR, "Line 4: Sprite slowdown %d. Expected slowdown of 0 or more.", value);
      break;
  }
}

// The two lines that end every failed sprite load after the first message.
void logNotLoaded(const std::string& line, const std::string& label) {
  LogManager& log = LogManager::getInstance();
  log.writeLog(ERROR, "Line is: '%s'", line.c_str());
  log.writeLog(ERROR, "qw::ResourceManager::loadSprite() - Sprite '%s' not loaded.", label.c_str());
}

const char* const COLOR_WORDS[] = {"black", "red",     "green", "yellow",
                                   "blue",  "magenta", "cyan",  "white"};

// The place of the first of table[0 .. count - 1] labelled `label`, or -1.
template <typename T>
int findLabel(T* const* table, int count, const std::string& label) {
  for (int i = 0; i < count; i++) {
    if (table[i]->getLabel() == label) {
      return i;
    }
  }
  return -1;
}

// Destroys table[place] and moves every later entry down one place, so the
// others keep their load order.
template <typename T>
void removeKeepingOrder(T** table, int* p_count, int place) {
  delete table[place];
  for (int i = place; i < *p_count - 1; i++) {
    table[i] = table[i + 1];
  }
  (*p_count)--;
  table[*p_count] = nullptr;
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
  LogManager& log = LogManager::getInstance();
  log.writeLog(INFO,
               "qw::ResourceManager::loadSprite() - Loading sprite with label '%s' from file '%s'.",
               label.c_str(), filename.c_str());
  if (m_sprite_count >= MAX_SPRITES) {
    log.writeLog(
        WARNING,
        "qw::ResourceManager::loadSprite() - Sprite array is full. Cannot load new sprite.");
    return -1;
  }
  std::ifstream file(filename, std::ios::in | std::ios::binary);
  if (!file.is_open()) {
    log.writeLog(ERROR, "qw::ResourceManager::loadSprite() - Could not open sprite file '%s'.",
                 filename.c_str());
    return -1;
  }
  SpriteLineReader reader(file);

  // Lines 1 to 4: frame count, width, height (at least 1), slowdown (at least 0).
  int header[4] = {};
  for (int i = 0; i < 4; i++) {
    const std::string line = reader.next();
    bool overflow = false;
    const int value = readNumber(line, &overflow);
    const int minimum = i < 3 ? 1 : 0;
    if (value < minimum || !isAllDigits(line) || overflow) {
      logHeaderError(i + 1, value);
      logNotLoaded(line, label);
      return -1;
    }
    header[i] = value;
  }
  const int frame_count = header[0];
  const int width = header[1];
  const int height = header[2];
  const int slowdown = header[3];

  const std::string color_line = reader.next();
  int color = -1;
  for (int c = 0; c <= WHITE; c++) {
    if (color_line == COLOR_WORDS[c]) {
      color = c;
      break;
    }
  }
  if (color < 0) {
    log.writeLog(ERROR, "Line 5: Invalid Sprite color.");
    logNotLoaded(color_line, label);
    return -1;
  }

  // The sprite's frame storage grows as frames arrive, so a huge frame count
  // or size costs nothing before the rows that would fill it have been read.
  std::unique_ptr<Sprite> p_sprite(new Sprite(frame_count));
  p_sprite->setWidth(width);
  p_sprite->setHeight(height);
  p_sprite->setSlowdown(slowdown);
  p_sprite->setColor(static_cast<Color>(color));

  const std::string::size_type expected = static_cast<std::string::size_type>(width);
  for (int f = 0; f < frame_count; f++) {
    std::string frame_str;
    for (int r = 0; r < height; r++) {
      const std::string line = reader.next();
      if (line.size() != expected) {
        log.writeLog(ERROR, "Line %lld: Line width %zu, expected %d.", reader.lineNumber(),
                     line.size(), width);
        logNotLoaded(line, label);
        return -1;
      }
      frame_str += line;
    }
    p_sprite->addFrame(Frame(width, height, frame_str));
  }

  p_sprite->setLabel(label);
  m_p_sprite[m_sprite_count] = p_sprite.release();
  m_sprite_count++;
  return 0;
}

int ResourceManager::unloadSprite(std::string label) {
  LogManager& log = LogManager::getInstance();
  const int place = findLabel(m_p_sprite, m_sprite_count, label);
  if (place < 0) {
    log.writeLog(WARNING,
                 "qw::ResourceManager::unloadSprite() - Could not find loaded Sprite with label "
                 "'%s'.",
                 label.c_str());
    return -1;
  }
  log.writeLog(DEBUG, "qw::ResourceManager::unloadSprite() - Unloading sprite with label '%s'.",
               label.c_str());
  removeKeepingOrder(m_p_sprite, &m_sprite_count, place);
  return 0;
}

Sprite* ResourceManager::getSprite(std::string label) const {
  const int place = findLabel(m_p_sprite, m_sprite_count, label);
  if (place >= 0) {
    return m_p_sprite[place];
  }
  LogManager::getInstance().writeLog(
      WARNING, "qw::ResourceManager::getSprite() - Could not find loaded Sprite with label '%s'.",
      label.c_str());
  return nullptr;
}

int ResourceManager::loadSound(std::string filename, std::string label) {
  LogManager& log = LogManager::getInstance();
  log.writeLog(INFO,
               "qw::ResourceManager::loadSound() - Loading sound with label '%s' from file '%s'.",
               label.c_str(), filename.c_str());
  if (m_sound_count >= MAX_SOUNDS) {
    log.writeLog(WARNING,
                 "qw::ResourceManager::loadSound() - Sound array is full. Cannot load new Sound.");
    return -1;
  }
  std::unique_ptr<Sound> p_sound(new Sound());
  if (p_sound->loadSound(filename) != 0) {
    log.writeLog(ERROR, "qw::ResourceManager::loadSound() - Unable to load Sound '%s' from file.",
                 label.c_str());
    return -1;
  }
  p_sound->setLabel(label);
  m_p_sound[m_sound_count] = p_sound.release();
  m_sound_count++;
  return 0;
}

int ResourceManager::unloadSound(std::string label) {
  LogManager& log = LogManager::getInstance();
  const int place = findLabel(m_p_sound, m_sound_count, label);
  if (place < 0) {
    log.writeLog(
        WARNING,
        "qw::ResourceManager::unloadSound() - Could not find loaded Sound with label '%s'.",
        label.c_str());
    return -1;
  }
  log.writeLog(DEBUG, "qw::ResourceManager::unloadSound() - Unloading sound with label '%s'.",
               label.c_str());
  removeKeepingOrder(m_p_sound, &m_sound_count, place);
  return 0;
}

Sound* ResourceManager::getSound(std::string label) {
  const int place = findLabel(m_p_sound, m_sound_count, label);
  if (place >= 0) {
    return m_p_sound[place];
  }
  LogManager::getInstance().writeLog(
      WARNING, "qw::ResourceManager::getSound() - Could not find loaded Sound with label '%s'.",
      label.c_str());
  return nullptr;
}

int ResourceManager::loadMusic(std::string filename, std::string label) {
  LogManager& log = LogManager::getInstance();
  log.writeLog(INFO,
               "qw::ResourceManager::loadMusic() - Loading music with label '%s' from file '%s'.",
               label.c_str(), filename.c_str());
  // A full table can take the place of an unloaded (unlabelled) music that
  // has stopped; one that may still be playing is kept.
  int reusable = -1;
  if (m_music_count >= MAX_MUSICS) {
    for (int i = 0; i < m_music_count && reusable < 0; i++) {
      if (m_p_music[i]->getLabel().empty() && !m_p_music[i]->isPlaying()) {
        reusable = i;
      }
    }
    if (reusable < 0) {
      log.writeLog(
          WARNING,
          "qw::ResourceManager::loadMusic() - Music array is full. Cannot load new Music.");
      return -1;
    }
  }
  std::unique_ptr<Music> p_music(new Music());
  if (p_music->loadMusic(filename) != 0) {
    log.writeLog(ERROR, "qw::ResourceManager::loadMusic() - Unable to load Music '%s' from file.",
                 label.c_str());
    return -1;
  }
  if (reusable >= 0) {
    removeKeepingOrder(m_p_music, &m_music_count, reusable);
  }
  p_music->setLabel(label);
  m_p_music[m_music_count] = p_music.release();
  m_music_count++;
  return 0;
}

int ResourceManager::unloadMusic(std::string label) {
  LogManager& log = LogManager::getInstance();
  if (label.empty()) {
    log.writeLog(WARNING,
                 "qw::ResourceManager::unloadMusic() - Cannot unload Music with label \"\". "
                 "Ignoring.");
    return -1;
  }
  const int place = findLabel(m_p_music, m_music_count, label);
  if (place < 0) {
    log.writeLog(
        WARNING,
        "qw::ResourceManager::unloadMusic() - Could not find loaded Music with label '%s'.",
        label.c_str());
    return -1;
  }
  log.writeLog(DEBUG, "qw::ResourceManager::unloadMusic() - Unloading music with label '%s'.",
               label.c_str());
  m_p_music[place]->setLabel("");
  return 0;
}

Music* ResourceManager::getMusic(std::string label) {
  // An empty label belongs to unloaded music, which no look-up finds.
  const int place = label.empty() ? -1 : findLabel(m_p_music, m_music_count, label);
  if (place >= 0) {
    return m_p_music[place];
  }
  LogManager::getInstance().writeLog(
      WARNING, "qw::ResourceManager::getMusic() - Could not find loaded Music with label '%s'.",
      label.c_str());
  return nullptr;
}

}  // namespace qw
