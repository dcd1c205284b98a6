/*
 * Talks to the X server over two connections of its own, apart from the window library's. The
 * probe answers questions about the screen and its monitors and lends its connection to a thread
 * that moves newly made windows; the watch collects requests to redraw one window. Both are opened
 * on demand, and the screen queries return zeros or an empty list without a probe. The thread
 * reads from the probe's connection, so it has to be stopped before that connection is closed.
 */
#include "DisplayPlatform.h"

#include <dlfcn.h>
#include <link.h>
#include <poll.h>

#include <SFML/Window.hpp>
#include <cstring>

// Last: Xlib defines macros (None, Bool, Status...) that clash with C++ names.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace qw {

namespace {

// The probe connection whose window moves may fail, and the handler that was
// in place before ours: a window made at the placer's size may be gone again
// before it is moved (BadWindow), and Xlib's default handler ends the process,
// from the placer's thread.
std::atomic<::Display*> g_p_placing_display{nullptr};
XErrorHandler g_previous_handler = nullptr;

// Xlib has one error handler for the whole process, so errors from other connections are handed on
// to the handler that was there before.
int ignorePlacingErrors(::Display* p_display, XErrorEvent* p_error) {
  if (p_display == g_p_placing_display.load())
    return 0;
  return g_previous_handler != nullptr ? g_previous_handler(p_display, p_error) : 0;
}

void installPlacingErrorHandler() {
  // Installed once only: a second XSetErrorHandler() would return ignorePlacingErrors itself as
  // the previous handler, and handing an error on would then recurse without end.
  static const bool installed = [] {
    g_previous_handler = XSetErrorHandler(ignorePlacingErrors);
    return true;
  }();
  (void)installed;
}

}  // namespace

DisplayPlatform::~DisplayPlatform() {
  stopWatching();
  stopPlacing();
  closeProbe();
}

bool DisplayPlatform::openProbe() {
  if (m_p_display == nullptr)
    m_p_display = XOpenDisplay(nullptr);
  return m_p_display != nullptr;
}

void DisplayPlatform::closeProbe() {
  stopPlacing();
  if (m_p_display != nullptr)
    XCloseDisplay(static_cast<::Display*>(m_p_display));
  m_p_display = nullptr;
}

std::string DisplayPlatform::displayName() {
  const char* p_name = XDisplayName(nullptr);
  return p_name != nullptr ? p_name : "";
}

