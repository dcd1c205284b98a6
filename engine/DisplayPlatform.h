#pragma once

#include <string>

namespace sf {
class Window;
}

namespace qw {

// What the display needs from the system beneath the window library: whether
// an X server answers, the OpenGL driver kept loaded, and the window placed
// where the user sees it. Used by the display manager only.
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

  // Moves the window to the middle of the desktop (its top-left corner at
  // (0, 0) at least): some window library versions open it half off screen.
  static void centre(sf::Window& window);

 private:
  void* m_p_display = nullptr;  // the probe's X connection (::Display*)
};

}  // namespace qw
