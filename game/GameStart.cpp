/*
 * Shows the title and turns key presses into starting or quitting. The flag m_menu_active ties the
 * parts together: startGame() clears it, which hides the title and makes P do nothing, and
 * GameOver sets it again through setMenuActive(), so the same object can start game after game.
 */
#include "GameStart.h"

#include <qw/EventKeyboard.h>
#include <qw/GameManager.h>
#include <qw/Music.h>
#include <qw/ResourceManager.h>

#include "Cursor.h"
#include "DisplayCentre.h"
#include "PinBoard.h"
#include "PlaySound.h"
#include "Score.h"
#include "Sequence.h"
#include "Slower.h"
#include "Spawner.h"

GameStart::GameStart() {
  setType("GameStart");
  setSprite("GameStart");
  setCollisionResponse(qw::IGNORE);
  setPosition(displayCentre());
  qw::Music* p_music = qw::ResourceManager::getInstance().getMusic("StartMusic");
  // Without the music resource the title screen still works, only silently.
  if (p_music != nullptr)
    p_music->play(true);
  m_menu_active = true;
}

int GameStart::eventHandler(const qw::Event* p_e) {
  if (p_e->getType() != qw::KEYBOARD_EVENT)
    return 0;
  const qw::EventKeyboard* p_key = static_cast<const qw::EventKeyboard*>(p_e);
  if (p_key->getKeyboardAction() != qw::KEY_PRESSED)
    return 1;

  if (p_key->getKey() == qw::Keyboard::P) {
    if (m_menu_active)
      startGame();
  } else if (p_key->getKey() == qw::Keyboard::Q) {
    qw::GameManager::getInstance().setGameOver(true);
  }
  return 1;
}

int GameStart::draw() {
  if (m_menu_active)
    qw::Object::draw();
  return 0;
}

void GameStart::startGame() {
  playSound("GameStart");

  // No pointers are kept to these objects: GameOver later looks them up in the world by type
  // string to remove them.
  new Cursor;
  new PinBoard;
  new Score;
  new Slower;
  const qw::Vector spawner_positions[] = {{50, 20}, {30, 32}, {70, 32}};
  for (const qw::Vector& pos : spawner_positions) {
    Spawner* p_spawner = new Spawner;
    // Overrides the display centre, where a new spawner stands by default.
    p_spawner->setPosition(pos);
  }
  Sequence* p_sequence = new Sequence;
  p_sequence->generateSequence(1);

  m_menu_active = false;
}

void GameStart::setMenuActive(bool menu_active) {
  m_menu_active = menu_active;
}

bool GameStart::getMenuActive() const {
  return m_menu_active;
}
