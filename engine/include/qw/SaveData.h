#pragma once

#include <string>

#include <qw/detail/SaveMacros.h>

namespace qw {

/// Where a game keeps what must outlive a run (high scores, settings), and
/// how to write it so that it is never lost: a file is always either its old
/// whole self or its new one, whatever stops the program or the machine.
class SaveData {
 public:
  /// The game's save folder: $XDG_DATA_HOME/`game` when XDG_DATA_HOME is an
  /// absolute path, else $HOME/.local/share/`game`; "" when HOME is not set
  /// either. The folder is not made here.
  static std::string getFolder(const std::string& game);

  /// Makes `folder` and its parents (rwx for the owner only). 0 when it
  /// exists afterwards, else -1 with one ERROR line naming it and the reason.
  static int makeFolder(const std::string& folder);

  /// Reads the whole file into `contents`. 1 when read, 0 when it does not
  /// exist (contents empty), -1 with one ERROR line when it cannot be read.
  static int readFile(const std::string& path, std::string& contents);

  /// Replaces `path` with `contents` safely: writes a temporary file in the
  /// same folder, flushes it to the disk, renames it over `path`, then
  /// flushes the folder. 0; or -1 with one ERROR line naming the file and the
  /// system's reason, `path` left as it was and no temporary file left.
  /// For tests: with QW_SAVE_PAUSE_BEFORE_RENAME set to a file name, that
  /// file is made once the temporary file is written and the process then
  /// waits for ever, so that a test can kill it at that point.
  static int writeFileSafely(const std::string& path, const std::string& contents);

  /// An exclusive lock on `path` + ".lock" between processes, held while the
  /// object lives: a game that reads, changes and writes a save file takes
  /// it first, so that two games saving at once both keep their change.
  /// Waits for another holder. isLocked() is false (with one ERROR line)
  /// when the lock file cannot be made; the caller may go on without it.
  class Lock {
   public:
    explicit Lock(const std::string& path);
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    bool isLocked() const;

   private:
    int m_fd = -1;
  };
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
