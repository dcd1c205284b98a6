#pragma once

#include <string>

#include <qw/detail/SaveMacros.h>

namespace qw {

class Event;

/// Base of the engine's singleton services. A manager is usable (constructed)
/// before startUp() and after shutDown(); startUp() returns 0 or -1.
class Manager {
 public:
  Manager();
  virtual ~Manager();

  /// Base versions only set / clear the started flag; derived startUp() calls
  /// this at the end of its successful path.
  virtual int startUp();
  virtual void shutDown();

  bool isStarted() const;
  std::string getType() const;
  void setType(std::string new_type);

  /// Delivers the event to every object in the world (a copy of the world's
  /// list is taken first, so objects created meanwhile miss this event).
  /// Returns the number of objects it was delivered to.
  int onEvent(const Event* p_event) const;

 private:
  std::string m_type = "Manager";
  bool m_is_started = false;
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
