#pragma once

#include <string>

#include <qw/Manager.h>
#include <qw/detail/SaveMacros.h>

namespace qw {

class Sprite;
class Sound;
class Music;

const int MAX_SPRITES = 500;
const int MAX_SOUNDS = 50;
const int MAX_MUSICS = 50;

/// Loads, owns and hands out sprites, sounds and music by label. Labels need
/// not be unique: look-ups are exact (case-sensitive) and return the earliest
/// loaded match. Pointers handed out stay owned here. Every failure returns
/// -1 (or null) with its log lines and leaves the tables as they were.
class ResourceManager : public Manager {
 public:
  static ResourceManager& getInstance();
  /// Destroys everything still loaded, sounds and music included, so the
  /// audio device is closed before the process ends.
  ~ResourceManager() override;

  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  int startUp() override;
  /// Destroys every sprite; sounds and music stay loaded, but music still
  /// playing is stopped so no stream outlives the program.
  void shutDown() override;

  /// Reads a sprite file with SpriteFile::read() (format in docs/guide.md) and
  /// adds it under `label`; a broken file logs SpriteFile's message, the line
  /// and the not-loaded line. A file that is not a regular one, or is larger
  /// than MAX_SPRITE_FILE_BYTES, is not read: one line "Could not read sprite
  /// file '...': not a regular file." (or ": larger than N bytes.").
  int loadSprite(std::string filename, std::string label);
  int unloadSprite(std::string label);
  Sprite* getSprite(std::string label) const;

  int loadSound(std::string filename, std::string label);
  int unloadSound(std::string label);
  Sound* getSound(std::string label);

  int loadMusic(std::string filename, std::string label);
  /// Clears the music's label so no look-up finds it; the music stays alive
  /// while it may still be playing.
  int unloadMusic(std::string label);
  Music* getMusic(std::string label);

 private:
  ResourceManager();

  Sprite* m_p_sprite[MAX_SPRITES] = {};
  int m_sprite_count = 0;
  Sound* m_p_sound[MAX_SOUNDS] = {};
  int m_sound_count = 0;
  Music* m_p_music[MAX_MUSICS] = {};
  int m_music_count = 0;
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
