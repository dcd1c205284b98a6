#pragma once

#include <cstdint>

#include <qw/Event.h>
#include <qw/detail/SaveMacros.h>

namespace qw {

inline const std::string TEXT_EVENT = "qw::text";

/// A character typed, as the system's keyboard layout (and its key
/// repetition, where on) gives it: one Unicode code point, such as 65 for 'A'
/// or 8 for Backspace. Sent to every object like a keyboard event, after the
/// key press that typed it.
class EventText : public Event {
 public:
  EventText();
  explicit EventText(std::uint32_t code_point);

  void setCodePoint(std::uint32_t code_point);
  std::uint32_t getCodePoint() const;

 private:
  std::uint32_t m_code_point = 0;
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
