#pragma once

#include <string>

#include <qw/Object.h>

// Asks for the initials of a score that entered the high-score table: shown
// under the game-over picture, it takes the letters A-Z typed (text events,
// upper-cased, at most three), Backspace to take the last one back and Enter
// to save. It lives on its own, whatever the game-over screen does: while it
// is shown the start screen leaves P and Q to it. A run that ends before
// Enter saves what was typed ("???" when nothing).
class InitialsEntry : public qw::Object {
 public:
  InitialsEntry(int score, int rank);
  ~InitialsEntry() override;

  int eventHandler(const qw::Event* p_e) override;
  int draw() override;

  const std::string& getInitials() const;

 private:
  void save();

  int m_score;
  int m_rank;  // 0 = best
  std::string m_initials;
  bool m_saved = false;
};
