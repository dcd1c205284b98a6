#pragma once

#include <string>

#include <qw/Event.h>

inline const std::string UNSLOW_EVENT = "unslow";

// The slow period is over.
class EventUnslow : public qw::Event {
 public:
  EventUnslow();
};
