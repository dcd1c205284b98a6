// Tests of GameStart: the title screen and the keyboard controller that
// starts a game on P and quits on Q.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include <qw/DisplayManager.h>
#include <qw/EventCollision.h>
#include <qw/EventKeyboard.h>
#include <qw/EventMouse.h>
#include <qw/EventOut.h>
#include <qw/EventStep.h>
#include <qw/GameManager.h>
#include <qw/LogManager.h>
#include <qw/Music.h>
#include <qw/ObjectList.h>
#include <qw/ResourceManager.h>
#include <qw/WorldManager.h>

#include "AudioCapture.h"
#include "Border.h"
#include "EventClear.h"
#include "EventPin.h"
#include "EventSlow.h"
#include "EventUnslow.h"
#include "GameStart.h"
#include "GameTestSupport.h"
#include "Sequence.h"
#include "SfmlTestSupport.h"
#include "TestSupport.h"

namespace {

// Drives a GameStart by key events, by direct calls and through the world, and reads the outcome
// from the menu flag, the list of object types in the world, the log and the drawn cells. The menu
// flag decides whether P starts a game and whether the title is drawn, while Q ends the program in
// either state. Sprites and music are optional: most tests leave them out and rely on the object
// working without them. Where they are used they are loaded before the GameStart is made, since
// its constructor looks them up.
class GameStartTest : public gametest::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The sequence colours its insects with copies of these two files.
    writeSprite("tarrowen/sprites/butterfly.txt", 'b');
    writeSprite("tarrowen/sprites/quillwing.txt", 'q');
  }

  // A 3 x 1 sprite of `ch`.
  std::string writeSprite(const std::string& file, char ch) {
    // The fields are frame count 1, width 3, height 1, slowdown 1 and colour, then one row such as
    // "TTT". The file name is returned so that the call can stand directly inside loadSprite.
    dir.writeFile(file, "1\n3\n1\n1\nwhite\n" + std::string(3, ch) + "\n");
    return file;
  }

  // Must come before the GameStart is constructed, or the object stays without a picture.
  void loadTitle() {
    ASSERT_EQ(qw::ResourceManager::getInstance().loadSprite(
                  writeSprite("tarrowen/sprites/game_start.txt", 'T'), "GameStart"),
              0);
  }
};

using gametest::keyEvent;

// Keeps the order in which the world lists its objects. The tests rely on this being the order of
// creation, so that a new game can be compared as a sequence and not just by counts.
std::vector<std::string> worldTypes() {
  std::vector<std::string> types;
  const qw::ObjectList all = qw::WorldManager::getInstance().getAllObjects();
  for (int i = 0; i < all.getCount(); i++)
    types.push_back(all[i]->getType());
  return types;
}

TEST_F(GameStartTest, ShowsTheTitleAtTheCentreWithTheMenuActive) {
  loadTitle();
  GameStart* p_start = new GameStart;
  EXPECT_EQ(p_start->getType(), "GameStart");
  EXPECT_EQ(p_start->getAnimation().getSpriteLabel(), "GameStart");
  EXPECT_EQ(p_start->getCollisionResponse(), qw::IGNORE);
  EXPECT_EQ(p_start->getAltitude(), 2);
  // Half of the 128 by 48 display.
  EXPECT_FLOAT_EQ(p_start->getPosition().getX(), 64.0f);
  EXPECT_FLOAT_EQ(p_start->getPosition().getY(), 24.0f);
  EXPECT_TRUE(p_start->getMenuActive());
  // No music loaded: the look-up fails and the start screen goes on silently.
  EXPECT_EQ(
      qwtest::logCount(
          "qw::ResourceManager::getMusic() - Could not find loaded Music with label 'StartMusic'."),
      1);
}

