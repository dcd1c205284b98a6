#pragma once

#include <qw/Object.h>
#include <qw/ObjectList.h>

class Insect;

// The target: one to six coloured butterflies and quillwings shown at the top
// of the field, to be pinned in that order. A completed sequence broadcasts
// "clear", shows a sold tag and is replaced by a new random one, which may
// already count insects on the pin board.
class Sequence : public qw::Object {
 public:
  Sequence();

  qw::ObjectList getSequence() const;
  int getCurrentIndex() const;

  // Replaces the sequence (clearing a completed one first) by `length` random
  // display insects; `length` is 1..6.
  void generateSequence(int length);
  void generateSequence();

  // Type first, then colour, against the required insect at `index`.
  bool insectMatchesSequence(Insect* p_insect, int index);
  // Lets the newest pins on the board count towards the sequence.
  void advanceCurrentIndexCheck();

  int eventHandler(const qw::Event* p_e) override;
  int draw() override;

 private:
  qw::ObjectList m_sequence;
  int m_current_index = 0;
};
