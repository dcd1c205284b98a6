#include "DisplayPlatform.h"

#include <dlfcn.h>
#include <link.h>

#include <SFML/Window.hpp>
#include <algorithm>
#include <cstring>

// Last: Xlib defines macros (None, Bool, Status...) that clash with C++ names.
#include <X11/Xlib.h>

namespace qw {

DisplayPlatform::~DisplayPlatform() {
  closeProbe();
}

bool DisplayPlatform::openProbe() {
  if (m_p_display == nullptr)
    m_p_display = XOpenDisplay(nullptr);
  return m_p_display != nullptr;
}

void DisplayPlatform::closeProbe() {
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
        if (p_info->dlpi_name != nullptr && std::strstr(p_info->dlpi_name, "_dri.so") != nullptr)
          dlopen(p_info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

void DisplayPlatform::centre(sf::Window& window) {
  const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
#if SFML_VERSION_MAJOR >= 3
  const sf::Vector2i screen(static_cast<int>(desktop.size.x), static_cast<int>(desktop.size.y));
#else
  const sf::Vector2i screen(static_cast<int>(desktop.width), static_cast<int>(desktop.height));
#endif
  const sf::Vector2i size(static_cast<int>(window.getSize().x),
                          static_cast<int>(window.getSize().y));
  window.setPosition(
      sf::Vector2i(std::max(0, (screen.x - size.x) / 2), std::max(0, (screen.y - size.y) / 2)));
}

}  // namespace qw
