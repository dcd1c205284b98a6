#pragma once

#include <qw/Object.h>

// The passive picture framing the play field, at the display centre.
class Border : public qw::Object {
 public:
  Border();
  int eventHandler(const qw::Event* p_e) override;
};
