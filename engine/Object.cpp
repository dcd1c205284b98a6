/*
 * Holds the common state of a game object and keeps it registered with the WorldManager from
 * construction to destruction. Motion is stored as a normalized direction and a separate speed,
 * from which the velocity is computed on request. Setting a sprite or an animation also replaces
 * the box, so a custom box must be set afterwards.
 */
#include <utility>

#include <qw/LogManager.h>
#include <qw/Object.h>
#include <qw/ResourceManager.h>
#include <qw/WorldManager.h>

namespace qw {

// The constructor takes this value and then adds one, so ids follow creation order. setId() does
// not check whether a number is already in use.
int Object::id_tracker = 0;

Object::Object() : m_id(id_tracker++) {
  // Last: from here on the world owns the object.
  WorldManager::getInstance().insertObject(this);
}

Object::~Object() {
  WorldManager::getInstance().removeObject(this);
}

void Object::setId(int new_id) {
  m_id = new_id;
}

int Object::getId() const {
  return m_id;
}

void Object::setType(std::string new_type) {
  m_type = std::move(new_type);
}

std::string Object::getType() const {
  return m_type;
}

void Object::setPosition(Vector new_pos) {
  m_position = new_pos;
}

Vector Object::getPosition() const {
  return m_position;
}

void Object::setDirection(Vector new_direction) {
  new_direction.normalize();
  m_direction = new_direction;
}

Vector Object::getDirection() const {
  return m_direction;
}

void Object::setSpeed(float new_speed) {
  m_speed = new_speed;
}

float Object::getSpeed() const {
  return m_speed;
}

void Object::setVelocity(Vector new_velocity) {
  // The length has to be read before normalize() changes the vector: (3, 4) gives speed 5 and
  // direction (0.6, 0.8).
  m_speed = new_velocity.getMagnitude();
  new_velocity.normalize();
  m_direction = new_velocity;
}

Vector Object::getVelocity() const {
  Vector velocity = m_direction;
  velocity.scale(m_speed);
  return velocity;
}

Vector Object::predictPosition() const {
  return m_position + getVelocity();
}

bool Object::registersCollisions() const {
  return m_collision_response != IGNORE;
}

int Object::setCollisionResponse(CollisionResponse new_response) {
  // Unsigned, so negative values fail the same test.
  if (static_cast<unsigned>(new_response) > static_cast<unsigned>(IGNORE))
    return -1;
  m_collision_response = new_response;
  return 0;
}

CollisionResponse Object::getCollisionResponse() const {
  return m_collision_response;
}

int Object::setAltitude(int new_altitude) {
  // Accepts 0 to MAX_ALTITUDE inclusive; other values leave the old altitude in place.
  if (static_cast<unsigned>(new_altitude) > static_cast<unsigned>(MAX_ALTITUDE))
    return -1;
  m_altitude = new_altitude;
  return 0;
}

int Object::getAltitude() const {
  return m_altitude;
}

int Object::setSprite(std::string sprite_label) {
  Sprite* p_sprite = ResourceManager::getInstance().getSprite(sprite_label);
  // An unknown label leaves the current animation and box as they were.
  if (p_sprite == nullptr) {
    LogManager::getInstance().writeLog(
        WARNING, "qw::Object::setSprite() - Sprite with label %s not found. Ignoring.",
        sprite_label.c_str());
    return -1;
  }
  m_animation.setSprite(p_sprite);
  m_box = m_animation.getBox();
  return 0;
}

void Object::setAnimation(Animation new_animation) {
  m_animation = std::move(new_animation);
  m_box = m_animation.getBox();
}

Animation Object::getAnimation() const {
  return m_animation;
}

void Object::setBox(Box new_box) {
  m_box = new_box;
}

Box Object::getBox() const {
  return m_box;
}

// Default that ignores the event. Manager::onEvent() calls the handler for each object and drops
// the result.
int Object::eventHandler(const Event* /*p_e*/) {
  return 0;
}

int Object::draw() {
  return m_animation.draw(m_position);
}

}  // namespace qw
