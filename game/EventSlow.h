#pragma once

#include <string>

#include <qw/Event.h>

inline const std::string SLOW_EVENT = "slow";

// A bee was clicked: insects slow down for a while.
class EventSlow : public qw::Event {
 public:
  EventSlow();
};
