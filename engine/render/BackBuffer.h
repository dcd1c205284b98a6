#pragma once

#include <vector>

#include <qw/Color.h>
#include <qw/FrameBuffer.h>

namespace sf {
class RenderWindow;
}

namespace qw {

struct RenderCounters;

// What the window's back buffer holds, and what the window shows: the one
// place that clears, shows and decides whether a frame repeats the one on
// screen.
//
// States of the back buffer and their transitions:
//   UNKNOWN     holds pixels the renderer cannot vouch for (a new window, a
//               caller's own drawing, the undefined buffer after a show).
//               clear() -> CLEAR_OWED (CLEARED when clears are not left out).
//   CLEARED     holds the clear colour only, nothing drawn since.
//   CLEAR_OWED  the clear was left out: taken as cleared, it may hold anything.
//               beforeDraw() of a draw painting every pixel leaves it out for
//               good, any other draw first clears; settle() clears (-> CLEARED).
//   PAINTED     cells painted over a clear, as `painted` lists them.
// beforeDraw() goes from CLEARED or CLEAR_OWED to PAINTED; present() shows the
// buffer (a known frame when PAINTED or CLEARED) and goes to UNKNOWN;
// invalidate() settles an owed clear and goes to UNKNOWN from any state.
// Invariant: the back buffer holds the clear colour only, or will once an owed
// clear is done, exactly while isBlank().
class BackBuffer {
 public:
  enum class State { UNKNOWN, CLEARED, CLEAR_OWED, PAINTED };

  void attach(sf::RenderWindow* p_window, RenderCounters* p_counters);
  void setLeavesOutClears(bool leaves_out) { m_leaves_out_clears = leaves_out; }

  State getState() const { return m_state; }
  Color getClearColor() const { return m_clear_color; }
  // Nothing drawn since the last clear (done or owed).
  bool isBlank() const { return m_state == State::CLEARED || m_state == State::CLEAR_OWED; }

  // Clears to `color`, or leaves the clear owed.
  void clear(Color color);
  // Before every draw into the window: does an owed clear unless the draw
  // paints every pixel of the window.
  void beforeDraw(bool covers_window);
  // Does an owed clear (before the buffer is shown or read).
  void settle();
  // Someone else draws into the window: no shortcut until the next clear.
  void invalidate();

  // Cells painted since the clear (for the frame shown).
  void addPainted(const std::vector<Cell>& cells);
  // Whether painting `cells` now would show exactly the frame on screen:
  // nothing painted since the last clear, the same clear colour and the same
  // cells as the frame shown. Then it need not be painted nor shown; a repeat
  // is shown anyway after `max_unshown` repeats left unshown (0: every one),
  // and the first one after windowExposed().
  bool repeatsShown(const std::vector<Cell>& cells, int max_unshown);
  // The window lost what it showed (uncovered, mapped again): the next frame
  // is shown even if it repeats the last.
  void windowExposed() { m_must_show = true; }
  // Settles the clear and shows the back buffer.
  void present();
  // The frame `cells` was shown on the clear colour without the back buffer
  // (put into the window by other means): the buffer stays as it is.
  void shownElsewhere(const std::vector<Cell>& cells);

 private:
  sf::RenderWindow* m_p_window = nullptr;
  RenderCounters* m_p_counters = nullptr;
  State m_state = State::UNKNOWN;
  bool m_leaves_out_clears = true;
  Color m_clear_color = BLACK;
  std::vector<Cell> m_painted;
  // What the window shows: `m_shown` painted on `m_shown_clear`, when known.
  bool m_is_shown_known = false;
  std::vector<Cell> m_shown;
  Color m_shown_clear = BLACK;
  int m_unshown_repeats = 0;
  bool m_must_show = false;
};

}  // namespace qw
