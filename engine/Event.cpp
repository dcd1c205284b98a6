/*
 * Keeps an event's type as a string, which derived events set in their constructors.
 */
#include <utility>

#include <qw/Event.h>

namespace qw {

Event::Event() = default;
Event::~Event() = default;

void Event::setType(std::string new_type) {
  m_event_type = std::move(new_type);
}

std::string Event::getType() const {
  return m_event_type;
}

}  // namespace qw
