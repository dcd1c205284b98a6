#pragma once

#include <string>

#include <qw/Color.h>
#include <qw/Object.h>

// The colours a butterfly or quillwing is given (never yellow), in the order
// in which the spawner and the sequence draw one:
// INSECT_COLORS[gameRand() % INSECT_COLOR_COUNT].
const qw::Color INSECT_COLORS[] = {qw::RED, qw::GREEN, qw::BLUE, qw::MAGENTA, qw::CYAN};
const int INSECT_COLOR_COUNT = sizeof(INSECT_COLORS) / sizeof(INSECT_COLORS[0]);

// Common base of the three insect kinds. Butterflies and quillwings have a
// colour, can be pinned by a mouse press on them, and then broadcast "pin".
// Made by the spawners (free, moving) and by the sequence (still, not
// pinnable). Starts at the display centre with collision response OVERLAP.
class Insect : public qw::Object {
 public:
  Insect();

  void setPinned(bool pinned);
  bool getPinned() const;
  void setPinnable(bool pinnable);
  bool isPinnable() const;
  void setColor(qw::Color color);
  qw::Color getColor() const;
  // "red", "green", "yellow", "blue", "magenta", "cyan"; "unknown" otherwise.
  std::string getColorAsString() const;

  // Gives a butterfly or quillwing the sprite of its colour, loading it on
  // first use from the kind's sprite file under "<kind>color<colour>" (e.g.
  // "butterflycolorred") with the colour fixed; keeps the plain sprite when
  // that cannot be loaded.
  void useColorSprite();

  // Pin on a press that touches the insect; leave on "qw::out" (no longer
  // pinnable from then on); halve the speed on "slow" and double it on
  // "unslow".
  int eventHandler(const qw::Event* p_e) override;

 protected:
  // Whether a mouse event is a press whose one-cell click box touches this
  // insect's world box.
  bool isPressedOn(const qw::Event* p_e) const;

 private:
  qw::Color m_color = qw::WHITE;
  bool m_pinnable = true;
  bool m_pinned = false;
};
