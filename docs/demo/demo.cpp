// A worked example of a game on the Quillwing engine: a sprite loaded from a
// file walks across the window and wraps around; Q or Escape quits.
// Build: cmake --build build --target demo. Run it from the repository root
// (./build/demo) or from the build folder (cd build && ./demo): both hold
// docs/demo/walker.txt, and the engine finds its own font.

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
  qw::LogManager& log = qw::LogManager::getInstance();
  qw::DisplayManager::getInstance().setWindowTitle("Quillwing demo");
  if (game_manager.startUp() != 0) {  // the reason is on standard error already
    log.writeLog(qw::ERROR, "Error starting GameManager!");
    log.writeStderr("Error starting GameManager!");
    game_manager.shutDown();
    return 1;
  }
  log.setLogLevel(qw::ALL);
  log.setFlush(true);

  if (qw::ResourceManager::getInstance().loadSprite("docs/demo/walker.txt", "walker") != 0) {
    log.writeStderr(
        "cannot load docs/demo/walker.txt: run the demo from the repository root or "
        "the build folder; %s has the details",
        qw::LOGFILE_NAME.c_str());
    game_manager.shutDown();
    return 1;
  }
  new Walker;
  new Controller;
  log.writeStderr("Quillwing demo: Q or Escape quits; the log is %s", qw::LOGFILE_NAME.c_str());

  game_manager.run();
  game_manager.shutDown();
  return 0;
}
