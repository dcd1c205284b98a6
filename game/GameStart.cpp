/*
 * Shows the title and the high scores, and turns key presses into starting a game or quitting. One
 * flag, the active menu, decides both whether anything is drawn and whether P works: startGame()
 * clears it and the end of a game sets it again through setMenuActive(). While an InitialsEntry
 * exists, key presses are swallowed here.
 */
#include "GameStart.h"

#include <cstdio>
#include <vector>

#include <qw/DisplayManager.h>
#include <qw/EventKeyboard.h>
#include <qw/GameManager.h>
#include <qw/Music.h>
#include <qw/ResourceManager.h>
#include <qw/WorldManager.h>

#include "Cursor.h"
#include "DisplayCentre.h"
#include "HighScoreTable.h"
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
  // Without the music loaded the title screen still works, in silence.
  if (p_music != nullptr)
    p_music->play(true);
  m_menu_active = true;
}

int GameStart::eventHandler(const qw::Event* p_e) {
  if (p_e->getType() != qw::KEYBOARD_EVENT)
    return 0;
  const qw::EventKeyboard* p_key = static_cast<const qw::EventKeyboard*>(p_e);
  // Key releases and the like count as handled but do nothing.
  if (p_key->getKeyboardAction() != qw::KEY_PRESSED)
    return 1;

  // Letters typed as a high score's initials start or end nothing.
  if (!qw::WorldManager::getInstance().getAllObjectsOfType("InitialsEntry").isEmpty())
    return 1;
  // During a game the menu is off, so P cannot build a second set of objects.
  if (p_key->getKey() == qw::Keyboard::P) {
    if (m_menu_active)
      startGame();
  } else if (p_key->getKey() == qw::Keyboard::Q) {
    qw::GameManager::getInstance().setGameOver(true);
  }
  return 1;
}

int GameStart::draw() {
  if (!m_menu_active)
    return 0;
  qw::Object::draw();
  const HighScoreTable& table = HighScoreTable::shared();
  if (!table.isEnabled())
    return 0;
  // Under the title: the table of the ten best.
  qw::DisplayManager& display = qw::DisplayManager::getInstance();
  const float x = getPosition().getX();
  display.drawString(qw::Vector(x, 36), "HIGH SCORES", qw::JUSTIFY_CENTER, qw::YELLOW);
  const std::vector<HighScoreTable::Entry>& entries = table.getEntries();
  for (std::size_t i = 0; i < entries.size(); i++) {
    char line[64];
    // The padding gives the rows equal width, so centring keeps the columns aligned: 27 characters
    // for scores of up to 7 digits.
    std::snprintf(line, sizeof line, "%2d. %-3s %7d  %s", static_cast<int>(i) + 1,
                  entries[i].initials.c_str(), entries[i].score, entries[i].date.c_str());
    // Ten entries fill rows 37 to 46, straight below the heading in row 36.
    display.drawString(qw::Vector(x, 37 + static_cast<float>(i)), line, qw::JUSTIFY_CENTER,
                       qw::WHITE);
  }
  return 0;
}

// Does not test the menu flag itself; the caller must make sure that no game is running.
void GameStart::startGame() {
  playSound("GameStart");

  new Cursor;
  new PinBoard;
  new Score;
  new Slower;
  const qw::Vector spawner_positions[] = {{50, 20}, {30, 32}, {70, 32}};
  for (const qw::Vector& pos : spawner_positions) {
    Spawner* p_spawner = new Spawner;
    // Replaces the display centre, where a new spawner first stands.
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
