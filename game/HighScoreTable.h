#pragma once

#include <string>
#include <vector>

// The ten best scores, each with three initials and the date, kept in the
// game's save folder ("high-scores.txt" under $XDG_DATA_HOME/tarrowen, by
// default ~/.local/share/tarrowen). The file is text: the line
// "tarrowen high scores 1", then one "SCORE INITIALS YYYY-MM-DD" line per
// entry, best first. It is never lost: written beside itself and renamed
// over (qw::SaveData), under a lock and re-read before each save, so that two
// games ending at once both keep their scores.
class HighScoreTable {
 public:
  static const int CAPACITY = 10;

  struct Entry {
    int score = 0;
    std::string initials;  // 1 to 3 letters A-Z, or "???"
    std::string date;      // YYYY-MM-DD
  };

  // The table the game shows and saves to; disabled (and empty) until
  // enable() is called, as in a recorded or replayed game.
  static HighScoreTable& shared();

  // Loads the table from `path` and saves to it from now on. A damaged or
  // unreadable file is renamed to `path` + ".damaged" (with one log line) and
  // the table starts empty; when there is no table (the first run, or that
  // one set aside), an empty one is written.
  void enable(const std::string& path);
  bool isEnabled() const;
  const std::string& getPath() const;

  const std::vector<Entry>& getEntries() const;
  // The place (0 = best) a score of `score` would take, or -1 when it does
  // not enter the table (0 points never do).
  int rankFor(int score) const;
  // Adds `entry` in its place; the table keeps its ten best. Its index, or -1.
  int insert(const Entry& entry);

  // Adds `entry` to the file: under the lock, the file is read again (what
  // another game saved since is kept), the entry inserted and the file
  // replaced. 0; -1 when the folder or the file cannot be written: the game
  // goes on without saving, and the first failure of the run says so in one
  // line on standard error. Does nothing when disabled.
  int save(const Entry& entry);

  // The table's text, and reading it back: false when `text` is not a table.
  std::string text() const;
  bool parse(const std::string& text);

  // Today's date, YYYY-MM-DD, local time.
  static std::string today();

 private:
  bool load();
  int write(const Entry* p_entry);

  std::vector<Entry> m_entries;
  std::string m_path;
  bool m_enabled = false;
  bool m_failure_told = false;
};
