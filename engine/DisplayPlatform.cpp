#include "DisplayPlatform.h"

#include <dlfcn.h>
#include <link.h>
#include <poll.h>

#include <SFML/Window.hpp>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// Last: Xlib defines macros (None, Bool, Status...) that clash with C++ names.
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <xcb/xcb.h>

namespace qw {

namespace {

// The engine's X error handler, process-wide, and the one in place before it
// (Xlib's default prints the error and ends the process). It keeps back:
// - errors on the placer's connection: a window it moves may be gone again
//   before the move (BadWindow), and the default handler would end the
//   process from the placer's thread;
// - errors about the watched window once it is gone: another client may
//   destroy it, and every request the window library then makes on it is
//   refused (BadWindow, BadDrawable, GLXBadDrawable), until and during its
//   shut-down.
// It makes no request itself, as Xlib requires of a handler.
std::atomic<::Display*> g_p_placing_display{nullptr};
std::atomic<unsigned long> g_watched_window{0};
std::atomic<unsigned long> g_lost_window{0};
std::atomic<int> g_glx_first_error{-1};
XErrorHandler g_previous_handler = nullptr;

// GLXBadDrawable, counted from the GLX extension's first error.
const int GLX_BAD_DRAWABLE = 2;

bool saysWindowGone(const XErrorEvent& error) {
  const int glx = g_glx_first_error.load();
  return error.error_code == BadWindow || error.error_code == BadDrawable ||
         (glx >= 0 && error.error_code == glx + GLX_BAD_DRAWABLE);
}

int handleXError(::Display* p_display, XErrorEvent* p_error) {
  if (p_display == g_p_placing_display.load())
    return 0;
  const unsigned long id = p_error->resourceid;
  if (id != 0 && id == g_lost_window.load())
    return 0;
  if (id != 0 && id == g_watched_window.load() && saysWindowGone(*p_error)) {
    g_lost_window = id;
    return 0;
  }
  return g_previous_handler != nullptr ? g_previous_handler(p_display, p_error) : 0;
}

// The X id of the window library's window.
::Window nativeId(const sf::Window& window) {
#if SFML_VERSION_MAJOR >= 3
  return static_cast<::Window>(window.getNativeHandle());
#else
  return static_cast<::Window>(window.getSystemHandle());
#endif
}

// Requests through XCB: an error (a window gone) comes back as a value,
// never to the process's Xlib error handler.
xcb_atom_t internAtom(xcb_connection_t* p_connection, const char* p_name) {
  xcb_intern_atom_reply_t* p_reply = xcb_intern_atom_reply(
      p_connection,
      xcb_intern_atom(p_connection, 0, static_cast<std::uint16_t>(std::strlen(p_name)), p_name),
      nullptr);
  const xcb_atom_t atom = p_reply != nullptr ? p_reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(p_reply);
  return atom;
}

// The 32-bit values of property `property` of `window` (none when it has
// no such property, of another type, or the window is gone).
std::vector<std::uint32_t> propertyValues(xcb_connection_t* p_connection, xcb_window_t window,
                                          xcb_atom_t property, xcb_atom_t type) {
  std::vector<std::uint32_t> values;
  xcb_get_property_reply_t* p_reply = xcb_get_property_reply(
      p_connection, xcb_get_property(p_connection, 0, window, property, type, 0, 4096), nullptr);
  if (p_reply != nullptr && p_reply->type == type && p_reply->format == 32) {
    const auto* p_values = static_cast<const std::uint32_t*>(xcb_get_property_value(p_reply));
    values.assign(p_values, p_values + xcb_get_property_value_length(p_reply) / 4);
  }
  std::free(p_reply);
  return values;
}

bool holds(const std::vector<std::uint32_t>& values, std::uint32_t value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

void installErrorHandler() {
  static const bool installed = [] {
    g_previous_handler = XSetErrorHandler(handleXError);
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

bool DisplayPlatform::startPlacing(WindowPosition position, int width, int height) {
  if (m_p_display == nullptr || m_placer.joinable())
    return false;
  // A context of the window library is current on its own connection, the
  // one its windows are made on while the context keeps it open.
  m_p_context = std::make_unique<sf::Context>();
  using GetDisplay = ::Display* (*)();
  const auto get_display =
      reinterpret_cast<GetDisplay>(sf::Context::getFunction("glXGetCurrentDisplay"));
  ::Display* p_library = get_display != nullptr ? get_display() : nullptr;
  if (p_library == nullptr) {
    m_p_context.reset();
    return false;
  }
  startPlacing(position, width, height, connectionIds(p_library));
  return true;
}

void DisplayPlatform::startPlacing(WindowPosition position, int width, int height,
                                   ClientIds maker) {
  ::Display* p_display = static_cast<::Display*>(m_p_display);
  if (p_display == nullptr || m_placer.joinable())
    return;
  installErrorHandler();
  g_p_placing_display = p_display;
  // Heard before the window library makes its window: synced here.
  XSelectInput(p_display, DefaultRootWindow(p_display), SubstructureNotifyMask);
  XSync(p_display, False);
  m_placing = true;
  m_placer =
      std::thread(&DisplayPlatform::placeCreatedWindows, this, position, width, height, maker);
}

void DisplayPlatform::stopPlacing() {
  if (m_placer.joinable()) {
    m_placing = false;
    m_placer.join();
    ::Display* p_display = static_cast<::Display*>(m_p_display);
    XSelectInput(p_display, DefaultRootWindow(p_display), NoEventMask);
    XSync(p_display, True);  // drops what came meanwhile
    g_p_placing_display = nullptr;
  }
  m_p_context.reset();
}

ClientIds DisplayPlatform::connectionIds(void* p_display) {
  const xcb_setup_t* p_setup = xcb_get_setup(XGetXCBConnection(static_cast<::Display*>(p_display)));
  return ClientIds{p_setup->resource_id_base, p_setup->resource_id_mask};
}

void DisplayPlatform::placeCreatedWindows(WindowPosition position, int width, int height,
                                          ClientIds maker) {
  ::Display* p_display = static_cast<::Display*>(m_p_display);
  const ::Window root = DefaultRootWindow(p_display);
  pollfd connection{ConnectionNumber(p_display), POLLIN, 0};
  while (m_placing) {
    while (XPending(p_display) > 0) {
      XEvent event;
      XNextEvent(p_display, &event);
      const XCreateWindowEvent& created = event.xcreatewindow;
      if (event.type == CreateNotify && created.parent == root &&
          isLibraryWindow(CreatedWindow{created.window, created.width, created.height,
                                        created.override_redirect != 0},
                          maker, width, height)) {
        XMoveWindow(p_display, created.window, position.x, position.y);
        XFlush(p_display);
      }
    }
    poll(&connection, 1, 10);
  }
}

void DisplayPlatform::place(sf::Window& window, WindowPosition position) {
  window.setPosition(sf::Vector2i(position.x, position.y));
}

void DisplayPlatform::remake(sf::Window& window, int width, int height, const std::string& title,
                             bool borderless) {
  // 0 for sf::Style::None, a name Xlib's None macro hides here.
  const std::uint32_t style =
      borderless ? 0u : static_cast<std::uint32_t>(sf::Style::Titlebar | sf::Style::Resize);
#if SFML_VERSION_MAJOR >= 3
  window.create(
      sf::VideoMode(
          sf::Vector2u(static_cast<unsigned int>(width), static_cast<unsigned int>(height)), 32),
      sf::String(title), style, sf::State::Windowed, sf::ContextSettings());
#else
  window.create(
      sf::VideoMode(static_cast<unsigned int>(width), static_cast<unsigned int>(height), 32),
      sf::String(title), style, sf::ContextSettings());
#endif
}

bool DisplayPlatform::managerDoesFullScreen() const {
  ::Display* p_display = static_cast<::Display*>(m_p_display);
  if (p_display == nullptr)
    return false;
  xcb_connection_t* p_connection = XGetXCBConnection(p_display);
  const xcb_window_t root = static_cast<xcb_window_t>(DefaultRootWindow(p_display));
  const xcb_atom_t check = internAtom(p_connection, "_NET_SUPPORTING_WM_CHECK");
  const std::vector<std::uint32_t> on_root =
      propertyValues(p_connection, root, check, XCB_ATOM_WINDOW);
  // A manager that ended leaves the root's property naming a window gone:
  // the check window names itself while its manager runs.
  if (on_root.empty() ||
      propertyValues(p_connection, on_root[0], check, XCB_ATOM_WINDOW) != on_root)
    return false;
  return holds(
      propertyValues(p_connection, root, internAtom(p_connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM),
      internAtom(p_connection, "_NET_WM_STATE_FULLSCREEN"));
}

bool DisplayPlatform::askFullScreen(const sf::Window& window, bool full_screen) const {
  ::Display* p_display = static_cast<::Display*>(m_p_display);
  if (p_display == nullptr)
    return false;
  xcb_connection_t* p_connection = XGetXCBConnection(p_display);
  xcb_client_message_event_t message;
  std::memset(&message, 0, sizeof message);
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = static_cast<xcb_window_t>(nativeId(window));
  message.type = internAtom(p_connection, "_NET_WM_STATE");
  const std::uint32_t REMOVE = 0;
  const std::uint32_t ADD = 1;
  const std::uint32_t FROM_APPLICATION = 1;
  message.data.data32[0] = full_screen ? ADD : REMOVE;
  message.data.data32[1] = internAtom(p_connection, "_NET_WM_STATE_FULLSCREEN");
  message.data.data32[2] = 0;
  message.data.data32[3] = FROM_APPLICATION;
  const xcb_window_t root = static_cast<xcb_window_t>(DefaultRootWindow(p_display));
  xcb_send_event(p_connection, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  return xcb_flush(p_connection) > 0;
}

bool DisplayPlatform::watchExposures(const sf::Window& window) {
  stopWatching();
  ::Display* p_watch = XOpenDisplay(nullptr);
  if (p_watch == nullptr)
    return false;
  const ::Window id = nativeId(window);
  int opcode = 0;
  int first_event = 0;
  int first_error = 0;
  if (XQueryExtension(p_watch, "GLX", &opcode, &first_event, &first_error))
    g_glx_first_error = first_error;
  installErrorHandler();
  g_watched_window = id;
  // Each client selects its own events on a window: the window library's
  // stay as they are.
  XSelectInput(p_watch, id, ExposureMask | StructureNotifyMask);
  XSync(p_watch, False);
  m_p_watch = p_watch;
  m_watched = id;
  m_exposed = false;
  m_destroyed = false;
  return true;
}

void DisplayPlatform::readWatch() {
  ::Display* p_watch = static_cast<::Display*>(m_p_watch);
  if (p_watch == nullptr)
    return;
  while (XPending(p_watch) > 0) {
    XEvent event;
    XNextEvent(p_watch, &event);
    m_exposed = m_exposed || event.type == Expose || event.type == MapNotify;
    if (event.type == DestroyNotify && event.xdestroywindow.window == m_watched) {
      m_destroyed = true;
      g_lost_window = m_watched;
    }
  }
}

bool DisplayPlatform::takeExposures() {
  readWatch();
  const bool exposed = m_exposed;
  m_exposed = false;
  return exposed;
}

bool DisplayPlatform::windowLost() {
  readWatch();
  return m_watched != 0 && (m_destroyed || g_lost_window.load() == m_watched);
}

void DisplayPlatform::stopWatching() {
  if (m_p_watch != nullptr)
    XCloseDisplay(static_cast<::Display*>(m_p_watch));
  m_p_watch = nullptr;
  // Errors about a window lost may still come, as the window library lets
  // go of it: they stay kept back.
  if (g_watched_window.load() == m_watched)
    g_watched_window = 0;
  m_watched = 0;
  m_exposed = false;
  m_destroyed = false;
}

}  // namespace qw
