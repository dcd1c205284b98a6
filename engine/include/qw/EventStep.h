#pragma once

#include <qw/Event.h>
#include <qw/detail/SaveMacros.h>

namespace qw {

inline const std::string STEP_EVENT = "qw::step";

/// Sent to every object at the start of each loop step; carries the number of
/// steps completed before it (0 in the first step).
class EventStep : public Event {
 public:
  EventStep();
  explicit EventStep(int init_step_count);

  void setStepCount(int new_step_count);
  int getStepCount() const;

 private:
  int m_step_count = 0;
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