void DisplayPlatform::keepGlDriverLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* p_info, std::size_t, void*) {
        // RTLD_NOLOAD loads nothing new, it only finds a module already in the process, which
        // RTLD_NODELETE then pins. Calling this before the driver is loaded therefore has no
        // effect.
        if (p_info->dlpi_name != nullptr && std::strstr(p_info->dlpi_name, "_dri.so") != nullptr)
          dlopen(p_info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

int DisplayPlatform::screenDepth() const {
  ::Display* p_display = static_cast<::Display*>(m_p_display);
  return p_display != nullptr ? DefaultDepth(p_display, DefaultScreen(p_display)) : 0;
}

ScreenArea DisplayPlatform::screenArea() const {
  ::Display* p_display = static_cast<::Display*>(m_p_display);
  if (p_display == nullptr)
    return ScreenArea();
  const int screen = DefaultScreen(p_display);
  return ScreenArea{0, 0, DisplayWidth(p_display, screen), DisplayHeight(p_display, screen), false};
}

std::vector<ScreenArea> DisplayPlatform::monitors() const {
  ::Display* p_display = static_cast<::Display*>(m_p_display);
  std::vector<ScreenArea> areas;
  int event_base = 0;
  int error_base = 0;
  int major = 0;
  int minor = 0;
  // XRRGetMonitors() came with XRandR 1.5, which gives 105 here; 1.4 gives 104 and returns the
  // empty list.
  if (p_display == nullptr || !XRRQueryExtension(p_display, &event_base, &error_base) ||
      !XRRQueryVersion(p_display, &major, &minor) || major * 100 + minor < 105)
    return areas;
  int count = 0;
  XRRMonitorInfo* p_monitors =
      XRRGetMonitors(p_display, DefaultRootWindow(p_display), True, &count);
  for (int i = 0; i < count; i++)
    areas.push_back(ScreenArea{p_monitors[i].x, p_monitors[i].y, p_monitors[i].width,
                               p_monitors[i].height, p_monitors[i].primary != 0});
  if (p_monitors != nullptr)
    XRRFreeMonitors(p_monitors);
  return areas;
}

void DisplayPlatform::startPlacing(WindowPosition position, int width, int height) {
  ::Display* p_display = static_cast<::Display*>(m_p_display);
  // A joinable thread means placing is already under way; assigning over it would end the process.
  if (p_display == nullptr || m_placer.joinable())
    return;
  installPlacingErrorHandler();
  // Set before the thread starts, so that an error from its very first move is already recognised.
  g_p_placing_display = p_display;
  // Heard before the window library makes its window: synced here.
  XSelectInput(p_display, DefaultRootWindow(p_display), SubstructureNotifyMask);
  XSync(p_display, False);
  m_placing = true;
  m_placer = std::thread(&DisplayPlatform::placeCreatedWindows, this, position, width, height);
}

void DisplayPlatform::stopPlacing() {
  if (!m_placer.joinable())
    return;
  // The flag must fall before the join, or the thread would never leave its loop. Only after the
  // join is the connection free for the calls below.
  m_placing = false;
  m_placer.join();
  ::Display* p_display = static_cast<::Display*>(m_p_display);
  XSelectInput(p_display, DefaultRootWindow(p_display), NoEventMask);
  XSync(p_display, True);  // drops what came meanwhile
  // Cleared after the sync, because the sync can still bring in errors from the thread's last
  // moves, and the handler must know them as ours.
  g_p_placing_display = nullptr;
}

void DisplayPlatform::placeCreatedWindows(WindowPosition position, int width, int height) {
  ::Display* p_display = static_cast<::Display*>(m_p_display);
  const ::Window root = DefaultRootWindow(p_display);
  pollfd connection{ConnectionNumber(p_display), POLLIN, 0};
  while (m_placing) {
    while (XPending(p_display) > 0) {
      XEvent event;
      XNextEvent(p_display, &event);
      const XCreateWindowEvent& created = event.xcreatewindow;
      // Size is the only mark of the wanted window, so it must match exactly. Override-redirect
      // windows, such as menus and tooltips, place themselves and are left alone.
      if (event.type == CreateNotify && created.parent == root && created.width == width &&
          created.height == height && !created.override_redirect) {
        XMoveWindow(p_display, created.window, position.x, position.y);
        XFlush(p_display);
      }
    }
    // Sleeps until the server sends something, but for 10 ms at most, so that stopPlacing() is
    // noticed soon even when no window is made.
    poll(&connection, 1, 10);
  }
}

void DisplayPlatform::place(sf::Window& window, WindowPosition position) {
  window.setPosition(sf::Vector2i(position.x, position.y));
}

bool DisplayPlatform::watchExposures(const sf::Window& window) {
  // Watching a new window replaces the earlier watch, so at most one connection is open for it.
  stopWatching();
  ::Display* p_watch = XOpenDisplay(nullptr);
  if (p_watch == nullptr)
    return false;
#if SFML_VERSION_MAJOR >= 3
  const ::Window id = static_cast<::Window>(window.getNativeHandle());
#else
  const ::Window id = static_cast<::Window>(window.getSystemHandle());
#endif
  // Each client selects its own events on a window: the window library's
  // stay as they are.
  XSelectInput(p_watch, id, ExposureMask | StructureNotifyMask);
  // Waits until the server has taken the selection, so exposures after this call are not missed.
  XSync(p_watch, False);
  m_p_watch = p_watch;
  return true;
}

bool DisplayPlatform::takeExposures() {
  ::Display* p_watch = static_cast<::Display*>(m_p_watch);
  if (p_watch == nullptr)
    return false;
  bool exposed = false;
  // Empties the whole queue, so three exposures since the last call give one true and the next
  // call starts afresh. Other structure events, such as moves, are read and dropped.
  while (XPending(p_watch) > 0) {
    XEvent event;
    XNextEvent(p_watch, &event);
    exposed = exposed || event.type == Expose || event.type == MapNotify;
  }
  return exposed;
}

void DisplayPlatform::stopWatching() {
  if (m_p_watch != nullptr)
    XCloseDisplay(static_cast<::Display*>(m_p_watch));
  m_p_watch = nullptr;
}

}  // namespace qw
