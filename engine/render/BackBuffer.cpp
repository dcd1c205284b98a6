/*
 * Puts off clearing the window until a draw or present() needs it, and keeps the cells last shown
 * so that an identical frame can be skipped. A frame runs from clear() through beforeDraw() and
 * addPainted() to present(), with the state tracking what the back buffer holds. attach() must
 * come first, since the others use its pointers.
 */
#include "render/BackBuffer.h"

#include <SFML/Graphics.hpp>

#include "render/CellGeometry.h"
#include "render/RenderCounters.h"

namespace qw {

void BackBuffer::attach(sf::RenderWindow* p_window, RenderCounters* p_counters) {
  m_p_window = p_window;
  m_p_counters = p_counters;
  m_state = State::UNKNOWN;
  m_clear_color = BLACK;
  m_painted.clear();
  m_is_shown_known = false;
  m_shown.clear();
  m_unshown_repeats = 0;
  m_must_show = false;
}

void BackBuffer::clear(Color color) {
  m_clear_color = color;
  m_painted.clear();
  m_state = State::CLEAR_OWED;
  if (!m_leaves_out_clears)
    settle();
}

void BackBuffer::beforeDraw(bool covers_window) {
  if (m_state == State::CLEAR_OWED) {
    // A draw over the whole window hides whatever the clear would leave.
    if (covers_window)
      m_p_counters->clears_left_out++;
    else
      m_p_window->clear(paletteColor(m_clear_color));
  }
  if (isBlank())
    m_state = State::PAINTED;
}

void BackBuffer::settle() {
  if (m_state == State::CLEAR_OWED) {
    m_p_window->clear(paletteColor(m_clear_color));
    m_state = State::CLEARED;
  }
}

void BackBuffer::invalidate() {
  // Must precede UNKNOWN, which would forget the owed clear.
  settle();
  m_state = State::UNKNOWN;
}

void BackBuffer::addPainted(const std::vector<Cell>& cells) {
  m_painted.insert(m_painted.end(), cells.begin(), cells.end());
}

bool BackBuffer::repeatsShown(const std::vector<Cell>& cells, int max_unshown) {
  const bool repeats = m_is_shown_known && isBlank() && m_painted.empty() &&
                       m_clear_color == m_shown_clear && cells == m_shown;
  // With max_unshown 2, two repeats in a row are skipped; the third returns false and restarts the
  // count.
  if (!repeats || m_must_show || m_unshown_repeats >= max_unshown) {
    m_unshown_repeats = 0;
    m_must_show = false;
    return false;
  }
  m_unshown_repeats++;
  m_p_counters->frames_repeated++;
  return true;
}

void BackBuffer::present() {
  settle();
  m_p_window->display();
  m_p_counters->frames_shown++;
  // A frame left UNKNOWN by invalidate() cannot match in the next repeatsShown().
  m_is_shown_known = m_state == State::CLEARED || m_state == State::PAINTED;
  m_shown.swap(m_painted);
  m_shown_clear = m_clear_color;
  m_painted.clear();
  m_state = State::UNKNOWN;
}

void BackBuffer::shownElsewhere(const std::vector<Cell>& cells) {
  m_p_counters->frames_shown++;
  m_is_shown_known = true;
  m_shown.assign(cells.begin(), cells.end());
  m_shown_clear = m_clear_color;
}

}  // namespace qw