TEST_F(GameStartTest, StartMusicLoopsFromConstructionAcrossGames) {
  // Silent output is chosen before the music is loaded, so the track can really advance without a
  // sound device.
  qwtest::useSilentAudio();
  // A track of 0.2 seconds reaches its end quickly, which keeps the wait for the loop short.
  qwtest::writeToneWav("short.wav", 0.2);
  qw::ResourceManager& resources = qw::ResourceManager::getInstance();
  ASSERT_EQ(resources.loadMusic("short.wav", "StartMusic"), 0);
  qw::Music* p_music = resources.getMusic("StartMusic");
  ASSERT_NE(p_music, nullptr);
  // Loading alone does not start the track; this makes sure that the constructor below is what
  // plays it.
  EXPECT_FALSE(p_music->isPlaying());

  GameStart* p_start = new GameStart;
  EXPECT_TRUE(p_music->isPlaying());
  // Past the track's end it went back to its start and plays on: it loops.
  EXPECT_TRUE(qwtest::waitUntil(qwtest::loopedOnce(*p_music->getMusic())));
  EXPECT_TRUE(p_music->isPlaying());

  // Starting a game and turning the menu back on afterwards are the two ends of a round; the music
  // has to run through both without a restart being asked for here.
  p_start->startGame();
  p_start->setMenuActive(true);
  EXPECT_TRUE(p_music->isPlaying());
  // The music belongs to the resource manager and not to p_start, so the test stops it itself.
  p_music->stop();
}

TEST_F(GameStartTest, PStartsExactlyOneGame) {
  GameStart* p_start = new GameStart;
  const qw::EventKeyboard press_p = keyEvent(qw::Keyboard::P);
  // Sent through the world, so objects are created while this very event is being delivered.
  qw::WorldManager::getInstance().onEvent(&press_p);
  EXPECT_FALSE(p_start->getMenuActive());

  // Kept as a snapshot for the second P at the end, where an equal list proves that nothing was
  // added.
  const std::vector<std::string> types = worldTypes();
  const std::vector<std::string> game = {"GameStart", "Cursor",  "PinBoard", "Score",   "Slower",
                                         "Spawner",   "Spawner", "Spawner",  "Sequence"};
  ASSERT_EQ(types.size(), game.size() + 1);  // and the sequence's one display insect
  // The first nine entries have a fixed order. The tenth is the display insect, whose kind may be
  // either of two, so it is checked apart from them.
  EXPECT_EQ(std::vector<std::string>(types.begin(), types.begin() + game.size()), game);
  EXPECT_TRUE(types.back() == "Butterfly" || types.back() == "Quillwing") << types.back();

  const qw::ObjectList spawners = qw::WorldManager::getInstance().getAllObjectsOfType("Spawner");
  // The order of the places matters: spawners[i] is the i-th Spawner created, so swapping two of
  // them in startGame fails here.
  const qw::Vector places[] = {{50, 20}, {30, 32}, {70, 32}};
  for (int i = 0; i < 3; i++) {
    EXPECT_FLOAT_EQ(spawners[i]->getPosition().getX(), places[i].getX()) << i;
    EXPECT_FLOAT_EQ(spawners[i]->getPosition().getY(), places[i].getY()) << i;
  }
  const qw::ObjectList sequences = qw::WorldManager::getInstance().getAllObjectsOfType("Sequence");
  // A new game begins with a sequence of one insect, which agrees with the single display insect
  // counted above.
  EXPECT_EQ(static_cast<Sequence*>(sequences[0])->getSequence().getCount(), 1);
  // No "GameStart" sound is loaded: looked up once, nothing played, before
  // the cursor (the first object made) looked for its picture.
  const std::string no_sound =
      "qw::ResourceManager::getSound() - Could not find loaded Sound with label 'GameStart'.";
  EXPECT_EQ(qwtest::logCount(no_sound), 1);
  // Log positions stand in for time here: a smaller index means that the sound was looked up
  // before the cursor was built.
  EXPECT_LT(gametest::logIndex(no_sound),
            gametest::logIndex(
                "qw::Object::setSprite() - Sprite with label NeutralCursor not found. Ignoring."));

  // A second P, straight after, finds the menu off.
  qw::WorldManager::getInstance().onEvent(&press_p);
  EXPECT_EQ(worldTypes(), types);
}

