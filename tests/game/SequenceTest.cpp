// Tests of Sequence and SoldTag: the display insects made from the random
// draws (replayed from the same seed), matching of pins, restarts, the scan of
// the pin board and completions, and the sold tag's lifetime.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <qw/DisplayManager.h>
#include <qw/EventStep.h>
#include <qw/LogManager.h>
#include <qw/ResourceManager.h>
#include <qw/WorldManager.h>

#include "Butterfly.h"
#include "EventClear.h"
#include "EventPin.h"
#include "GameRandom.h"
#include "GameTestSupport.h"
#include "Insect.h"
#include "PinBoard.h"
#include "Quillwing.h"
#include "Score.h"
#include "Sequence.h"
#include "SoldTag.h"

namespace {

using gametest::countOfType;
using gametest::pin;

// These tests predict what a Sequence will ask for by replaying the random draws from a seed, then
// seed again and let the Sequence make the same draws. Insects built to match or miss the
// prediction are pinned, and the tests follow the current index, the log lines, the clear events
// seen by a probe and what stays on the pin board. Creation order matters: the probe must exist
// before the board to count insects before they are removed, and insects pinned before a Sequence
// is generated are found by its scan. Seeding and replaying share one generator, so any draw in
// between shifts the prediction.
struct Required {
  std::string type;
  qw::Color color;
  // Lets the tests compare predicted and displayed insects directly, and lets a seed search reject
  // sequences with equal entries.
  bool operator==(const Required& o) const { return type == o.type && color == o.color; }
};

// Replays the draws of generateSequence(length): colour, then kind.
std::vector<Required> replaySequence(int length) {
  std::vector<Required> s;
  for (int i = 0; i < length; i++) {
    // A statement of its own, so the colour is drawn before the kind. Swapping the two would
    // misread every sequence.
    const qw::Color color = INSECT_COLORS[gameRand() % INSECT_COLOR_COUNT];
    // An even draw means Quillwing here, the reverse of the kind draw when a Spawner makes an
    // insect.
    s.push_back({gameRand() % 2 == 0 ? "Quillwing" : "Butterfly", color});
  }
  return s;
}

// The first seed from 1 on for which `want` holds of the draws it starts.
unsigned seedWhere(const std::function<bool()>& want) {
  for (unsigned seed = 1; seed < 100000; seed++) {
    // The search leaves the generator somewhere after the draws of `want`, so callers seed again
    // with the result before generating.
    seedGameRandom(seed);
    if (want())
      return seed;
  }
  // This failure is not fatal: the test is marked failed but runs on with seed 1.
  ADD_FAILURE() << "no seed found";
  return 1;
}

// A free insect of the given kind and colour, as a spawner makes one.
Insect* make(const Required& r) {
  Insect* p_insect = nullptr;
  // Any type other than "Butterfly" yields a Quillwing.
  if (r.type == "Butterfly") {
    p_insect = new Butterfly;
  } else {
    p_insect = new Quillwing;
  }
  p_insect->setColor(r.color);
  return p_insect;
}

Required describe(const qw::Object* p_o) {
  // p_o must point to an Insect, since the result of the cast is used unchecked.
  const auto* p_insect = dynamic_cast<const Insect*>(p_o);
  return {p_insect->getType(), p_insect->getColor()};
}

// Created before the pin board, it sees every "clear" while the board still
// holds what the clear is about to remove.
class ClearProbe : public qw::Object {
 public:
  ClearProbe() {
    setType("ClearProbe");
    setCollisionResponse(qw::IGNORE);
  }
  int eventHandler(const qw::Event* p_e) override {
    if (p_e->getType() != CLEAR_EVENT)
      return 0;
    // The board is looked up when the event arrives, because the probe is constructed before the
    // board exists.
    const qw::ObjectList boards = qw::WorldManager::getInstance().getAllObjectsOfType("PinBoard");
    const int on_board =
        boards.isEmpty() ? 0 : static_cast<PinBoard*>(boards[0])->getPinnedBugs().getCount();
    // Counts are stored instead of pointers, as the cleared insects are taken off the board and
    // deleted afterwards.
    clears.push_back({static_cast<const EventClear*>(p_e)->getSequence().getCount(), on_board});
    return 0;
  }
  struct Clear {
    // Number of insects carried by the clear event.
    int length;
    // Number of insects pinned at the moment of the clear, or 0 without a board.
    int on_board;
  };
  std::vector<Clear> clears;
};

// Builds the exact log text of one comparison. The verdict goes between the two insects, so
// "matched" and "did not match type of" fit the same format. Both ids are included, which makes
// the line unique to one pinned insect.
std::string matchLine(const char* verdict, const Insect* p_pinned, const qw::Object* p_required,
                      int index) {
  const auto* p_req = dynamic_cast<const Insect*>(p_required);
  char buffer[512];
  std::snprintf(buffer, sizeof buffer,
                "Sequence::insectMatchesSequence(): Insect with object id %d, type %s, color %s "
                "%s Insect with object id %d, type %s, color %s at sequence index %d.",
                p_pinned->getId(), p_pinned->getType().c_str(),
                p_pinned->getColorAsString().c_str(), verdict, p_req->getId(),
                p_req->getType().c_str(), p_req->getColorAsString().c_str(), index);
  return buffer;
}

const char* const CLEARED_LINE = "Sequence::eventHandler(): Sequence cleared! Sending clear event.";
const char* const GENERATING_LINE = "Sequence::eventHandler(): Generating new Sequence.";
const char* const FAILED_LINE =
    "Sequence::eventHandler(): Sequence failed! Setting next required Sequence index to 0.";

// Fixture that supplies the insects' sprite files. The files are only written here; the tests
// never load them themselves.
class SequenceTest : public gametest::GameTest {
 protected:
  void SetUp() override {
    // The base set-up runs before anything is written into the fixture's directory.
    GameTest::SetUp();
    dir.writeFile("tarrowen/sprites/butterfly.txt", "1\n3\n1\n4\nwhite\n}B{\n");
    dir.writeFile("tarrowen/sprites/quillwing.txt", "1\n3\n1\n3\nwhite\n>Q<\n");
  }
};

TEST_F(SequenceTest, FirstSequenceShowsOneStillUnpinnableInsect) {
  Sequence* p_sequence = new Sequence;
  EXPECT_EQ(p_sequence->getType(), "Sequence");
  EXPECT_EQ(p_sequence->getPosition().getX(), 34.0f);
  EXPECT_EQ(p_sequence->getPosition().getY(), 4.0f);
  EXPECT_EQ(p_sequence->getAltitude(), 3);
  EXPECT_EQ(p_sequence->getCollisionResponse(), qw::IGNORE);
  // Construction leaves the sequence empty; insects appear only with generateSequence().
  EXPECT_TRUE(p_sequence->getSequence().isEmpty());

  seedGameRandom(7);
  const std::vector<Required> expected = replaySequence(1);
  // The replay has used up draws, so the seed is set again to make generateSequence() start from
  // the same state.
  seedGameRandom(7);
  p_sequence->generateSequence(1);

  const qw::ObjectList list = p_sequence->getSequence();
  ASSERT_EQ(list.getCount(), 1);
  auto* p_insect = dynamic_cast<Insect*>(list[0]);
  ASSERT_NE(p_insect, nullptr);
  EXPECT_EQ(describe(p_insect), expected[0]);
  EXPECT_EQ(p_insect->getPosition().getX(), 9.0f);
  EXPECT_EQ(p_insect->getPosition().getY(), 4.0f);
  EXPECT_EQ(p_insect->getSpeed(), 0.0f);
  EXPECT_EQ(p_insect->getCollisionResponse(), qw::IGNORE);
  // One above the Sequence's own altitude of 3.
  EXPECT_EQ(p_insect->getAltitude(), 4);
  EXPECT_FALSE(p_insect->isPinnable());
  const std::string prefix = expected[0].type == "Butterfly" ? "butterfly" : "quillwing";
  // The sprite label is built from kind and colour, so a red butterfly would use
  // "butterflycolorred".
  EXPECT_EQ(p_insect->getAnimation().getSpriteLabel(),
            prefix + "color" + p_insect->getColorAsString());
  EXPECT_EQ(p_sequence->getCurrentIndex(), 0);

  char line[256];
  std::snprintf(line, sizeof line,
                "Sequence::generateSequence(): Insect with object id %d, type %s, and color %s "
                "placed at sequence index 0.",
                p_insect->getId(), p_insect->getType().c_str(),
                p_insect->getColorAsString().c_str());
  EXPECT_TRUE(qwtest::logHas(line));
  // Filling an empty Sequence for the first time is no completion: no cleared line and no sold
  // tag.
  EXPECT_EQ(qwtest::logCount(CLEARED_LINE), 0);
  EXPECT_EQ(countOfType("SoldTag"), 0);
}

TEST_F(SequenceTest, LongSequenceStandsInARowAndARandomOneReplacesIt) {
  Sequence* p_sequence = new Sequence;
  seedGameRandom(99);
  const std::vector<Required> six = replaySequence(6);
  // The random length, 1 to 6, is drawn before the insects of that sequence, so it has to be
  // replayed between the two sequences.
  const int random_length = gameRand() % 6 + 1;
  const std::vector<Required> next = replaySequence(random_length);

  seedGameRandom(99);
  p_sequence->generateSequence(6);
  const qw::ObjectList old_list = p_sequence->getSequence();
  ASSERT_EQ(old_list.getCount(), 6);
  for (int i = 0; i < 6; i++) {
    // Insects stand 10 columns apart from x = 9, so the sixth is at 9 + 10 * 5 = 59.
    EXPECT_EQ(old_list[i]->getPosition().getX(), 9.0f + 10.0f * static_cast<float>(i));
    EXPECT_EQ(old_list[i]->getPosition().getY(), 4.0f);
    EXPECT_EQ(describe(old_list[i]), six[i]) << "index " << i;
  }

  // Without a length the Sequence draws one. This call also brings the cleared line, the
  // generating line and a sold tag, although nothing was pinned.
  p_sequence->generateSequence();
  const qw::ObjectList list = p_sequence->getSequence();
  ASSERT_EQ(list.getCount(), random_length);
  for (int i = 0; i < random_length; i++)
    EXPECT_EQ(describe(list[i]), next[i]) << "index " << i;
  EXPECT_EQ(qwtest::logCount(CLEARED_LINE), 1);
  EXPECT_EQ(qwtest::logCount(GENERATING_LINE), 1);
  EXPECT_EQ(countOfType("SoldTag"), 1);

  world.update();  // the old display insects were marked
  // Only the new insects are left after the update; before it, the six old ones were still waiting
  // for deletion.
  EXPECT_EQ(countOfType("Butterfly") + countOfType("Quillwing"), random_length);
}

TEST_F(SequenceTest, MatchingComparesTypeFirstThenColour) {
  Sequence* p_sequence = new Sequence;
  seedGameRandom(3);
  p_sequence->generateSequence(1);
  const qw::Object* p_required = p_sequence->getSequence()[0];
  const Required req = describe(p_required);
  const std::string other_type = req.type == "Butterfly" ? "Quillwing" : "Butterfly";
  // Picks a colour sure to differ: green if red is required, otherwise red.
  const qw::Color other_color = req.color == qw::RED ? qw::GREEN : qw::RED;

  struct Case {
    Required pinned;
    bool matches;
    const char* verdict;
  };
  // The last case differs in both type and colour and is reported as a type mismatch, which shows
  // that type is compared first.
  const Case cases[] = {
      {{req.type, req.color}, true, "matched"},
      {{other_type, req.color}, false, "did not match type of"},
      {{req.type, other_color}, false, "did not match color of"},
      {{other_type, other_color}, false, "did not match type of"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pinned.type + " " + std::to_string(c.pinned.color));
    // Each case uses a new insect with its own id, so its log line can be expected exactly once.
    Insect* p_pinned = make(c.pinned);
    EXPECT_EQ(p_sequence->insectMatchesSequence(p_pinned, 0), c.matches);
    EXPECT_EQ(qwtest::logCount(matchLine(c.verdict, p_pinned, p_required, 0)), 1);
  }
}

TEST_F(SequenceTest, LengthOneIsCompletedByTheRightPinOnly) {
  ClearProbe* p_probe = new ClearProbe;
  PinBoard* p_board = new PinBoard;
  Score* p_score = new Score;
  Sequence* p_sequence = new Sequence;
  seedGameRandom(21);
  p_sequence->generateSequence(1);
  qw::Object* p_display = p_sequence->getSequence()[0];
  const Required req = describe(p_display);

  // Yellow is never required, so this pin can count towards no sequence.
  Insect* p_wrong = make({req.type, qw::YELLOW});
  pin(p_wrong);
  // The index was 0 already, yet the wrong pin is still logged as a failed sequence.
  EXPECT_EQ(p_sequence->getCurrentIndex(), 0);
  EXPECT_EQ(qwtest::logCount(FAILED_LINE), 1);
  EXPECT_TRUE(p_probe->clears.empty());
  char line[256];
  std::snprintf(line, sizeof line,
                "Sequence::eventHandler(): Insect with object id %d, type %s, color yellow was "
                "pinned. Checking if it matches the next required Insect at index 0.",
                p_wrong->getId(), req.type.c_str());
  EXPECT_TRUE(qwtest::logHas(line));

  Insect* p_right = make(req);
  pin(p_right);
  ASSERT_EQ(p_probe->clears.size(), 1u);
  EXPECT_EQ(p_probe->clears[0].length, 1);
  // The probe counts the wrong and the right insect, because it gets the clear before the board
  // removes anything.
  EXPECT_EQ(p_probe->clears[0].on_board, 2);
  EXPECT_EQ(p_score->getScore(), 5);
  EXPECT_EQ(qwtest::logCount(CLEARED_LINE), 1);
  EXPECT_EQ(qwtest::logCount(GENERATING_LINE), 1);
  EXPECT_EQ(countOfType("SoldTag"), 1);
  const qw::ObjectList board = p_board->getPinnedBugs();
  ASSERT_EQ(board.getCount(), 1);
  // The clear takes off only the insect that completed the sequence; the yellow one stays pinned.
  EXPECT_EQ(board[0], p_wrong);
  // The next sequence scans the board as well, but finds only the yellow insect, which matches
  // nothing.
  EXPECT_EQ(p_sequence->getCurrentIndex(), 0);
  EXPECT_FALSE(p_sequence->getSequence().isEmpty());

  world.update();
  const qw::ObjectList all = world.getAllObjects();
  for (int i = 0; i < all.getCount(); i++) {
    // The update has deleted both objects, so the old pointers are only compared, never followed.
    EXPECT_NE(all[i], p_display);
    EXPECT_NE(all[i], p_right);
  }
}

TEST_F(SequenceTest, WrongPinThatMatchesTheFirstRestartsAtOne) {
  new PinBoard;
  Sequence* p_sequence = new Sequence;
  std::vector<Required> s;
  // `s` is captured by reference and keeps the draws of the seed that was found. The third insect
  // must differ from the first, or pinning s[0] in third place would complete the sequence.
  const unsigned seed = seedWhere([&s] {
    s = replaySequence(3);
    return !(s[2] == s[0]);
  });
  seedGameRandom(seed);
  p_sequence->generateSequence(3);

  pin(make(s[0]));
  EXPECT_EQ(p_sequence->getCurrentIndex(), 1);
  pin(make(s[1]));
  EXPECT_EQ(p_sequence->getCurrentIndex(), 2);
  pin(make(s[0]));
  // The wrong pin drops the index to 0 and is then tried as the first insect. It matches, so the
  // index is 1 rather than 0.
  EXPECT_EQ(p_sequence->getCurrentIndex(), 1);
  EXPECT_EQ(qwtest::logCount(FAILED_LINE), 1);
  EXPECT_EQ(qwtest::logCount(CLEARED_LINE), 0);
}

TEST_F(SequenceTest, NewestPinsOnTheBoardCountTowardsANewSequence) {
  ClearProbe* p_probe = new ClearProbe;
  PinBoard* p_board = new PinBoard;
  seedGameRandom(31);
  const std::vector<Required> s = replaySequence(3);
  // Yellow is no sequence colour, so this insect can't become part of a match and must outlast the
  // clear.
  Insect* p_old = make({"Butterfly", qw::YELLOW});
  pin(p_old);
  // These two are pinned before the Sequence exists, so only the board can tell it about them.
  pin(make(s[0]));
  pin(make(s[1]));

  Sequence* p_sequence = new Sequence;
  seedGameRandom(31);
  p_sequence->generateSequence(3);
  // The scan finds that the two newest pins match entries 0 and 1, so entry 2 is due next. The
  // older yellow pin in front of them does no harm.
  EXPECT_EQ(p_sequence->getCurrentIndex(), 2);
  EXPECT_TRUE(p_probe->clears.empty());

  pin(make(s[2]));
  ASSERT_EQ(p_probe->clears.size(), 1u);
  EXPECT_EQ(p_probe->clears[0].length, 3);
  const qw::ObjectList board = p_board->getPinnedBugs();
  ASSERT_EQ(board.getCount(), 1);
  // The clear removes the three newest pins, including the two made before the Sequence existed.
  EXPECT_EQ(board[0], p_old);
}

// The board holds exactly the new sequence, so the scan completes it; the
// nested sequence is longer than what the scan had matched. Its current index
// must come from its own scan of the emptied board (0), not from the stale
// copy (2), or its completion later sends a clear longer than the board.
TEST_F(SequenceTest, BoardHoldingTheWholeSequenceCompletesItAtOnce) {
  ClearProbe* p_probe = new ClearProbe;
  PinBoard* p_board = new PinBoard;
  std::vector<Required> first;
  std::vector<Required> nested;
  // Repeats the draws in the order the code makes them: two insects, the length of the nested
  // sequence, then its insects. Only a nested length above 2 can tell a stale index from a fresh
  // one.
  const unsigned seed = seedWhere([&] {
    first = replaySequence(2);
    nested = replaySequence(gameRand() % 6 + 1);
    return nested.size() > 2;
  });
  pin(make(first[0]));
  pin(make(first[1]));

  Sequence* p_sequence = new Sequence;
  seedGameRandom(seed);
  // The sequence is generated, completed by the scan and replaced within this one call, so the
  // checks below already see the nested sequence.
  p_sequence->generateSequence(2);

  ASSERT_EQ(p_probe->clears.size(), 1u);
  EXPECT_EQ(p_probe->clears[0].length, 2);
  EXPECT_EQ(p_probe->clears[0].on_board, 2);
  EXPECT_EQ(countOfType("SoldTag"), 1);
  EXPECT_TRUE(p_board->getPinnedBugs().isEmpty());
  const qw::ObjectList list = p_sequence->getSequence();
  ASSERT_EQ(list.getCount(), static_cast<int>(nested.size()));
  for (int i = 0; i < list.getCount(); i++)
    EXPECT_EQ(describe(list[i]), nested[i]);
  EXPECT_EQ(p_sequence->getCurrentIndex(), 0);

  // A player pins what the sequence asks for next until it is complete: the
  // clear then takes off exactly the insects pinned for it.
  int pins = 0;
  // The longest sequence needs 6 pins, so the limit of 10 only ends the loop when no clear comes.
  while (p_probe->clears.size() < 2 && pins < 10) {
    // The list is fetched anew for each pin, together with the index that applies at that moment.
    const qw::ObjectList now = p_sequence->getSequence();
    pin(make(describe(now[p_sequence->getCurrentIndex()])));
    pins++;
  }
  ASSERT_EQ(p_probe->clears.size(), 2u);
  EXPECT_EQ(pins, static_cast<int>(nested.size()));
  EXPECT_EQ(p_probe->clears[1].length, static_cast<int>(nested.size()));
  // Equal numbers mean that no pin was left over and none was counted twice.
  EXPECT_EQ(p_probe->clears[1].on_board, p_probe->clears[1].length);
  EXPECT_TRUE(p_board->getPinnedBugs().isEmpty());
  EXPECT_EQ(countOfType("SoldTag"), 2);
  EXPECT_EQ(qwtest::logCount(FAILED_LINE), 0);
}

TEST_F(SequenceTest, WithoutAPinBoardTheScanDoesNothing) {
  Sequence* p_sequence = new Sequence;
  seedGameRandom(8);
  const std::vector<Required> s = replaySequence(2);
  seedGameRandom(8);
  p_sequence->generateSequence(2);
  EXPECT_EQ(p_sequence->getCurrentIndex(), 0);
  pin(make(s[0]));
  // Pins are matched as they arrive, so progress doesn't depend on a board; only the scan needs
  // one.
  EXPECT_EQ(p_sequence->getCurrentIndex(), 1);
  const qw::EventStep step;
  EXPECT_EQ(p_sequence->eventHandler(&step), 0);
}

TEST_F(SequenceTest, DrawShowsTheSpriteAndTheInsects) {
  ASSERT_EQ(qw::DisplayManager::getInstance().startUp(), 0);
  Sequence* p_bare = new Sequence;
  EXPECT_EQ(p_bare->draw(), -1);  // no "Sequence" sprite loaded
  // The bare Sequence is removed so that only the one with a sprite remains.
  world.markForDelete(p_bare);
  world.update();

  qw::ResourceManager::getInstance().loadSprite(
      dir.writeFile("sequence.txt", "1\n4\n1\n1\nwhite\nSEQ!\n"), "Sequence");
  Sequence* p_sequence = new Sequence;
  seedGameRandom(4);
  p_sequence->generateSequence(2);
  EXPECT_EQ(p_sequence->draw(), 0);
  // Text offset 0 is column 8. A 3-wide insect centred on x = 9 covers 8 to 10 (offset 0), the one
  // at x = 19 starts at 18 (offset 10), and the 4-wide sprite at x = 34 starts at 34 - 2 = 32
  // (offset 24).
  const std::string row = qw::DisplayManager::getInstance().frameAsText(8, 4, 30, 1);
  const auto glyphs = [](const qw::Object* p_o) {
    return p_o->getType() == "Butterfly" ? std::string("}B{") : std::string(">Q<");
  };
  const qw::ObjectList list = p_sequence->getSequence();
  EXPECT_EQ(row.substr(0, 3), glyphs(list[0]));
  EXPECT_EQ(row.substr(10, 3), glyphs(list[1]));
  EXPECT_EQ(row.substr(24, 4), "SEQ!");
}

TEST_F(SequenceTest, SoldTagLeavesAfterExactly100Steps) {
  SoldTag* p_tag = new SoldTag;
  EXPECT_EQ(p_tag->getType(), "SoldTag");
  EXPECT_EQ(p_tag->getPosition().getX(), 10.0f);
  EXPECT_EQ(p_tag->getPosition().getY(), 10.0f);
  EXPECT_EQ(p_tag->getCollisionResponse(), qw::IGNORE);
  EXPECT_EQ(p_tag->getTimeToLive(), 100);
  const EventClear clear{qw::ObjectList()};
  // The tag answers steps only; a clear event is not handled and doesn't shorten its life.
  EXPECT_EQ(p_tag->eventHandler(&clear), 0);

  for (int step = 1; step <= 100; step++) {
    const qw::EventStep e(step);
    EXPECT_EQ(p_tag->eventHandler(&e), 1);
    // The tag leaves the world during an update, so one is run after each step before counting.
    world.update();
    EXPECT_EQ(countOfType("SoldTag"), step < 100 ? 1 : 0) << "after step " << step;
    // The tag has been deleted at this point and p_tag must not be read again.
    if (step == 100)
      break;
    EXPECT_EQ(p_tag->getTimeToLive(), 100 - step);
  }
}

}  // namespace
