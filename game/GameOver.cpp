/*
 * Runs the end of a game, from the last score to the return of the menu. The constructor records
 * the points, opens the initials prompt if they rank, and does the first clean-up; step events
 * then count the picture down, and the last one does the second clean-up. Objects are chosen by
 * their type strings, so a new kind of game object must be added to the lists here to be removed.
 * The recorded score is kept outside the object and outlives it.
 */
#include "GameOver.h"

#include <initializer_list>
#include <string>

#include <qw/DisplayManager.h>
#include <qw/EventStep.h>
#include <qw/LogManager.h>
#include <qw/Sprite.h>
#include <qw/WorldManager.h>

#include "GameStart.h"
#include "HighScoreTable.h"
#include "InitialsEntry.h"
#include "PinBoard.h"
#include "Score.h"

namespace {

// Overwritten by each new game-over screen; it must not depend on the Score object, which the
// second clean-up deletes.
int g_last_score = 0;

bool isOneOf(const std::string& type, std::initializer_list<const char*> types) {
  for (const char* t : types) {
    if (type == t)
      return true;
  }
  return false;
}

}  // namespace

GameOver::GameOver() {
  setType("GameOver");
  setCollisionResponse(qw::IGNORE);
  const qw::DisplayManager& display = qw::DisplayManager::getInstance();
  setPosition(qw::Vector(static_cast<float>(display.getHorizontal()) / 2.5f,
                         static_cast<float>(display.getVertical()) * 0.5f));
  if (setSprite("GameOver") == 0) {
    const qw::Sprite* p_sprite = getAnimation().getSprite();
    // Steps for one pass of the picture: 10 frames at a slowdown of 3 last 30 steps. Without a
    // sprite the 0 below ends the screen on the first step.
    m_time_to_live = p_sprite->getFrameCount() * p_sprite->getSlowdown();
  } else {
    m_time_to_live = 0;
  }
  const qw::ObjectList scores = qw::WorldManager::getInstance().getAllObjectsOfType("Score");
  const Score* p_score = scores.isEmpty() ? nullptr : dynamic_cast<const Score*>(scores[0]);
  g_last_score = p_score != nullptr ? p_score->getScore() : 0;
  // Rank 0 is the best place, so -1 stands for "no entry"; a disabled table never asks for
  // initials.
  const int rank =
      HighScoreTable::shared().isEnabled() ? HighScoreTable::shared().rankFor(g_last_score) : -1;
  if (rank >= 0)
    new InitialsEntry(g_last_score, rank);
  deleteGameObjects();
}

int GameOver::getLastScore() {
  return g_last_score;
}

void GameOver::deleteGameObjects() {
  qw::WorldManager& world = qw::WorldManager::getInstance();
  const qw::ObjectList all = world.getAllObjects();

  // Without a pin board nothing counts as pinned.
  qw::ObjectList pinned;
  const qw::ObjectList boards = world.getAllObjectsOfType("PinBoard");
  if (!boards.isEmpty()) {
    const PinBoard* p_board = dynamic_cast<const PinBoard*>(boards[0]);
    if (p_board != nullptr)
      pinned = p_board->getPinnedBugs();
  }

  for (int i = 0; i < all.getCount(); i++) {
    qw::Object* p_o = all[i];
    const std::string type = p_o->getType();
    // Score, slow effect and pin board are left for the second stage, so they stay while the
    // picture is shown.
    if (isOneOf(type, {"Cursor", "Spawner", "Sequence"})) {
      world.markForDelete(p_o);
    } else if (isOneOf(type, {"Bee", "Butterfly", "Quillwing"})) {
      bool on_board = false;
      for (int j = 0; j < pinned.getCount(); j++) {
        // Matched by id against the board's list; an insect found there stays until the second
        // stage.
        if (pinned[j]->getId() != p_o->getId())
          continue;
        on_board = true;
        qw::LogManager::getInstance().writeLog(
            qw::DEBUG,
            "GameOver::deleteGameObjects(): Object with id %d, %s (%p) is on the Pin Board. "
            "Delaying deletion.",
            p_o->getId(), type.c_str(), static_cast<void*>(p_o));
      }
      if (!on_board)
        world.markForDelete(p_o);
    }
  }
}

int GameOver::eventHandler(const qw::Event* p_e) {
  if (p_e->getType() != qw::STEP_EVENT)
    return 0;
  // Lowered before the test: a value of 30 ends on the 30th step, and both 1 and 0 end on the
  // first.
  m_time_to_live--;
  if (m_time_to_live > 0)
    return 1;

  qw::WorldManager& world = qw::WorldManager::getInstance();
  const qw::ObjectList all = world.getAllObjects();
  for (int i = 0; i < all.getCount(); i++) {
    qw::Object* p_o = all[i];
    const std::string type = p_o->getType();
    // Pinned insects go now, together with their board. An InitialsEntry is not listed, so the
    // player can go on typing after this screen has gone.
    if (isOneOf(type, {"PinBoard", "Score", "Slower", "Bee", "Butterfly", "Quillwing"})) {
      world.markForDelete(p_o);
    } else if (type == "GameStart") {
      // The start screen is not rebuilt: the existing one is switched on again.
      GameStart* p_start = dynamic_cast<GameStart*>(p_o);
      if (p_start != nullptr)
        p_start->setMenuActive(true);
    }
  }
  world.markForDelete(this);
  return 1;
}

int GameOver::draw() {
  qw::Object::draw();
  return 0;
}

int GameOver::getTimeToLive() const {
  return m_time_to_live;
}
