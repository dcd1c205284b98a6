// Tests of the engine events: type strings, defaults and field round trips.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <qw/Event.h>
#include <qw/EventCollision.h>
#include <qw/EventKeyboard.h>
#include <qw/EventMouse.h>
#include <qw/EventOut.h>
#include <qw/EventStep.h>

namespace {

// Exercises event objects on their own, with no manager started: each test builds events, checks
// their defaults, then writes fields and reads them back. Collision events refer to objects, so
// fakeObject() supplies addresses of static ints cast to Object pointers. These are distinct and
// stay valid for the whole run, but may only be compared, never dereferenced, and the index must
// be 0 or 1.
qw::Object* fakeObject(int i) {
  static int slots[2];
  return reinterpret_cast<qw::Object*>(&slots[i]);
}

TEST(EventTest, EachKindReportsItsTypeThroughTheBase) {
  struct Case {
    std::unique_ptr<qw::Event> event;
    std::string type;
  };
  // The array is filled in place because unique_ptr cannot be copied out of an initializer list,
  // as a vector would need. Keep the size equal to the number of rows: a missing row would leave a
  // null event for the loop to dereference.
  Case cases[6] = {
      {std::make_unique<qw::Event>(), "qw::undefined"},
      {std::make_unique<qw::EventStep>(), "qw::step"},
      {std::make_unique<qw::EventCollision>(), "qw::collision"},
      {std::make_unique<qw::EventOut>(), "qw::out"},
      {std::make_unique<qw::EventKeyboard>(), "qw::keyboard"},
      {std::make_unique<qw::EventMouse>(), "qw::mouse"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.event->getType(), c.type);

  // The constructors that take arguments must set the type too, not just the default ones above.
  EXPECT_EQ(qw::EventStep(3).getType(), qw::STEP_EVENT);
  EXPECT_EQ(qw::EventCollision(nullptr, nullptr, qw::Vector()).getType(), qw::COLLISION_EVENT);
}

TEST(EventTest, SetTypeReplacesType) {
  qw::Event e;
  e.setType("pin");
  EXPECT_EQ(e.getType(), "pin");
  qw::EventOut out;
  // An empty type is stored as given; it does not bring back "qw::out".
  out.setType("");
  EXPECT_EQ(out.getType(), "");
}

TEST(EventTest, StepCarriesItsCount) {
  EXPECT_EQ(qw::EventStep().getStepCount(), 0);
  EXPECT_EQ(qw::EventStep(7).getStepCount(), 7);
  qw::EventStep step(7);
  // Negative counts are kept, not clamped to 0.
  step.setStepCount(-2);
  EXPECT_EQ(step.getStepCount(), -2);
}

TEST(EventTest, CollisionDefaultsAndFields) {
  const qw::EventCollision none;
  EXPECT_EQ(none.getObject1(), nullptr);
  EXPECT_EQ(none.getObject2(), nullptr);
  EXPECT_EQ(none.getPosition().getX(), 0.0f);
  EXPECT_EQ(none.getPosition().getY(), 0.0f);

  qw::Object* a = fakeObject(0);
  qw::Object* b = fakeObject(1);
  qw::EventCollision c(a, b, qw::Vector(3, 4));
  EXPECT_EQ(c.getObject1(), a);
  EXPECT_EQ(c.getObject2(), b);
  EXPECT_EQ(c.getPosition().getX(), 3.0f);
  EXPECT_EQ(c.getPosition().getY(), 4.0f);

  // Moving b into the first slot and null into the second makes a setter that writes the wrong
  // field show up.
  c.setObject1(b);
  c.setObject2(nullptr);
  // Both values are exact in binary, so comparing floats for equality holds.
  c.setPosition(qw::Vector(-1.5f, 0.25f));
  EXPECT_EQ(c.getObject1(), b);
  EXPECT_EQ(c.getObject2(), nullptr);
  EXPECT_EQ(c.getPosition().getX(), -1.5f);
  EXPECT_EQ(c.getPosition().getY(), 0.25f);
}

TEST(EventTest, KeyboardDefaultsAndFields) {
  qw::EventKeyboard k;
  EXPECT_EQ(k.getKey(), qw::Keyboard::UNDEFINED_KEY);
  // The undefined key must stay outside the real codes, which start at 0 with ESCAPE.
  EXPECT_EQ(k.getKey(), -1);
  EXPECT_EQ(k.getKeyboardAction(), qw::UNDEFINED_KEYBOARD_ACTION);
  EXPECT_EQ(k.getKeyboardAction(), -1);

  struct Case {
    qw::Keyboard::Key key;
    qw::EventKeyboardAction action;
  };
  const Case cases[] = {{qw::Keyboard::P, qw::KEY_PRESSED},
                        {qw::Keyboard::Q, qw::KEY_RELEASED},
                        {qw::Keyboard::ESCAPE, qw::KEY_PRESSED},
                        {qw::Keyboard::PAUSE, qw::KEY_RELEASED}};
  // One event is reused, so each pass must overwrite the previous pair.
  for (const Case& c : cases) {
    k.setKey(c.key);
    k.setKeyboardAction(c.action);
    EXPECT_EQ(k.getKey(), c.key);
    EXPECT_EQ(k.getKeyboardAction(), c.action);
  }
}

TEST(EventTest, KeyAndActionCodesAreFixed) {
  // Games and the input manager rely on these numbers.
  EXPECT_EQ(qw::Keyboard::ESCAPE, 0);
  EXPECT_EQ(qw::Keyboard::F12, 12);
  EXPECT_EQ(qw::Keyboard::NUM0, 23);
  // Letters follow on from A: P is 27 + 15 = 42 and Z is 27 + 25 = 52, so a key inserted among
  // them fails here.
  EXPECT_EQ(qw::Keyboard::A, 27);
  EXPECT_EQ(qw::Keyboard::P, 42);
  EXPECT_EQ(qw::Keyboard::Q, 43);
  EXPECT_EQ(qw::Keyboard::Z, 52);
  EXPECT_EQ(qw::Keyboard::ENTER, 53);
  EXPECT_EQ(qw::Keyboard::PAUSE, 66);
  EXPECT_EQ(qw::MOVED, 2);
  EXPECT_EQ(qw::Mouse::MIDDLE, 2);
}

TEST(EventTest, MouseDefaultsAndFields) {
  qw::EventMouse m;
  EXPECT_EQ(m.getMouseButton(), qw::Mouse::UNDEFINED_MOUSE_BUTTON);
  EXPECT_EQ(m.getMouseButton(), -1);
  EXPECT_EQ(m.getMouseAction(), qw::UNDEFINED_MOUSE_ACTION);
  EXPECT_EQ(m.getMouseAction(), -1);
  EXPECT_EQ(m.getMousePosition().getX(), 0.0f);
  EXPECT_EQ(m.getMousePosition().getY(), 0.0f);

  m.setMouseButton(qw::Mouse::RIGHT);
  m.setMouseAction(qw::BUTTON_RELEASED);
  // The fraction in 12.5 must survive; positions are not rounded to whole cells.
  m.setMousePosition(qw::Vector(12.5f, 47.0f));
  EXPECT_EQ(m.getMouseButton(), qw::Mouse::RIGHT);
  EXPECT_EQ(m.getMouseAction(), qw::BUTTON_RELEASED);
  EXPECT_EQ(m.getMousePosition().getX(), 12.5f);
  EXPECT_EQ(m.getMousePosition().getY(), 47.0f);
}

}  // namespace
