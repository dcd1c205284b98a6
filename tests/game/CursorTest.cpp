// Tests of Cursor: it follows the mouse, swaps its picture with the left
// button and looks up the click sound on every left press.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include <qw/EventKeyboard.h>
#include <qw/EventMouse.h>
#include <qw/EventStep.h>
#include <qw/LogManager.h>
#include <qw/ObjectList.h>
#include <qw/ResourceManager.h>
#include <qw/WorldManager.h>

#include "Cursor.h"
#include "EventClear.h"
#include "EventPin.h"
#include "EventSlow.h"
#include "EventUnslow.h"
#include "GameTestSupport.h"

namespace {

// Constructs a Cursor and feeds it events, either straight into its eventHandler, whose result is
// checked, or through the world manager's onEvent. Sprites are loaded before the Cursor is made,
// because the constructor looks its first picture up by label and a later load would not reach it.
// No test here loads a click sound, so a left press leaves this line in the log, and counting the
// line counts the look-ups.
const char* const NO_CLICK_SOUND =
    "qw::ResourceManager::getSound() - Could not find loaded Sound with label 'ClickPin'.";

class CursorTest : public gametest::GameTest {
 protected:
  // The text holds the frame count 1, width 3, height 2, slowdown 1 and a colour, then one line
  // per row; 'n' gives two rows of "nnn". A failed ASSERT leaves just this helper, so the calling
  // test would still run on.
  void loadSprite(const std::string& file, const std::string& label, char ch) {
    const std::string row(3, ch);
    dir.writeFile(file, "1\n3\n2\n1\nwhite\n" + row + "\n" + row + "\n");
    ASSERT_EQ(qw::ResourceManager::getInstance().loadSprite(file, label), 0);
  }

