#pragma once

#include <string>

#include <qw/Event.h>

class Insect;

inline const std::string PIN_EVENT = "pin";

// An insect has just been pinned. The insect belongs to the world.
class EventPin : public qw::Event {
 public:
  EventPin();
  explicit EventPin(Insect* p_insect);

  void setPinnedInsect(Insect* p_insect);
  Insect* getPinnedInsect() const;

 private:
  Insect* m_p_pinned_insect = nullptr;
};