TEST_F(GameStartTest, PDuringAGameDoesNothing) {
  GameStart* p_start = new GameStart;
  p_start->setMenuActive(false);
  const qw::EventKeyboard press_p = keyEvent(qw::Keyboard::P);
  // The result is 1 although no game starts: a keyboard event counts as handled whether or not it
  // had an effect.
  EXPECT_EQ(p_start->eventHandler(&press_p), 1);
  EXPECT_EQ(worldTypes(), std::vector<std::string>{"GameStart"});
  EXPECT_FALSE(p_start->getMenuActive());
}

TEST_F(GameStartTest, QQuitsInEveryState) {
  GameStart* p_start = new GameStart;
  qw::GameManager& game = qw::GameManager::getInstance();
  const qw::EventKeyboard press_q = keyEvent(qw::Keyboard::Q);
  for (bool menu : {true, false}) {
    SCOPED_TRACE(menu);
    p_start->setMenuActive(menu);
    // Cleared in both rounds, since the flag set by the first Q would otherwise let the second
    // round pass without doing anything.
    game.setGameOver(false);
    EXPECT_EQ(p_start->eventHandler(&press_q), 1);
    EXPECT_TRUE(game.getGameOver());
    // Quitting leaves the menu as it was, on or off.
    EXPECT_EQ(p_start->getMenuActive(), menu);
  }
  EXPECT_EQ(worldTypes(), std::vector<std::string>{"GameStart"});
}

TEST_F(GameStartTest, ReleasesAndOtherKeysAreConsumedButChangeNothing) {
  GameStart* p_start = new GameStart;
  qw::GameManager& game = qw::GameManager::getInstance();
  // The GameManager is shared by the whole process, so a flag left by an earlier test has to be
  // cleared first.
  game.setGameOver(false);
  const qw::EventKeyboard events[] = {
      keyEvent(qw::Keyboard::P, qw::KEY_RELEASED),
      keyEvent(qw::Keyboard::Q, qw::KEY_RELEASED),
      keyEvent(qw::Keyboard::P, qw::UNDEFINED_KEYBOARD_ACTION),
      keyEvent(qw::Keyboard::A),
      keyEvent(qw::Keyboard::O),
      keyEvent(qw::Keyboard::R),
      keyEvent(qw::Keyboard::ESCAPE),
      keyEvent(qw::Keyboard::UNDEFINED_KEY),
  };
  for (const qw::EventKeyboard& e : events) {
    // Prints the key code of the failing event; the two P events and the Q release differ in their
    // action, not just in their key.
    SCOPED_TRACE(e.getKey());
    EXPECT_EQ(p_start->eventHandler(&e), 1);
    EXPECT_TRUE(p_start->getMenuActive());
    EXPECT_FALSE(game.getGameOver());
  }
  EXPECT_EQ(worldTypes(), std::vector<std::string>{"GameStart"});
}

TEST_F(GameStartTest, NonKeyboardEventsAreIgnored) {
  GameStart* p_start = new GameStart;
  qw::EventStep step;
  const qw::EventMouse mouse = gametest::mouseEvent(0, 0);
  EventPin pin;
  // Braces keep this an object; with parentheses around qw::ObjectList() it would be read as a
  // function declaration.
  EventClear clear{qw::ObjectList()};
  EventSlow slow;
  EventUnslow unslow;
  for (const qw::Event* p_e :
       std::initializer_list<const qw::Event*>{&step, &mouse, &pin, &clear, &slow, &unslow}) {
    // In contrast to unused keys, which return 1, events of other kinds return 0 and so are
    // reported as not handled.
    EXPECT_EQ(p_start->eventHandler(p_e), 0) << p_e->getType();
  }
  EXPECT_TRUE(p_start->getMenuActive());
  EXPECT_EQ(worldTypes(), std::vector<std::string>{"GameStart"});
}

