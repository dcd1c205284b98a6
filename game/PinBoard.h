#pragma once

#include <qw/Object.h>
#include <qw/ObjectList.h>

// The column where pinned insects hang, slot s at (x, 6s - 1). The pin that
// fills the eighth slot ends the game; a "clear" takes the newest insects off.
class PinBoard : public qw::Object {
 public:
  PinBoard();

  // Oldest first.
  qw::ObjectList getPinnedBugs() const;
  int getCapacity() const;

  int eventHandler(const qw::Event* p_e) override;

 private:
  qw::ObjectList m_pinned_bugs;
  int m_capacity = 8;
};
