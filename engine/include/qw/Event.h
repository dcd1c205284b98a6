#pragma once

#include <string>

#include <qw/detail/SaveMacros.h>

namespace qw {

inline const std::string UNDEFINED_EVENT = "qw::undefined";

/// Base of every event; handlers compare getType() with a type constant and
/// then convert to the derived class. Events are built by the sender for one
/// delivery; receivers must not keep the pointer.
class Event {
 public:
  Event();
  virtual ~Event();

  void setType(std::string new_type);
  std::string getType() const;

 private:
  std::string m_event_type = UNDEFINED_EVENT;
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
