#pragma once

#include <qw/Event.h>
#include <qw/detail/SaveMacros.h>

namespace qw {

inline const std::string OUT_EVENT = "qw::out";

/// Sent to an object on the move that takes its position out of the world.
class EventOut : public Event {
 public:
  EventOut();
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
