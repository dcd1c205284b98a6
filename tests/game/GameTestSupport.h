#pragma once

// The fixture and small helpers shared by the game's tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <qw/DisplayManager.h>
#include <qw/EventKeyboard.h>
#include <qw/EventMouse.h>
#include <qw/LogManager.h>
#include <qw/ResourceManager.h>
#include <qw/WorldManager.h>

#include "EventPin.h"
#include "Insect.h"
#include "TestSupport.h"

namespace gametest {

// A fresh working directory with the log at ALL and flushing on (so a test
// reads every line back at once), and the resource and world managers started.
// Tear-down stops every manager a test may have started, the display included.
class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qw::LogManager& log = qw::LogManager::getInstance();
    ASSERT_EQ(log.startUp(), 0);
    log.setLogLevel(qw::ALL);
    log.setFlush(true);
    qw::ResourceManager::getInstance().startUp();
    world.startUp();
  }

  void TearDown() override {
    world.shutDown();
    qw::ResourceManager::getInstance().shutDown();
    qw::DisplayManager::getInstance().shutDown();
    qw::LogManager::getInstance().shutDown();
  }

  qwtest::ScopedWorkDir dir;
  qw::WorldManager& world = qw::WorldManager::getInstance();
};

inline int countOfType(const std::string& type) {
  return qw::WorldManager::getInstance().getAllObjectsOfType(type).getCount();
}

// The position of the first log line (without prefix) equal to `message`,
// or -1 when there is none; for checking what happened in which order.
inline int logIndex(const std::string& message) {
  const std::vector<std::string> messages = qwtest::logMessages();
  for (size_t i = 0; i < messages.size(); i++) {
    if (messages[i] == message)
      return static_cast<int>(i);
  }
  return -1;
}

// A mouse event at (x, y) in cells; a left press unless told otherwise.
inline qw::EventMouse mouseEvent(float x, float y, qw::EventMouseAction action = qw::BUTTON_PRESSED,
                                 qw::Mouse::Button button = qw::Mouse::LEFT) {
  qw::EventMouse e;
  e.setMouseAction(action);
  e.setMouseButton(button);
  e.setMousePosition(qw::Vector(x, y));
  return e;
}

// A keyboard event for `key`; a press unless told otherwise.
inline qw::EventKeyboard keyEvent(qw::Keyboard::Key key,
                                  qw::EventKeyboardAction action = qw::KEY_PRESSED) {
  qw::EventKeyboard e;
  e.setKey(key);
  e.setKeyboardAction(action);
  return e;
}

// What an insect's own handler does once a press hits it.
inline void pin(Insect* p_insect) {
  p_insect->setPinned(true);
  const EventPin e(p_insect);
  qw::WorldManager::getInstance().onEvent(&e);
}

}  // namespace gametest
