#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "WindowPlacement.h"

namespace sf {
class Context;
class Window;
}  // namespace sf

namespace qw {

// What the display needs from the system beneath the window library: whether
// an X server answers and can show the window, the OpenGL driver kept
// loaded, the window placed where the user sees it, and word of when it must
// be drawn again and of its loss. Used by the display manager only.
class DisplayPlatform {
 public:
  DisplayPlatform() = default;
  ~DisplayPlatform();
  DisplayPlatform(const DisplayPlatform&) = delete;
  DisplayPlatform& operator=(const DisplayPlatform&) = delete;

  // Connects to the X server named by DISPLAY; false when none answers (the
  // window library would abort the process). The connection stays open until
  // closeProbe(): an X server may reset when its last client leaves, refusing
  // new ones meanwhile, so keep it until the window has its own.
  bool openProbe();
  void closeProbe();
  // The X display a probe connects to ("" when DISPLAY is not set).
  static std::string displayName();

  // Keeps the window's OpenGL driver (a "*_dri.so" module) loaded until the
  // process ends. Unloaded with the last X connection at exit, the tables it
  // builds while drawing would lose their only references, and leak checkers
  // report them with stacks that name no module.
  static void keepGlDriverLoaded();

  // Bits per pixel of the probe's default X screen; 0 without a probe.
  int screenDepth() const;
  // The probe's default X screen, and the monitors XRandR lists on it (none
  // without XRandR 1.5 or a probe).
  ScreenArea screenArea() const;
  std::vector<ScreenArea> monitors() const;

  // Until stopPlacing(), the window the window library makes at `width` x
  // `height` pixels is moved to `position` as soon as it exists, from a
  // thread of its own on the probe's connection. The window library may make
  // its window off the screen (SFML 2.5 below a wide, short one) and then
  // wait, inside its constructor, for it to be seen. Its window is told from
  // others by the connection that makes it (the library's own, found through
  // an OpenGL context of the library made here and kept until stopPlacing()):
  // windows of other programs made meanwhile stay where they are. False, and
  // nothing is moved, when that connection cannot be found.
  bool startPlacing(WindowPosition position, int width, int height);
  // The same for the windows of the connection `maker`.
  void startPlacing(WindowPosition position, int width, int height, ClientIds maker);
  void stopPlacing();
  // The resource ids of an X connection (a ::Display*).
  static ClientIds connectionIds(void* p_display);

  static void place(sf::Window& window, WindowPosition position);
  // Whether a window manager runs on the probe's screen that puts a window
  // in full screen when asked (it lists _NET_WM_STATE_FULLSCREEN among what
  // it supports, on a check window that is still there). False without a
  // probe.
  bool managerDoesFullScreen() const;
  // Asks the window manager, on the probe's connection, to put `window` in
  // full screen on the monitor it is on (true), or to give it back its
  // earlier size and place (false): the EWMH client message. The window
  // stays the same; the manager answers by moving and resizing it. False
  // without a probe.
  bool askFullScreen(const sf::Window& window, bool full_screen) const;
  // Makes the window anew at `width` x `height` pixels, titled `title`: with
  // a title bar and a resize border, or `borderless` (for full screen). The
  // window library gives the new window its own X id, events and OpenGL
  // context, and forgets the old one's settings (key repeat, pointer, sync).
  static void remake(sf::Window& window, int width, int height, const std::string& title,
                     bool borderless);

  // Hears, on a connection of its own, when the X server asks `window` to be
  // drawn again: mapped, uncovered or grown (its pixels lost, as on a desktop
  // without a compositor), and when another client destroys it. False when
  // no X server answers.
  bool watchExposures(const sf::Window& window);
  // Whether such a request came since the last call; never waits.
  bool takeExposures();
  void stopWatching();

  // Whether the watched window is gone: destroyed by another client (seen by
  // the watch, or as the X server's refusal of a request on it). The X
  // errors about a window gone are kept from Xlib's default handler, which
  // would end the process; every other error still reaches the handler that
  // was in place before. Never waits.
  bool windowLost();

 private:
  void placeCreatedWindows(WindowPosition position, int width, int height, ClientIds maker);
  void readWatch();

  void* m_p_display = nullptr;               // the probe's X connection (::Display*)
  void* m_p_watch = nullptr;                 // the exposure watch's X connection (::Display*)
  std::unique_ptr<sf::Context> m_p_context;  // the window library's connection, while placing
  std::thread m_placer;
  std::atomic<bool> m_placing{false};
  unsigned long m_watched = 0;  // the watched window's X id
  bool m_exposed = false;       // heard by readWatch(), not yet taken
  bool m_destroyed = false;
};

}  // namespace qw
