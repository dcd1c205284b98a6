#pragma once

#include <string>

#include <qw/Event.h>
#include <qw/ObjectList.h>

inline const std::string CLEAR_EVENT = "clear";

// The target sequence has been completed; carries its display insects in
// sequence order (not owned).
class EventClear : public qw::Event {
 public:
  explicit EventClear(qw::ObjectList sequence);

  qw::ObjectList getSequence() const;

 private:
  qw::ObjectList m_sequence;
};
