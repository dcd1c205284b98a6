#pragma once

#include <qw/Object.h>

// The game's mouse pointer: follows the mouse, shows "ClickedCursor" while the
// left button is down and plays "ClickPin" on every left press.
class Cursor : public qw::Object {
 public:
  Cursor();
  int eventHandler(const qw::Event* p_e) override;
};
