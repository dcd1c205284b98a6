/*
 * Builds text events: both constructors set the type to TEXT_EVENT, and the code point is stored
 * without any check.
 */
#include <qw/EventText.h>

namespace qw {

EventText::EventText() {
  setType(TEXT_EVENT);
}

EventText::EventText(std::uint32_t code_point) : m_code_point(code_point) {
  setType(TEXT_EVENT);
}

void EventText::setCodePoint(std::uint32_t code_point) {
  m_code_point = code_point;
}

std::uint32_t EventText::getCodePoint() const {
  return m_code_point;
}

}  // namespace qw
