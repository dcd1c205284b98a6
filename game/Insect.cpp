/*
 * Turns mouse presses, leaving the world and slow or unslow broadcasts into state changes shared
 * by the insect kinds. A press that passes the pinned and pinnable checks and touches the insect
 * sends a pin event through the world, to which the board and the sequence respond. The colour
 * picks the sprite, so it has to be assigned before the coloured sprite is requested.
 */
#include "Insect.h"

#include <cctype>

#include <qw/Box.h>
#include <qw/EventMouse.h>
#include <qw/EventOut.h>
#include <qw/ResourceManager.h>
#include <qw/Sprite.h>
#include <qw/WorldManager.h>
#include <qw/utility.h>

#include "DisplayCentre.h"
#include "EventPin.h"
#include "EventSlow.h"
#include "EventUnslow.h"
#include "PlaySound.h"

Insect::Insect() {
  setType("Insect");
  setCollisionResponse(qw::OVERLAP);
  setPosition(displayCentre());
}

void Insect::setPinned(bool pinned) {
  m_pinned = pinned;
}
bool Insect::getPinned() const {
  return m_pinned;
}
void Insect::setPinnable(bool pinnable) {
  m_pinnable = pinnable;
}
bool Insect::isPinnable() const {
  return m_pinnable;
}
void Insect::setColor(qw::Color color) {
  m_color = color;
}
qw::Color Insect::getColor() const {
  return m_color;
}

std::string Insect::getColorAsString() const {
  switch (m_color) {
    case qw::RED:
      return "red";
    case qw::GREEN:
      return "green";
    case qw::YELLOW:
      return "yellow";
    case qw::BLUE:
      return "blue";
    case qw::MAGENTA:
      return "magenta";
    case qw::CYAN:
      return "cyan";
    default:
      return "unknown";
  }
}

void Insect::useColorSprite() {
  // "Butterfly" -> "butterfly": the label prefix and the sprite file's name.
  std::string kind = getType();
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF, which a plain char can hold.
  for (char& c : kind)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string label = kind + "color" + getColorAsString();

  qw::ResourceManager& resources = qw::ResourceManager::getInstance();
  // The label acts as a cache key: the first red butterfly loads and colours the sprite, later
  // ones reuse it.
  if (resources.getSprite(label) == nullptr) {
    resources.loadSprite("tarrowen/sprites/" + kind + ".txt", label);
    qw::Sprite* p_sprite = resources.getSprite(label);
    if (p_sprite != nullptr)
      p_sprite->setColor(m_color);
  }
  setSprite(label);
}

bool Insect::isPressedOn(const qw::Event* p_e) const {
  if (p_e->getType() != qw::MOUSE_EVENT)
    return false;
  const auto* p_mouse = dynamic_cast<const qw::EventMouse*>(p_e);
  if (p_mouse == nullptr || p_mouse->getMouseAction() != qw::BUTTON_PRESSED)
    return false;
  const qw::Vector at = p_mouse->getMousePosition();
  // The box is centred on the pointer: a press at (10, 5) covers x 9.5 to 10.5 and y 4.5 to 5.5.
  const qw::Box click(qw::Vector(at.getX() - 0.5f, at.getY() - 0.5f), 1.0f, 1.0f);
  return qw::boxesIntersect(qw::getWorldBox(this), click);
}

int Insect::eventHandler(const qw::Event* p_e) {
  const std::string type = p_e->getType();
  if (type == qw::MOUSE_EVENT) {
    if (m_pinned)
      return 0;
    if (!m_pinnable || !isPressedOn(p_e))
      return 0;
    // Set before the broadcast, so handlers reached through it already see the insect as pinned,
    // and a later press stops at the check above.
    m_pinned = true;
    playSound("PinBug");
    EventPin pin(this);
    qw::WorldManager::getInstance().onEvent(&pin);
    return 1;
  }
  if (type == qw::OUT_EVENT) {
    // It stays in the world until the next update; pinned before then, it
    // would be deleted while on the board.
    m_pinnable = false;
    qw::WorldManager::getInstance().markForDelete(this);
    return 1;
  }
  if (type == SLOW_EVENT) {
    setSpeed(getSpeed() * 0.5f);
    return 1;
  }
  if (type == UNSLOW_EVENT) {
    setSpeed(getSpeed() + getSpeed());
    return 1;
  }
  return 0;
}