  // The two labels must match the ones Cursor asks for. Different letters make the pictures
  // distinct, though the tests tell them apart by label.
  void loadCursorSprites() {
    loadSprite("tarrowen/sprites/neutral_cursor.txt", "NeutralCursor", 'n');
    loadSprite("tarrowen/sprites/clicked_cursor.txt", "ClickedCursor", 'c');
  }
};

using gametest::mouseEvent;

TEST_F(CursorTest, StartsNeutralAtDisplayCentreOnTop) {
  loadCursorSprites();
  Cursor* p_cursor = new Cursor;
  EXPECT_EQ(p_cursor->getType(), "Cursor");
  EXPECT_EQ(p_cursor->getAnimation().getSpriteLabel(), "NeutralCursor");
  EXPECT_EQ(p_cursor->getAltitude(), qw::MAX_ALTITUDE);
  EXPECT_EQ(p_cursor->getCollisionResponse(), qw::IGNORE);
  // The display is 128 wide and 48 high in world units, so its centre is 64, 24.
  EXPECT_FLOAT_EQ(p_cursor->getPosition().getX(), 64.0f);
  EXPECT_FLOAT_EQ(p_cursor->getPosition().getY(), 24.0f);
  // The 3 x 2 sprite sets the box.
  EXPECT_FLOAT_EQ(p_cursor->getBox().getHorizontal(), 3.0f);
  EXPECT_FLOAT_EQ(p_cursor->getBox().getVertical(), 2.0f);
}

TEST_F(CursorTest, MouseEventsDriveThePictureAndPosition) {
  loadCursorSprites();
  Cursor* p_cursor = new Cursor;
  // A row holds the event to send, the result expected from eventHandler and the state expected
  // afterwards. Presses carry coordinates that differ from the cursor's, such as 90, 40 against
  // 10.5, 7.25, to show that a click alone does not move it.
  struct Case {
    qw::EventMouseAction action;
    qw::Mouse::Button button;
    float x, y;
    int result;
    const char* sprite;  // expected picture afterwards
    float pos_x, pos_y;  // expected position afterwards
  };
  // In order: each case starts from the state the previous one left.
  const Case cases[] = {
      {qw::MOVED, qw::Mouse::UNDEFINED_MOUSE_BUTTON, 10.5f, 7.25f, 1, "NeutralCursor", 10.5f,
       7.25f},
      {qw::BUTTON_PRESSED, qw::Mouse::LEFT, 90, 40, 1, "ClickedCursor", 10.5f, 7.25f},
      // Dragging with the button held keeps the clicked picture.
      {qw::MOVED, qw::Mouse::LEFT, 20, 30, 1, "ClickedCursor", 20, 30},
      {qw::BUTTON_PRESSED, qw::Mouse::LEFT, 20, 30, 1, "ClickedCursor", 20, 30},
      {qw::BUTTON_RELEASED, qw::Mouse::RIGHT, 20, 30, 0, "ClickedCursor", 20, 30},
      {qw::BUTTON_RELEASED, qw::Mouse::LEFT, 1, 1, 1, "NeutralCursor", 20, 30},
      {qw::BUTTON_RELEASED, qw::Mouse::LEFT, 1, 1, 1, "NeutralCursor", 20, 30},
      {qw::BUTTON_PRESSED, qw::Mouse::RIGHT, 5, 5, 0, "NeutralCursor", 20, 30},
      {qw::BUTTON_PRESSED, qw::Mouse::MIDDLE, 5, 5, 0, "NeutralCursor", 20, 30},
      {qw::BUTTON_PRESSED, qw::Mouse::UNDEFINED_MOUSE_BUTTON, 5, 5, 0, "NeutralCursor", 20, 30},
      {qw::UNDEFINED_MOUSE_ACTION, qw::Mouse::LEFT, 5, 5, 0, "NeutralCursor", 20, 30},
      // Off the world: the cursor goes exactly where the mouse says.
      {qw::MOVED, qw::Mouse::UNDEFINED_MOUSE_BUTTON, 130, -2, 1, "NeutralCursor", 130, -2},
  };
  int i = 0;
  for (const Case& c : cases) {
    // Names the failing row by its index, as the rows have no label of their own.
    SCOPED_TRACE(i++);
    const qw::EventMouse e = mouseEvent(c.x, c.y, c.action, c.button);
    EXPECT_EQ(p_cursor->eventHandler(&e), c.result);
    EXPECT_EQ(p_cursor->getAnimation().getSpriteLabel(), c.sprite);
    EXPECT_FLOAT_EQ(p_cursor->getPosition().getX(), c.pos_x);
    EXPECT_FLOAT_EQ(p_cursor->getPosition().getY(), c.pos_y);
  }
  // It has no velocity, so the world leaves it where it is.
  qw::WorldManager::getInstance().update();
  // The last row left the cursor at 130, -2, beyond the right and top edges, and the update
  // neither clamps nor removes it.
  EXPECT_FLOAT_EQ(p_cursor->getPosition().getX(), 130.0f);
  EXPECT_FLOAT_EQ(p_cursor->getPosition().getY(), -2.0f);
  EXPECT_EQ(qw::WorldManager::getInstance().getAllObjectsOfType("Cursor").getCount(), 1);
}

TEST_F(CursorTest, EveryLeftPressLooksUpTheClickSound) {
  loadCursorSprites();
  Cursor* p_cursor = new Cursor;
  const qw::EventMouse left_press = mouseEvent(3, 3, qw::BUTTON_PRESSED, qw::Mouse::LEFT);
  const qw::EventMouse left_release = mouseEvent(3, 3, qw::BUTTON_RELEASED, qw::Mouse::LEFT);
  const qw::EventMouse right_press = mouseEvent(3, 3, qw::BUTTON_PRESSED, qw::Mouse::RIGHT);
  const qw::EventMouse move = mouseEvent(3, 3, qw::MOVED, qw::Mouse::UNDEFINED_MOUSE_BUTTON);

  // Sent through the world rather than to the handler, so the cursor must also be reached by
  // ordinary delivery. Of the five events the first and the last are left presses, which gives the
  // count of 2 below; the release, the right press and the move add nothing.
  qw::WorldManager::getInstance().onEvent(&left_press);
  qw::WorldManager::getInstance().onEvent(&left_release);
  qw::WorldManager::getInstance().onEvent(&right_press);
  qw::WorldManager::getInstance().onEvent(&move);
  qw::WorldManager::getInstance().onEvent(&left_press);
  // Without the sound the press is silent, but the picture still changes.
  EXPECT_EQ(qwtest::logCount(NO_CLICK_SOUND), 2);
  EXPECT_EQ(p_cursor->getAnimation().getSpriteLabel(), "ClickedCursor");
}

TEST_F(CursorTest, MissingClickedSpriteKeepsThePreviousPicture) {
  loadSprite("tarrowen/sprites/neutral_cursor.txt", "NeutralCursor", 'n');
  Cursor* p_cursor = new Cursor;
  const qw::EventMouse press = mouseEvent(3, 3, qw::BUTTON_PRESSED, qw::Mouse::LEFT);
  // The press still counts as handled with 1 although its picture is missing: setSprite logs the
  // label and leaves the old animation in place.
  EXPECT_EQ(p_cursor->eventHandler(&press), 1);
  EXPECT_EQ(p_cursor->getAnimation().getSpriteLabel(), "NeutralCursor");
  EXPECT_TRUE(qwtest::logHas(
      "qw::Object::setSprite() - Sprite with label ClickedCursor not found. Ignoring."));
}

TEST_F(CursorTest, WithoutSpritesTheCursorHasNoPicture) {
  Cursor* p_cursor = new Cursor;
  EXPECT_TRUE(qwtest::logHas(
      "qw::Object::setSprite() - Sprite with label NeutralCursor not found. Ignoring."));
  const qw::EventMouse press = mouseEvent(3, 3, qw::BUTTON_PRESSED, qw::Mouse::LEFT);
  EXPECT_EQ(p_cursor->eventHandler(&press), 1);
  // Neither picture exists here, so the press has nothing to fall back on and the sprite pointer
  // stays null.
  EXPECT_EQ(p_cursor->getAnimation().getSprite(), nullptr);
}

TEST_F(CursorTest, NonMouseEventsAreIgnored) {
  loadCursorSprites();
  Cursor* p_cursor = new Cursor;
  qw::EventStep step;
  const qw::EventKeyboard key = gametest::keyEvent(qw::Keyboard::P);
  EventPin pin;
  // The braces matter: with parentheses around qw::ObjectList() this line would declare a function
  // instead of an object.
  EventClear clear{qw::ObjectList()};
  EventSlow slow;
  EventUnslow unslow;
  for (const qw::Event* p_e :
       std::initializer_list<const qw::Event*>{&step, &key, &pin, &clear, &slow, &unslow}) {
    // The result 0 tells that the event was not handled; the type is printed because the loop sees
    // just base class pointers.
    EXPECT_EQ(p_cursor->eventHandler(p_e), 0) << p_e->getType();
  }
  EXPECT_EQ(p_cursor->getAnimation().getSpriteLabel(), "NeutralCursor");
  EXPECT_FLOAT_EQ(p_cursor->getPosition().getX(), 64.0f);
}

}  // namespace
