/*
 * Collects up to three initials for a ranked score and hands them to the shared HighScoreTable
 * once. Letters arrive as text events, Backspace and Enter as keyboard events. Enter saves and
 * marks the object for deletion; the destructor saves too, for an entry that is removed before
 * Enter, and m_saved keeps the two from saving twice.
 */
#include "InitialsEntry.h"

#include <qw/DisplayManager.h>
#include <qw/EventKeyboard.h>
#include <qw/EventText.h>
#include <qw/LogManager.h>
#include <qw/WorldManager.h>

#include "HighScoreTable.h"

InitialsEntry::InitialsEntry(int score, int rank) : m_score(score), m_rank(rank) {
  setType("InitialsEntry");
  setCollisionResponse(qw::IGNORE);
  setAltitude(4);
  const qw::DisplayManager& display = qw::DisplayManager::getInstance();
  setPosition(qw::Vector(static_cast<float>(display.getHorizontal()) * 0.5f, 32));
  qw::LogManager::getInstance().writeLog(
      qw::INFO, "InitialsEntry::InitialsEntry(): %d points enter the high scores at place %d.",
      score, rank + 1);
}

InitialsEntry::~InitialsEntry() {
  save();
}

int InitialsEntry::eventHandler(const qw::Event* p_e) {
  // Between Enter and the actual deletion, further events must not change the saved initials.
  if (m_saved)
    return 0;
  if (p_e->getType() == qw::TEXT_EVENT) {
    std::uint32_t c = static_cast<const qw::EventText*>(p_e)->getCodePoint();
    // Lower case is shifted by 32: 'm' (109) becomes 'M' (77).
    if (c >= 'a' && c <= 'z')
      c -= 'a' - 'A';
    // Other characters and a fourth letter are dropped, yet the event counts as handled.
    if (c >= 'A' && c <= 'Z' && m_initials.size() < 3)
      m_initials += static_cast<char>(c);
    return 1;
  }
  if (p_e->getType() != qw::KEYBOARD_EVENT)
    return 0;
  const auto* p_key = static_cast<const qw::EventKeyboard*>(p_e);
  if (p_key->getKeyboardAction() != qw::KEY_PRESSED)
    return 1;
  if (p_key->getKey() == qw::Keyboard::BACKSPACE && !m_initials.empty()) {
    // Enter with nothing typed does nothing; the prompt stays open.
    m_initials.pop_back();
  } else if (p_key->getKey() == qw::Keyboard::ENTER && !m_initials.empty()) {
    save();
    qw::WorldManager::getInstance().markForDelete(this);
  }
  return 1;
}

int InitialsEntry::draw() {
  std::string shown = m_initials;
  // The underscore marks the next free place: "AB" is shown as "AB_", a full "ABC" without it.
  if (shown.size() < 3)
    shown += '_';
  const std::string line = "NEW HIGH SCORE #" + std::to_string(m_rank + 1) + "   $" +
                           std::to_string(m_score) + "   YOUR INITIALS: " + shown;
  qw::DisplayManager& display = qw::DisplayManager::getInstance();
  display.drawString(getPosition(), line, qw::JUSTIFY_CENTER, qw::YELLOW);
  display.drawString(getPosition() + qw::Vector(0, 1), "A-Z, BACKSPACE, ENTER", qw::JUSTIFY_CENTER,
                     qw::WHITE);
  return 0;
}

const std::string& InitialsEntry::getInitials() const {
  return m_initials;
}

void InitialsEntry::save() {
  if (m_saved)
    return;
  // Set before the save, so a failed one is not tried again by the destructor.
  m_saved = true;
  HighScoreTable::shared().save(
      {m_score, m_initials.empty() ? "???" : m_initials, HighScoreTable::today()});
}
