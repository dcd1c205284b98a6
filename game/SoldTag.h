#pragma once

#include <qw/Object.h>

// The tag shown for 100 steps after each completed sequence.
class SoldTag : public qw::Object {
 public:
  SoldTag();
  int eventHandler(const qw::Event* p_e) override;
  int getTimeToLive() const;

 private:
  int m_time_to_live = 100;
};
