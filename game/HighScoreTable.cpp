/*
 * Keeps the best scores in memory and in a text file. enable() sets the path and loads; save()
 * goes through write(), which takes the lock, loads the file again, inserts the entry and replaces
 * the file with text(). parse() accepts just what text() produces, and load() sets aside a file
 * that it refuses. Entries stay sorted from best to worst, which rankFor() relies on.
 */
#include "HighScoreTable.h"

#include <cstdio>
#include <ctime>
#include <sstream>

#include <qw/LogManager.h>
#include <qw/SaveData.h>

namespace {

// Compared as a whole line: changing it makes existing files count as damaged.
const char* const FIRST_LINE = "tarrowen high scores 1";

bool isInitials(const std::string& s) {
  if (s.empty() || s.size() > 3)
    return false;
  for (char c : s) {
    if ((c < 'A' || c > 'Z') && c != '?')  // "???": saved before any was typed
      return false;
  }
  return true;
}

bool isDate(const std::string& s) {
  // The length is tested first, so the fixed positions below are in range. Only the shape is
  // checked: a month of 99 passes.
  if (s.size() != 10 || s[4] != '-' || s[7] != '-')
    return false;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (s[static_cast<std::size_t>(i)] < '0' || s[static_cast<std::size_t>(i)] > '9')
      return false;
  }
  return true;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // "saves/a.txt" gives "saves"; a bare "a.txt" gives ".", the current folder.
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

HighScoreTable& HighScoreTable::shared() {
  static HighScoreTable table;
  return table;
}

void HighScoreTable::enable(const std::string& path) {
  m_path = path;
  m_enabled = true;
  // The first run, or a damaged table set aside: a new empty table.
  std::string text;
  // The file is read here first because load() also returns true when there is none, and a missing
  // file needs an empty table written.
  if (qw::SaveData::readFile(m_path, text) == 0 || !load())
    write(nullptr);
}

bool HighScoreTable::isEnabled() const {
  return m_enabled;
}

const std::string& HighScoreTable::getPath() const {
  return m_path;
}

const std::vector<HighScoreTable::Entry>& HighScoreTable::getEntries() const {
  return m_entries;
}

int HighScoreTable::rankFor(int score) const {
  if (score <= 0)
    return -1;
  for (std::size_t i = 0; i < m_entries.size(); i++) {
    // Strictly greater, so a tie ranks below the older entry: with 50, 40, 40 a new 40 gets index
    // 3.
    if (score > m_entries[i].score)
      return static_cast<int>(i);
  }
  return m_entries.size() < CAPACITY ? static_cast<int>(m_entries.size()) : -1;
}

int HighScoreTable::insert(const Entry& entry) {
  const int rank = rankFor(entry.score);
  if (rank < 0)
    return -1;
  m_entries.insert(m_entries.begin() + rank, entry);
  // In a full table the new entry pushes the lowest one off the end.
  if (m_entries.size() > CAPACITY)
    m_entries.resize(CAPACITY);
  return rank;
}

std::string HighScoreTable::text() const {
  std::string out = std::string(FIRST_LINE) + "\n";
  for (const Entry& e : m_entries)
    out += std::to_string(e.score) + " " + e.initials + " " + e.date + "\n";
  return out;
}

bool HighScoreTable::parse(const std::string& text) {
  // Filled apart from m_entries, so a text refused halfway leaves the table unchanged.
  std::vector<Entry> entries;
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != FIRST_LINE)
    return false;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    Entry e;
    std::string score, rest;
    // Exactly three words: a blank line or a fourth word makes the whole text invalid.
    if (!(words >> score >> e.initials >> e.date) || (words >> rest))
      return false;
    // Digits only and at most nine of them, so std::stoi() below cannot throw: 999999999 fits a
    // 32-bit int.
    if (score.empty() || score.size() > 9 ||
        score.find_first_not_of("0123456789") != std::string::npos)
      return false;
    e.score = std::stoi(score);
    if (!isInitials(e.initials) || !isDate(e.date) || entries.size() == CAPACITY)
      return false;
    // Equal neighbours are fine; a score above the one before it breaks the order.
    if (!entries.empty() && e.score > entries.back().score)
      return false;
    entries.push_back(e);
  }
  m_entries = entries;
  return true;
}

// Reads the file into the table; a damaged one is set aside.
bool HighScoreTable::load() {
  // Cleared first, so that a missing file means an empty table and not the previous contents.
  m_entries.clear();
  std::string text;
  const int read = qw::SaveData::readFile(m_path, text);
  if (read == 0)
    return true;  // no table yet
  if (read == 1 && parse(text))
    return true;
  m_entries.clear();
  const std::string aside = m_path + ".damaged";
  qw::LogManager& log = qw::LogManager::getInstance();
  // On POSIX the rename replaces an earlier ".damaged" file, so the latest one is kept.
  if (std::rename(m_path.c_str(), aside.c_str()) == 0)
    log.writeLog(qw::WARNING,
                 "HighScoreTable::load(): '%s' is not a high-score table; kept as '%s'. Starting "
                 "with an empty table.",
                 m_path.c_str(), aside.c_str());
  else
    log.writeLog(qw::WARNING,
                 "HighScoreTable::load(): '%s' is not a high-score table and cannot be set aside. "
                 "Starting with an empty table.",
                 m_path.c_str());
  return false;
}

int HighScoreTable::save(const Entry& entry) {
  // A disabled table reports success, so callers need no test of their own.
  if (!m_enabled)
    return 0;
  return write(&entry);
}

// Under the lock: reads the file again, adds the entry (if any), replaces it.
int HighScoreTable::write(const Entry* p_entry) {
  qw::LogManager& log = qw::LogManager::getInstance();
  const std::string folder = folderOf(m_path);
  // Even when the folder cannot be made, the entry joins the table in memory and shows on the
  // title screen.
  if (qw::SaveData::makeFolder(folder) != 0) {
    if (p_entry != nullptr)
      insert(*p_entry);
    if (!m_failure_told)
      log.writeStderr("cannot save the high scores: the folder '%s' cannot be made",
                      folder.c_str());
    m_failure_told = true;
    return -1;
  }
  // Lives until the function returns, so reading, inserting and replacing happen under one lock.
  const qw::SaveData::Lock lock(m_path);
  // Must come before insert(): loading replaces the entries in memory and would drop the new one.
  load();  // what another game saved since
  if (p_entry != nullptr)
    insert(*p_entry);
  if (qw::SaveData::writeFileSafely(m_path, text()) != 0) {
    if (!m_failure_told)
      log.writeStderr("cannot save the high scores in '%s'; %s has the reason", m_path.c_str(),
                      qw::LOGFILE_NAME.c_str());
    m_failure_told = true;
    return -1;
  }
  if (p_entry != nullptr)
    log.writeLog(qw::INFO, "HighScoreTable::save(): %d points by %s saved in '%s'.", p_entry->score,
                 p_entry->initials.c_str(), m_path.c_str());
  return 0;
}

std::string HighScoreTable::today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[40];
  // tm_year counts from 1900 and tm_mon from 0, hence the additions.
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return buffer;
}
