// Tests of the game's events: their type strings, their payloads, and
// delivery through the world manager, nested deliveries included.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <qw/LogManager.h>
#include <qw/ObjectList.h>
#include <qw/WorldManager.h>

#include "Butterfly.h"
#include "EventClear.h"
#include "EventPin.h"
#include "EventSlow.h"
#include "EventUnslow.h"
#include "GameTestSupport.h"

namespace {

// Checks the four game events first as plain values, then as messages sent through the world
// manager. Recorder objects write what they receive into a journal owned by the test, so the order
// of delivery can be compared as a list of strings. One recorder may answer a pin with a clear of
// its own, which shows how a delivery started inside another one is interleaved with it.
class GameEventsTest : public gametest::GameTest {};

TEST_F(GameEventsTest, EachEventCarriesItsTypeString) {
  EventPin pin;
  EventClear clear{qw::ObjectList()};
  EventSlow slow;
  EventUnslow unslow;
  EXPECT_EQ(pin.getType(), "pin");
  EXPECT_EQ(clear.getType(), "clear");
  EXPECT_EQ(slow.getType(), "slow");
  EXPECT_EQ(unslow.getType(), "unslow");
  EXPECT_EQ(PIN_EVENT, "pin");
  EXPECT_EQ(CLEAR_EVENT, "clear");
  EXPECT_EQ(SLOW_EVENT, "slow");
  EXPECT_EQ(UNSLOW_EVENT, "unslow");
}

TEST_F(GameEventsTest, PinCarriesTheInsect) {
  EventPin empty;
  // An event built without an insect carries null, so a receiver has to check before using it.
  EXPECT_EQ(empty.getPinnedInsect(), nullptr);

  Butterfly* p_a = new Butterfly;
  Butterfly* p_b = new Butterfly;
  EventPin pin(p_a);
  EXPECT_EQ(pin.getType(), PIN_EVENT);
  EXPECT_EQ(pin.getPinnedInsect(), p_a);
  pin.setPinnedInsect(p_b);
  EXPECT_EQ(pin.getPinnedInsect(), p_b);
}

TEST_F(GameEventsTest, ClearKeepsItsOwnCopyOfTheSequence) {
  // Plain objects are enough, since the list holds pointers and the checks below compare just
  // addresses and order.
  qw::Object* p_a = new qw::Object;
  qw::Object* p_b = new qw::Object;
  qw::ObjectList sequence;
  sequence.insert(p_a);
  sequence.insert(p_b);
  EventClear clear(sequence);

  sequence.clear();  // the sender empties its own list after building the event
  qw::ObjectList copy = clear.getSequence();
  ASSERT_EQ(copy.getCount(), 2);
  EXPECT_EQ(copy[0], p_a);
  EXPECT_EQ(copy[1], p_b);

  copy.clear();  // a receiver's copy does not reach back into the event
  EXPECT_EQ(clear.getSequence().getCount(), 2);
}

// Records every event it receives; on "pin" it sends a "clear" of its own,
// as the sequence does.
class Recorder : public qw::Object {
 public:
  // The id is not passed in; it comes from the object itself, and the tests build their expected
  // strings from the same ids.
  Recorder(std::vector<std::string>* p_journal, bool relays)
      : m_p_journal(p_journal), m_relays(relays) {}

  // An entry is the id and type, such as "7:pin", and a clear also gets the length of its
  // sequence, such as "7:clear/1". The entry is stored before the relay sends its own event;
  // otherwise the nested entries would come ahead of the pin that caused them.
  int eventHandler(const qw::Event* p_e) override {
    std::string entry = std::to_string(getId()) + ":" + p_e->getType();
    if (p_e->getType() == CLEAR_EVENT) {
      // The cast relies on the type string alone, so an event of another class must not use
      // CLEAR_EVENT as its type.
      entry += "/" + std::to_string(static_cast<const EventClear*>(p_e)->getSequence().getCount());
    }
    m_p_journal->push_back(entry);
    // The answer to a pin is a clear, which does not pass this test again, so the nesting stops
    // after one level.
    if (m_relays && p_e->getType() == PIN_EVENT) {
      qw::ObjectList sequence;
      sequence.insert(this);
      EventClear clear(sequence);
      qw::WorldManager::getInstance().onEvent(&clear);
    }
    return 1;
  }

 private:
  // Borrowed from the test, not owned: no event may reach the recorder once that vector is gone.
  std::vector<std::string>* m_p_journal;
  bool m_relays;
};

TEST_F(GameEventsTest, NestedDeliveryReachesEveryObjectBeforeTheOuterGoesOn) {
  std::vector<std::string> journal;
  Recorder* p_first = new Recorder(&journal, false);
  Recorder* p_relay = new Recorder(&journal, true);
  Recorder* p_last = new Recorder(&journal, false);
  const std::string a = std::to_string(p_first->getId());
  const std::string b = std::to_string(p_relay->getId());
  const std::string c = std::to_string(p_last->getId());

  EventPin pin;
  // The 3 counts the outer delivery, one for each recorder; the result of the nested onEvent is
  // dropped by the relay.
  EXPECT_EQ(qw::WorldManager::getInstance().onEvent(&pin), 3);
  // The relay's clear runs through all three recorders, the relay included, while the pin is still
  // waiting to reach the last one. That is why the last recorder sees the clear before the pin.
  const std::vector<std::string> expected = {
      a + ":pin", b + ":pin", a + ":clear/1", b + ":clear/1", c + ":clear/1", c + ":pin",
  };
  EXPECT_EQ(journal, expected);
}

TEST_F(GameEventsTest, SlowAndUnslowReachObjectsMarkedForDeletion) {
  std::vector<std::string> journal;
  Recorder* p_marked = new Recorder(&journal, false);
  const std::string id = std::to_string(p_marked->getId());
  // Marking does not remove the object yet; it stays in the world and keeps receiving events until
  // the next update.
  qw::WorldManager::getInstance().markForDelete(p_marked);

  EventSlow slow;
  EventUnslow unslow;
  qw::WorldManager::getInstance().onEvent(&slow);
  qw::WorldManager::getInstance().onEvent(&unslow);
  EXPECT_EQ(journal, (std::vector<std::string>{id + ":slow", id + ":unslow"}));

  qw::WorldManager::getInstance().update();
  // After the update no object is left to handle the event, so the result is 0 and the journal
  // keeps its two entries.
  EXPECT_EQ(qw::WorldManager::getInstance().onEvent(&slow), 0);
  EXPECT_EQ(journal.size(), 2u);
}

}  // namespace
