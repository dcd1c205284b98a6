// Tests of the high-score table (its file, its ranks, what it does with a
// damaged file and an unwritable folder) and of the entry of initials that a
// game's end opens when its score enters the table.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <qw/EventStep.h>
#include <qw/EventText.h>
#include <qw/GameManager.h>
#include <qw/SaveData.h>

#include "GameOver.h"
#include "GameStart.h"
#include "GameTestSupport.h"
#include "HighScoreTable.h"
#include "InitialsEntry.h"
#include "PinBoard.h"
#include "Score.h"

namespace {

namespace fs = std::filesystem;

const std::string THREE =
    "tarrowen high scores 1\n"
    "120 ANN 2027-01-01\n"
    "60 BOB 2026-12-31\n"
    "60 ??? 2026-12-30\n";

class HighScoreTableTest : public gametest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    m_path = dir.path() + "/save/tarrowen/high-scores.txt";
  }
  void TearDown() override {
    HighScoreTable::shared() = HighScoreTable();
    GameTest::TearDown();
  }
  std::string m_path;
};

TEST_F(HighScoreTableTest, RanksKeepTheTenBest) {
  HighScoreTable table;
  ASSERT_TRUE(table.parse(THREE));
  EXPECT_EQ(table.text(), THREE);
  const struct {
    int score, rank;
  } cases[] = {{121, 0}, {120, 1}, {61, 1}, {60, 3}, {1, 3}, {0, -1}, {-5, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(table.rankFor(c.score), c.rank) << c.score;
  for (int i = 0; i < 10; i++)
    table.insert({10 + i, "ZED", "2027-01-04"});
  ASSERT_EQ(table.getEntries().size(), 10u);
  EXPECT_EQ(table.getEntries().front().score, 120);
  EXPECT_EQ(table.getEntries().back().score, 13);  // 10, 11 and 12 fell off
  EXPECT_EQ(table.rankFor(13), -1);
  EXPECT_EQ(table.rankFor(14), 9);
}

TEST_F(HighScoreTableTest, DamagedTextIsNotATable) {
  const char* const damaged[] = {
      "",
      "tarrowen high scores 2\n",
      "tarrowen high scores 1\n120 ann 2027-01-01\n",
      "tarrowen high scores 1\n120 ANNA 2027-01-01\n",
      "tarrowen high scores 1\n120 ANN 2027-1-01\n",
      "tarrowen high scores 1\n99999999999999 ANN 2027-01-01\n",
      "tarrowen high scores 1\n-3 ANN 2027-01-01\n",
      "tarrowen high scores 1\n10 ANN 2027-01-01\n20 BOB 2027-01-01\n",  // out of order
      "tarrowen high scores 1\n10 ANN 2027-01-01 x\n",
  };
  for (const char* text : damaged) {
    HighScoreTable table;
    EXPECT_FALSE(table.parse(text)) << text;
  }
}

TEST_F(HighScoreTableTest, ADamagedFileIsSetAsideAndTheTableStartsEmpty) {
  ASSERT_EQ(qw::SaveData::makeFolder(dir.path() + "/save/tarrowen"), 0);
  dir.writeFile("save/tarrowen/high-scores.txt", "tarrowen high scores 1\n12 ANN yesterday\n");
  HighScoreTable& table = HighScoreTable::shared();
  table.enable(m_path);
  EXPECT_TRUE(table.getEntries().empty());
  EXPECT_EQ(qwtest::readFile(m_path + ".damaged"), "tarrowen high scores 1\n12 ANN yesterday\n");
  EXPECT_EQ(qwtest::readFile(m_path), "tarrowen high scores 1\n");  // a new, empty one
  EXPECT_TRUE(qwtest::logHas("HighScoreTable::load(): '" + m_path +
                             "' is not a high-score table; kept as '" + m_path +
                             ".damaged'. Starting with an empty table."));
  // The game goes on: the next save makes a new table.
  EXPECT_EQ(table.save({40, "CAT", "2027-01-04"}), 0);
  EXPECT_EQ(qwtest::readFile(m_path), "tarrowen high scores 1\n40 CAT 2027-01-04\n");
}

// Another game saved while this one ran: its score is read again and kept.
TEST_F(HighScoreTableTest, ASaveKeepsWhatAnotherGameSavedMeanwhile) {
  HighScoreTable& table = HighScoreTable::shared();
  table.enable(m_path);  // the first run: an empty table is made
  EXPECT_TRUE(table.getEntries().empty());
  EXPECT_EQ(qwtest::readFile(m_path), "tarrowen high scores 1\n");
  HighScoreTable other;
  other.enable(m_path);
  ASSERT_EQ(other.save({70, "OTH", "2027-01-04"}), 0);
  ASSERT_EQ(table.save({90, "ME", "2027-01-04"}), 0);
  EXPECT_EQ(qwtest::readFile(m_path),
            "tarrowen high scores 1\n90 ME 2027-01-04\n70 OTH 2027-01-04\n");
}

TEST_F(HighScoreTableTest, AnUnwritableFolderSaysSoOnceAndTheGameGoesOn) {
  dir.writeFile("save", "a file where the folder would be");
  HighScoreTable& table = HighScoreTable::shared();
  testing::internal::CaptureStderr();
  table.enable(m_path);
  EXPECT_EQ(table.save({40, "CAT", "2027-01-04"}), -1);
  EXPECT_EQ(table.save({30, "DOG", "2027-01-04"}), -1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "cannot save the high scores: the folder '" + dir.path() +
                     "/save/tarrowen' cannot be made\n");
  // Kept for this run: the start screen still shows them.
  ASSERT_EQ(table.getEntries().size(), 2u);
}

// A score that enters the table opens the entry; typed letters become the
// initials and Enter saves them; P and Q mean letters meanwhile; the entry
// outlives the game-over screen.
TEST_F(HighScoreTableTest, TheEntryTakesInitialsAndOutlivesTheGameOverScreen) {
  HighScoreTable::shared().enable(m_path);
  GameStart* p_start = new GameStart;
  new PinBoard;
  Score* p_score = new Score;
  p_score->updateScore(35);
  GameOver* p_over = new GameOver;
  EXPECT_EQ(GameOver::getLastScore(), 35);
  ASSERT_EQ(gametest::countOfType("InitialsEntry"), 1);
  // The game-over screen ends on its own time (and is deleted): the entry stays.
  const int time_to_live = p_over->getTimeToLive();
  for (int step = 0; step <= time_to_live + 1; step++) {
    const qw::EventStep e(step);
    world.onEvent(&e);
    world.update();
  }
  EXPECT_EQ(gametest::countOfType("GameOver"), 0);
  EXPECT_TRUE(p_start->getMenuActive());
  ASSERT_EQ(gametest::countOfType("InitialsEntry"), 1);
  const InitialsEntry* p_entry =
      static_cast<InitialsEntry*>(world.getAllObjectsOfType("InitialsEntry")[0]);

  for (char c : std::string("p1q")) {
    const qw::EventKeyboard key = gametest::keyEvent(c == 'p'   ? qw::Keyboard::P
                                                     : c == 'q' ? qw::Keyboard::Q
                                                                : qw::Keyboard::NUM1);
    world.onEvent(&key);
    const qw::EventText text(static_cast<std::uint32_t>(c));
    world.onEvent(&text);
  }
  EXPECT_EQ(p_entry->getInitials(), "PQ");
  EXPECT_EQ(gametest::countOfType("Cursor"), 0);               // P started no game
  EXPECT_FALSE(qw::GameManager::getInstance().getGameOver());  // Q did not quit
  const qw::EventKeyboard backspace = gametest::keyEvent(qw::Keyboard::BACKSPACE);
  world.onEvent(&backspace);
  for (char c : std::string("zyx")) {
    const qw::EventText text(static_cast<std::uint32_t>(c));
    world.onEvent(&text);
  }
  EXPECT_EQ(p_entry->getInitials(), "PZY");
  const qw::EventKeyboard enter = gametest::keyEvent(qw::Keyboard::ENTER);
  world.onEvent(&enter);
  world.update();
  EXPECT_EQ(gametest::countOfType("InitialsEntry"), 0);
  const std::string saved = qwtest::readFile(m_path);
  EXPECT_EQ(saved.substr(0, 30), "tarrowen high scores 1\n35 PZY ");
  // P starts a game again.
  const qw::EventKeyboard p = gametest::keyEvent(qw::Keyboard::P);
  world.onEvent(&p);
  EXPECT_EQ(gametest::countOfType("Cursor"), 1);
}

// Without the table (a recorded or replayed game), a game's end opens nothing.
TEST_F(HighScoreTableTest, ADisabledTableOpensNoEntry) {
  new GameStart;
  new PinBoard;
  (new Score)->updateScore(35);
  new GameOver;
  EXPECT_EQ(gametest::countOfType("InitialsEntry"), 0);
}

}  // namespace
