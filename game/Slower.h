#pragma once

#include <qw/Object.h>

// Times the slow period: "slow" sets the countdown to 33, each step lowers it,
// and the step after it reaches 0 broadcasts "unslow" (34 steps in all). It
// has no picture and draws nothing.
class Slower : public qw::Object {
 public:
  Slower();
  int eventHandler(const qw::Event* p_e) override;
  // Nothing to draw: 0, and no log line.
  int draw() override;
  int getSlowCountdown() const;

 private:
  int m_slow_countdown = -1;
};
