#pragma once

#include "Insect.h"

// A bee: not pinnable. A press on it plays "PinBug", broadcasts "slow" (every
// bee, this one included, then scores 15 and leaves), scores 15 more and
// removes it.
class Bee : public Insect {
 public:
  Bee();
  int eventHandler(const qw::Event* p_e) override;
  // Adds 15 to the first "Score" object, if any.
  void beeScore();
};