TEST_F(GameStartTest, DrawsTheTitleOnlyWhileTheMenuIsActive) {
  ASSERT_EQ(qw::DisplayManager::getInstance().startUp(), 0);
  // Loaded ahead of the constructor, which takes the picture by its label.
  loadTitle();
  qw::DisplayManager& display = qw::DisplayManager::getInstance();
  GameStart* p_start = new GameStart;

  EXPECT_EQ(p_start->draw(), 0);
  // The window covers x from 62 to 66. The title is centred on 64 and fills 63 to 65, so a blank
  // is left on both sides.
  EXPECT_EQ(display.frameAsText(62, 24, 5, 1), " TTT ");
  // Finishes the first frame; without it the title's cells would still be there and the check for
  // an empty frame below would fail.
  display.swapBuffers();

  p_start->setMenuActive(false);
  // The result is 0 here as well, so a caller cannot tell from it whether the title was drawn.
  EXPECT_EQ(p_start->draw(), 0);
  EXPECT_TRUE(display.getFrameCells().empty());
}

TEST_F(GameStartTest, WithoutTitleSpriteTheMenuStillWorks) {
  ASSERT_EQ(qw::DisplayManager::getInstance().startUp(), 0);
  GameStart* p_start = new GameStart;
  EXPECT_TRUE(
      qwtest::logHas("qw::Object::setSprite() - Sprite with label GameStart not found. Ignoring."));
  EXPECT_EQ(p_start->draw(), 0);
  // Nothing is drawn although the menu is on, because there is no sprite to draw.
  EXPECT_TRUE(qw::DisplayManager::getInstance().getFrameCells().empty());

  const qw::EventKeyboard press_p = keyEvent(qw::Keyboard::P);
  EXPECT_EQ(p_start->eventHandler(&press_p), 1);
  EXPECT_FALSE(p_start->getMenuActive());
  // One Cursor is enough to show that the game started; the full list of objects is checked in the
  // test of P above.
  EXPECT_EQ(qw::WorldManager::getInstance().getAllObjectsOfType("Cursor").getCount(), 1);
}

// The border shown from the first frame beside the start screen.
TEST_F(GameStartTest, BorderSitsAtTheCentreAndIgnoresEveryEvent) {
  // The border's picture is loaded first, for the same reason as the title's: the constructor
  // looks it up.
  ASSERT_EQ(qw::ResourceManager::getInstance().loadSprite(
                writeSprite("tarrowen/sprites/border.txt", '#'), "Border"),
            0);
  Border* p_border = new Border;
  EXPECT_EQ(p_border->getType(), "Border");
  EXPECT_EQ(p_border->getAnimation().getSpriteLabel(), "Border");
  EXPECT_EQ(p_border->getAltitude(), 2);
  EXPECT_EQ(p_border->getCollisionResponse(), qw::IGNORE);
  EXPECT_FLOAT_EQ(p_border->getPosition().getX(), 64.0f);
  EXPECT_FLOAT_EQ(p_border->getPosition().getY(), 24.0f);

  qw::EventStep step;
  // The border stands on both sides of the collision, so the event concerns it in either role.
  qw::EventCollision collision(p_border, p_border, qw::Vector(1, 1));
  qw::EventOut out;
  // Q is the key that makes GameStart end the game, so the flag checked at the end shows that the
  // border does not react to it.
  const qw::EventKeyboard press_q = keyEvent(qw::Keyboard::Q);
  // The press lies exactly on the border's position, so it is not ignored merely for being
  // elsewhere.
  const qw::EventMouse mouse = gametest::mouseEvent(64, 24);
  EventPin pin;
  EventClear clear{qw::ObjectList()};
  EventSlow slow;
  EventUnslow unslow;
  for (const qw::Event* p_e : std::initializer_list<const qw::Event*>{
           &step, &collision, &out, &press_q, &mouse, &pin, &clear, &slow, &unslow}) {
    EXPECT_EQ(p_border->eventHandler(p_e), 0) << p_e->getType();
  }
  EXPECT_FLOAT_EQ(p_border->getPosition().getX(), 64.0f);
  EXPECT_FALSE(qw::GameManager::getInstance().getGameOver());
}

}  // namespace
