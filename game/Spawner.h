#pragma once

#include <qw/Object.h>

// A fixed point that releases random insects. Each step it spawns when its
// countdown has fallen to a random remainder of the spawn frequency; every
// "clear" lowers the frequency by an eighth (never below 1), and "slow" halves
// the velocity of the insects it makes until "unslow".
class Spawner : public qw::Object {
 public:
  Spawner();

  void setSpawnFrequency(int spawn_frequency);
  int getSpawnFrequency() const;
  void setSpawnCountdown(int spawn_countdown);
  int getSpawnCountdown() const;
  float getSlowMultiplier() const;

  // Makes one random insect at the spawner's position.
  void spawnInsect();

  int eventHandler(const qw::Event* p_e) override;

 private:
  int m_spawn_frequency = 400;
  int m_spawn_countdown = 0;
  float m_slow_multiplier = 1.0f;
};
