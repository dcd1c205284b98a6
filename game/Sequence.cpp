/*
 * Keeps a row of display insects as the target and an index of the next one the player must pin. A
 * pin event is compared with that entry, moving the index on or back; reaching the end calls the
 * generator. The generator broadcasts the clear with the old insects, builds the new row and scans
 * the pin board, which may complete the new row at once and call the generator again. The clear
 * has to come before the scan, so that the board has handled it by then.
 */
#include "Sequence.h"

#include <qw/LogManager.h>
#include <qw/WorldManager.h>

#include "Butterfly.h"
#include "EventClear.h"
#include "EventPin.h"
#include "GameRandom.h"
#include "Insect.h"
#include "PinBoard.h"
#include "Quillwing.h"
#include "SoldTag.h"

namespace {

// The remainder is 0 to 5, so lengths run from 1 to 6.
int randomLength() {
  return gameRand() % 6 + 1;
}

}  // namespace

Sequence::Sequence() {
  setType("Sequence");
  setSprite("Sequence");
  setCollisionResponse(qw::IGNORE);
  setAltitude(3);
  setPosition(qw::Vector(34.0f, 4.0f));
}

qw::ObjectList Sequence::getSequence() const {
  return m_sequence;
}
int Sequence::getCurrentIndex() const {
  return m_current_index;
}

void Sequence::generateSequence(int length) {
  qw::LogManager& log = qw::LogManager::getInstance();
  qw::WorldManager& world = qw::WorldManager::getInstance();

  // A non-empty list is treated as completed, so calling this with a sequence in progress also
  // sends a clear. On the first call nothing is sent.
  if (!m_sequence.isEmpty()) {
    log.writeLog(qw::DEBUG, "Sequence::eventHandler(): Sequence cleared! Sending clear event.");
    EventClear clear(m_sequence);
    // Sent while the list is still filled, since the board reads its length to decide how many
    // insects to remove, and the score to count points.
    world.onEvent(&clear);
    log.writeLog(qw::DEBUG, "Sequence::eventHandler(): Generating new Sequence.");
    for (int i = 0; i < m_sequence.getCount(); i++)
      world.markForDelete(m_sequence[i]);
    m_sequence.clear();
    new SoldTag;
  }

  m_current_index = 0;
  for (int i = 0; i < length; i++) {
    const qw::Vector position(static_cast<float>(9 + 10 * i), 4.0f);
    const qw::Color color = INSECT_COLORS[gameRand() % INSECT_COLOR_COUNT];
    Insect* p_insect = nullptr;
    if (gameRand() % 2 == 0) {
      p_insect = new Quillwing;
    } else {
      p_insect = new Butterfly;
    }
    p_insect->setColor(color);
    p_insect->setPosition(position);
    p_insect->setVelocity(qw::Vector(0.0f, 0.0f));
    p_insect->setCollisionResponse(qw::IGNORE);
    p_insect->setAltitude(4);
    // Keeps a mouse press on the display row from pinning a target insect.
    p_insect->setPinnable(false);
    p_insect->useColorSprite();
    m_sequence.insert(p_insect);
    log.writeLog(qw::DEBUG,
                 "Sequence::generateSequence(): Insect with object id %d, type %s, and color %s "
                 "placed at sequence index %d.",
                 p_insect->getId(), p_insect->getType().c_str(),
                 p_insect->getColorAsString().c_str(), i);
  }

  advanceCurrentIndexCheck();
}

void Sequence::generateSequence() {
  generateSequence(randomLength());
}

// The caller must pass an index below the sequence's length, as it is used without a check.
bool Sequence::insectMatchesSequence(Insect* p_insect, int index) {
  const auto* p_required = static_cast<const Insect*>(m_sequence[index]);
  // The type decides first: a right colour on the wrong kind is a type mismatch.
  const bool same_type = p_insect->getType() == p_required->getType();
  const bool matches = same_type && p_insect->getColor() == p_required->getColor();
  const char* verdict = matches     ? "matched"
                        : same_type ? "did not match color of"
                                    : "did not match type of";
  qw::LogManager::getInstance().writeLog(
      qw::DEBUG,
      "Sequence::insectMatchesSequence(): Insect with object id %d, type %s, color %s %s Insect "
      "with object id %d, type %s, color %s at sequence index %d.",
      p_insect->getId(), p_insect->getType().c_str(), p_insect->getColorAsString().c_str(), verdict,
      p_required->getId(), p_required->getType().c_str(), p_required->getColorAsString().c_str(),
      index);
  return matches;
}

void Sequence::advanceCurrentIndexCheck() {
  const qw::ObjectList boards = qw::WorldManager::getInstance().getAllObjectsOfType("PinBoard");
  if (boards.isEmpty())
    return;
  const auto* p_board = static_cast<const PinBoard*>(boards[0]);
  const qw::ObjectList pinned = p_board->getPinnedBugs();
  const int count = pinned.getCount();

  // Starting from the oldest pin finds the longest run that reaches the newest one. With pins A,
  // B, C and a sequence B, C, D, start 0 fails on A, start 1 matches two entries and runs off the
  // board, so the index becomes 2.
  for (int start = 0; start < count; start++) {
    int k = 0;
    for (int j = start; k < m_sequence.getCount(); j++) {
      if (j >= count) {
        // The newest pins match the sequence up to k.
        m_current_index = k;
        return;
      }
      if (!insectMatchesSequence(static_cast<Insect*>(pinned[j]), k))
        break;
      k++;
      if (k >= m_sequence.getCount()) {
        // The board already held the whole sequence. The nested call has
        // scanned the board as its clear left it, so this copy is stale.
        generateSequence(randomLength());
        return;
      }
    }
  }
}

int Sequence::eventHandler(const qw::Event* p_e) {
  if (p_e->getType() != PIN_EVENT)
    return 0;
  // Nothing to match before the first sequence is made.
  if (m_sequence.isEmpty())
    return 0;
  Insect* p_insect = static_cast<const EventPin*>(p_e)->getPinnedInsect();
  qw::LogManager& log = qw::LogManager::getInstance();
  log.writeLog(qw::DEBUG,
               "Sequence::eventHandler(): Insect with object id %d, type %s, color %s was pinned. "
               "Checking if it matches the next required Insect at index %d.",
               p_insect->getId(), p_insect->getType().c_str(), p_insect->getColorAsString().c_str(),
               m_current_index);
  if (insectMatchesSequence(p_insect, m_current_index)) {
    m_current_index++;
    // The generator sets the index itself, so it never stays at the end of the list.
    if (m_current_index >= m_sequence.getCount())
      generateSequence(randomLength());
  } else {
    log.writeLog(qw::DEBUG,
                 "Sequence::eventHandler(): Sequence failed! Setting next required Sequence index "
                 "to 0.");
    m_current_index = 0;
    // The failed insect may still open the sequence, so it is tried again as the first entry; an
    // index of 2 becomes 1 on a match and 0 otherwise.
    if (insectMatchesSequence(p_insect, 0))
      m_current_index = 1;
  }
  return 1;
}

int Sequence::draw() {
  if (Object::draw() == -1)
    return -1;
  for (int i = 0; i < m_sequence.getCount(); i++)
    m_sequence[i]->draw();
  return 0;
}
