/*
 * Gathers the characters written to sf::err() into m_line under one mutex, with overflow() passing
 * single characters on to xsputn(), and at each newline has writeLine() choose between the log and
 * the previous buffer.
 */
#include "LibraryMessagesToLog.h"

#include <SFML/System/Err.hpp>
#include <ostream>

#include <qw/LogManager.h>

namespace qw {

void LibraryMessagesToLog::install() {
  static LibraryMessagesToLog instance;
}

LibraryMessagesToLog::LibraryMessagesToLog()
    : m_log(LogManager::getInstance()), m_p_previous(sf::err().rdbuf()) {
  sf::err().rdbuf(this);
}

LibraryMessagesToLog::~LibraryMessagesToLog() {
  const std::lock_guard<std::mutex> lock(m_mutex);
  // A last message that came without its newline is still waiting here and would be lost.
  if (!m_line.empty())
    writeLine();
  sf::err().rdbuf(m_p_previous);
}

int LibraryMessagesToLog::overflow(int ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof()))
    return traits_type::not_eof(ch);
  const char c = traits_type::to_char_type(ch);
  // Called without holding m_mutex: xsputn() takes it, and one thread must not lock a std::mutex
  // twice.
  xsputn(&c, 1);
  return ch;
}

std::streamsize LibraryMessagesToLog::xsputn(const char* p_s, std::streamsize n) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  for (std::streamsize i = 0; i < n; i++) {
    if (p_s[i] == '\n')
      writeLine();
    else
      m_line.push_back(p_s[i]);
  }
  return n;
}

void LibraryMessagesToLog::writeLine() {
  if (m_log.isStarted()) {
    m_log.writeLog(WARNING, "SFML: %s", m_line.c_str());
  } else if (m_p_previous != nullptr && !m_log.isSilent()) {
    m_line.push_back('\n');
    m_p_previous->sputn(m_line.data(), static_cast<std::streamsize>(m_line.size()));
    m_p_previous->pubsync();
  }
  m_line.clear();
}

}  // namespace qw
