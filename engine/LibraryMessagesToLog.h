#pragma once

#include <mutex>
#include <streambuf>
#include <string>

namespace qw {

class LogManager;

// Sends what the graphics library writes to sf::err() into the log, one
// WARNING line "SFML: ..." per line; while the log is not started, to where
// it went before (nowhere while the log is silent after a failed start).
// Made once, after the stream and the log so that both outlive it; at exit
// it gives the stream its old buffer back, for library objects that still
// report while they are destroyed later. Locked: audio threads write too.
class LibraryMessagesToLog : public std::streambuf {
 public:
  static void install();

 private:
  LibraryMessagesToLog();
  ~LibraryMessagesToLog() override;

  int overflow(int ch) override;
  std::streamsize xsputn(const char* p_s, std::streamsize n) override;
  void writeLine();

  LogManager& m_log;
  std::streambuf* m_p_previous;
  std::mutex m_mutex;
  std::string m_line;
};

}  // namespace qw
