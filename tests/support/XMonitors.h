#pragma once

// RandR monitors on a test's own X server, as a user's set-up would list
// them. Include it last: Xlib's macros (None, Bool...) clash with C++ names.

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qwtest {

struct Monitor {
  int x, y, width, height;
  bool primary;
};

// Lists `monitors` on the X server of $DISPLAY (none: leaves it as it is).
inline void setMonitors(const std::vector<Monitor>& monitors) {
  if (monitors.empty())
    return;
  Display* p_display = XOpenDisplay(nullptr);
  ASSERT_NE(p_display, nullptr);
  for (std::size_t i = 0; i < monitors.size(); i++) {
    XRRMonitorInfo* p_info = XRRAllocateMonitor(p_display, 0);
    const std::string name = "QW-" + std::to_string(i);
    p_info->name = XInternAtom(p_display, name.c_str(), False);
    p_info->x = monitors[i].x;
    p_info->y = monitors[i].y;
    p_info->width = monitors[i].width;
    p_info->height = monitors[i].height;
    p_info->mwidth = monitors[i].width / 4;
    p_info->mheight = monitors[i].height / 4;
    p_info->primary = monitors[i].primary ? True : False;
    XRRSetMonitor(p_display, DefaultRootWindow(p_display), p_info);
    XRRFreeMonitors(p_info);
  }
  XSync(p_display, False);
  XCloseDisplay(p_display);
}

}  // namespace qwtest
