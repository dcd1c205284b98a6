// A worked example of a game on the Quillwing engine: a sprite loaded from a
// file walks across the window and wraps around; Q or Escape quits.
// Build: cmake --build build --target demo. Run from the repository root
// (it needs qw-font.ttf there): ./build/demo

#include <qw/DisplayManager.h>
#include <qw/EventKeyboard.h>
#include <qw/EventOut.h>
#include <qw/GameManager.h>
#include <qw/LogManager.h>
#include <qw/Object.h>
#include <qw/ResourceManager.h>
#include <qw/Vector.h>
#include <qw/WorldManager.h>

namespace {

// Walks to the right; when it leaves the world it comes back in on the left.
class Walker : public qw::Object {
 public:
  Walker() {
    setType("Walker");
    setSprite("walker");
    setCollisionResponse(qw::IGNORE);
    setPosition(qw::Vector(0, 24));
    setVelocity(qw::Vector(0.5f, 0));  // cells per step: 15 cells a second
  }

  int eventHandler(const qw::Event* p_e) override {
    if (p_e->getType() == qw::OUT_EVENT) {
      setPosition(qw::Vector(0, getPosition().getY()));
      return 1;
    }
    return 0;
  }
};

// Quits the loop on Q or Escape; writes the instructions on screen.
class Controller : public qw::Object {
 public:
  Controller() {
    setType("Controller");
    setCollisionResponse(qw::IGNORE);
  }

  int eventHandler(const qw::Event* p_e) override {
    if (p_e->getType() != qw::KEYBOARD_EVENT)
      return 0;
    const auto* p_key = dynamic_cast<const qw::EventKeyboard*>(p_e);
    if (p_key->getKeyboardAction() == qw::KEY_PRESSED &&
        (p_key->getKey() == qw::Keyboard::Q || p_key->getKey() == qw::Keyboard::ESCAPE)) {
      qw::GameManager::getInstance().setGameOver();
    }
    return 1;
  }

  int draw() override {
    return qw::DisplayManager::getInstance().drawString(
        qw::Vector(64, 2), "Quillwing demo - press Q to quit", qw::JUSTIFY_CENTER, qw::YELLOW);
  }
};

}  // namespace

int main() {
  qw::GameManager& game_manager = qw::GameManager::getInstance();
  if (game_manager.startUp() != 0) {
    qw::LogManager::getInstance().writeLog("Error starting GameManager!");
    game_manager.shutDown();
    return 1;
  }
  qw::LogManager::getInstance().setLogLevel(qw::ALL);
  qw::LogManager::getInstance().setFlush(true);

  qw::ResourceManager::getInstance().loadSprite("docs/demo/walker.txt", "walker");
  new Walker;
  new Controller;

  game_manager.run();
  game_manager.shutDown();
  return 0;
}
