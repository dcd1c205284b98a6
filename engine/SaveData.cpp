/*
 * Finds the folder for a game's data, makes it, and reads and writes whole files in it, reporting
 * failures to the log and as return values. A write goes to a temporary file that is synced and
 * then renamed over the target, so a reader sees either the old contents or the new ones. Lock
 * gives processes that take it for the same path their turn; reading and writing do not take it
 * themselves, so a caller that reads, changes and writes back holds one around the whole sequence.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <qw/LogManager.h>
#include <qw/SaveData.h>

namespace qw {

namespace {

// "/a/b" gives "/a", "/b" gives "/", and a bare "b" gives ".", so the result can be opened as a
// folder in each case.
std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int fd, const std::string& contents) {
  std::size_t done = 0;
  while (done < contents.size()) {
    // write() may take only part of the bytes, so each round continues from what is done so far.
    const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// With the variable set, creates the marker file it names and then sleeps until the process is
// killed, leaving the temporary file written but not yet renamed.
void pauseForTest() {
  const char* p_marker = std::getenv("QW_SAVE_PAUSE_BEFORE_RENAME");
  if (p_marker == nullptr || *p_marker == '\0')
    return;
  if (std::FILE* p_file = std::fopen(p_marker, "w"))
    std::fclose(p_file);
  // pause() returns after a handled signal, hence the loop.
  for (;;)
    pause();
}

// Takes the error as a value because the callers' cleanup may change errno, and returns -1 so that
// they can return the call directly.
int failure(const char* operation, const std::string& path, int error) {
  LogManager::getInstance().writeLog(ERROR, "qw::SaveData::%s() - Cannot write '%s': %s.",
                                     operation, path.c_str(), std::strerror(error));
  return -1;
}

}  // namespace

// A relative XDG_DATA_HOME is ignored in favour of HOME. The result is empty when neither helps,
// and makeFolder() fails on an empty name.
std::string SaveData::getFolder(const std::string& game) {
  const char* p_data = std::getenv("XDG_DATA_HOME");
  if (p_data != nullptr && p_data[0] == '/')
    return std::string(p_data) + "/" + game;
  const char* p_home = std::getenv("HOME");
  if (p_home == nullptr || *p_home == '\0')
    return "";
  return std::string(p_home) + "/.local/share/" + game;
}

int SaveData::makeFolder(const std::string& folder) {
  // Makes each parent in turn: "/a/b" tries "/a" at 2 and "/a/b" at 4. Starting at 1 skips the
  // root's slash.
  for (std::size_t at = 1; at <= folder.size(); at++) {
    if (at < folder.size() && folder[at] != '/')
      continue;
    const std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      break;
  }
  // The verdict comes from what stands at the path now, so a folder that already existed counts as
  // success.
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
    return 0;
  const int error = errno != 0 ? errno : ENOTDIR;
  LogManager::getInstance().writeLog(ERROR, "qw::SaveData::makeFolder() - Cannot make '%s': %s.",
                                     folder.c_str(), std::strerror(error));
  return -1;
}

// Returns 1 when read, 0 with empty contents when there is no such file, and -1 on failure. After
// a failure midway, contents holds the part read so far.
int SaveData::readFile(const std::string& path, std::string& contents) {
  contents.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT)
      return 0;
    LogManager::getInstance().writeLog(ERROR, "qw::SaveData::readFile() - Cannot read '%s': %s.",
                                       path.c_str(), std::strerror(errno));
    return -1;
  }
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      LogManager::getInstance().writeLog(ERROR, "qw::SaveData::readFile() - Cannot read '%s': %s.",
                                         path.c_str(), std::strerror(error));
      return -1;
    }
    if (n == 0)
      break;
    contents.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return 1;
}

int SaveData::writeFileSafely(const std::string& path, const std::string& contents) {
  // A name of this process's own beside the file: the rename stays within
  // one file system, and two processes never share a temporary file.
  const std::string temporary = path + ".tmp-" + std::to_string(::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    return failure("writeFileSafely", path, errno);
  // The data must be on disk before the rename, or a crash could leave the new name on an
  // incomplete file.
  if (!writeAll(fd, contents) || ::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return failure("writeFileSafely", path, error);
  }
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return failure("writeFileSafely", path, error);
  }
  pauseForTest();
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return failure("writeFileSafely", path, error);
  }
  // The rename itself reaches the disk with the folder's entry.
  const int folder_fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd >= 0) {
    ::fsync(folder_fd);
    ::close(folder_fd);
  }
  return 0;
}

SaveData::Lock::Lock(const std::string& path) {
  // The lock sits on a file of its own because the rename puts a new file at the path, and a lock
  // on the old one would no longer keep others out.
  const std::string lock_file = path + ".lock";
  m_fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (m_fd < 0) {
    LogManager::getInstance().writeLog(ERROR, "qw::SaveData::Lock() - Cannot make '%s': %s.",
                                       lock_file.c_str(), std::strerror(errno));
    return;
  }
  // Waits until the holder lets go. The lock belongs to this open descriptor, so a second Lock on
  // the same path in one process waits for the first too.
  while (::flock(m_fd, LOCK_EX) != 0) {
    if (errno == EINTR)
      continue;
    LogManager::getInstance().writeLog(ERROR, "qw::SaveData::Lock() - Cannot lock '%s': %s.",
                                       lock_file.c_str(), std::strerror(errno));
    ::close(m_fd);
    m_fd = -1;
    return;
  }
}

SaveData::Lock::~Lock() {
  if (m_fd >= 0)
    ::close(m_fd);  // releases the lock
}

bool SaveData::Lock::isLocked() const {
  return m_fd >= 0;
}

}  // namespace qw
