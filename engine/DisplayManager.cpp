#include <SFML/Graphics.hpp>
#include <SFML/System/Err.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <streambuf>
#include <string>
#include <utility>

#include <qw/DisplayManager.h>
#include <qw/LogManager.h>
#include <qw/utility.h>

#include "DisplayInternals.h"
#include "DisplayPlatform.h"
#include "FontSearch.h"
#include "render/CellGeometry.h"
#include "render/GraphicsCompat.h"
#include "render/Renderer.h"

namespace qw {

namespace {

// Bits per pixel an X screen needs for the window.
const int SCREEN_DEPTH_MIN = 24;

// Sends what the graphics library writes to sf::err() into the log, one
// WARNING line "SFML: ..." per line; while the log is not started, to where
// it went before. Made once, after the stream and the log so that both
// outlive it; at exit it gives the stream its old buffer back, for library
// objects that still report while they are destroyed later. Locked: audio
// threads write too.
class LibraryMessagesToLog : public std::streambuf {
 public:
  static void install() { static LibraryMessagesToLog instance; }

 private:
  LibraryMessagesToLog() : m_log(LogManager::getInstance()), m_p_previous(sf::err().rdbuf()) {
    sf::err().rdbuf(this);
  }
  ~LibraryMessagesToLog() override {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_line.empty())
      writeLine();
    sf::err().rdbuf(m_p_previous);
  }

  int overflow(int ch) override {
    if (traits_type::eq_int_type(ch, traits_type::eof()))
      return traits_type::not_eof(ch);
    const char c = traits_type::to_char_type(ch);
    xsputn(&c, 1);
    return ch;
  }
  std::streamsize xsputn(const char* p_s, std::streamsize n) override {
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (std::streamsize i = 0; i < n; i++) {
      if (p_s[i] == '\n')
        writeLine();
      else
        m_line.push_back(p_s[i]);
    }
    return n;
  }

  void writeLine() {
    if (m_log.isStarted()) {
      m_log.writeLog(WARNING, "SFML: %s", m_line.c_str());
    } else if (m_p_previous != nullptr) {
      m_line.push_back('\n');
      m_p_previous->sputn(m_line.data(), static_cast<std::streamsize>(m_line.size()));
      m_p_previous->pubsync();
    }
    m_line.clear();
  }

  LogManager& m_log;
  std::streambuf* m_p_previous;
  std::mutex m_mutex;
  std::string m_line;
};

// What is wrong with a font file the program could read, judged by its table
// directory; "" when the file looks whole. The font library opens a file cut
// short as long as the tables it reads first are there.
std::string fontDataDefect(const std::string& data) {
  if (data.empty())
    return "the file is empty";
  const auto number = [&data](std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; i++)
      v = v << 8 | static_cast<unsigned char>(data[at + static_cast<std::size_t>(i)]);
    return v;
  };
  const std::string tag = data.substr(0, 4);
  if (data.size() < 12 || (tag != std::string("\0\1\0\0", 4) && tag != "true" && tag != "OTTO"))
    return "the file is not a TrueType font";
  // The directory: 12 bytes, then 16 per table (tag, checksum, offset, length).
  const std::uint64_t tables = number(4, 2);
  std::uint64_t needed = 12 + 16 * tables;
  for (std::uint64_t t = 0; t < tables && 12 + 16 * (t + 1) <= data.size(); t++)
    needed = std::max(needed, number(12 + 16 * t + 8, 4) + number(12 + 16 * t + 12, 4));
  if (needed > data.size())
    return "the file is cut short (" + std::to_string(data.size()) + " bytes, its tables need " +
           std::to_string(needed) + ")";
  return "";
}

// Reads a whole file into `data`; "" or the system's reason.
std::string readFontFile(const std::string& filename, std::string& data) {
  std::FILE* p_file = std::fopen(filename.c_str(), "rb");
  if (p_file == nullptr)
    return std::string(std::strerror(errno)) +
           (filename[0] == '/' ? "; put a TrueType font there"
                               : "; start the program in the folder that holds " + filename);
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, p_file)) > 0)
    data.append(buffer, got);
  const int read_error = std::ferror(p_file) ? errno : 0;
  std::fclose(p_file);
  return read_error != 0 ? std::string(std::strerror(read_error)) + "; put a TrueType font there"
                         : "";
}

// Why the font file cannot serve, for the person running the program: the
// system's reason when it cannot be read, else what its table directory
// shows to be wrong; "" when nothing is.
std::string fontFileProblem(const std::string& filename) {
  std::string data;
  const std::string unreadable = readFontFile(filename, data);
  if (!unreadable.empty())
    return unreadable;
  const std::string defect = fontDataDefect(data);
  return defect.empty() ? "" : defect + "; put a TrueType font there";
}

}  // namespace

struct DisplayManager::Impl {
  sf::RenderWindow* p_window = nullptr;  // owned
  sf::Font font;
  DisplayPlatform platform;
  Renderer renderer;
};

DisplayManager::DisplayManager() : m_p_impl(new Impl) {
  setType("DisplayManager");
}

DisplayManager::~DisplayManager() {
  // Only a failed font load leaves a window without a started manager (and so
  // without a shutDown()); release it with the rest.
  m_p_impl->renderer.detach();
  delete m_p_impl->p_window;
  m_p_impl->p_window = nullptr;
}

DisplayManager& DisplayManager::getInstance() {
  static DisplayManager instance;
  return instance;
}

int DisplayManager::startUp() {
  LogManager& log = LogManager::getInstance();
  if (isStarted()) {
    log.writeLog(INFO, "DisplayManager is already started.");
    return 0;
  }
  Impl& impl = *m_p_impl;
  if (impl.p_window != nullptr)
    return 0;

  LibraryMessagesToLog::install();
  if (!impl.platform.openProbe()) {
    log.writeLog(ERROR, "Unable to allocate game window.");
    const std::string name = DisplayPlatform::displayName();
    if (name.empty())
      log.writeStderr(
          "cannot open an X display: DISPLAY is not set; is an X server running? set DISPLAY");
    else
      log.writeStderr("cannot open the X display '%s'; is an X server running? set DISPLAY",
                      name.c_str());
    return -1;
  }
  // On a screen of fewer bits per pixel the server refuses the window
  // library's window (16), or the library crashes (8).
  const int depth = impl.platform.screenDepth();
  if (depth < SCREEN_DEPTH_MIN) {
    impl.platform.closeProbe();
    log.writeLog(ERROR, "Unable to allocate game window.");
    log.writeLog(ERROR,
                 "qw::DisplayManager::startUp() - The X screen has %d bits per pixel, fewer than "
                 "%d. Not opening the window.",
                 depth, SCREEN_DEPTH_MIN);
    log.writeStderr(
        "cannot open a window on the X display '%s': its screen has %d bits per pixel, the "
        "engine needs %d; start the X server with a %d-bit screen",
        DisplayPlatform::displayName().c_str(), depth, SCREEN_DEPTH_MIN, SCREEN_DEPTH_MIN);
    return -1;
  }
  const WindowPosition position =
      windowPosition(impl.platform.screenArea(), impl.platform.monitors(),
                     m_window_horizontal_pixels, m_window_vertical_pixels);
  impl.platform.startPlacing(position, m_window_horizontal_pixels, m_window_vertical_pixels);
  impl.p_window = makeWindow(sf::Vector2u(static_cast<unsigned int>(m_window_horizontal_pixels),
                                          static_cast<unsigned int>(m_window_vertical_pixels)),
                             m_window_title)
                      .release();
  impl.platform.stopPlacing();
  impl.platform.closeProbe();
  if (!impl.p_window->isOpen()) {
    delete impl.p_window;
    impl.p_window = nullptr;
    log.writeLog(ERROR, "Unable to allocate game window.");
    log.writeStderr("cannot open a window on the X display '%s'; %s has the details",
                    DisplayPlatform::displayName().c_str(), LOGFILE_NAME.c_str());
    return -1;
  }
  DisplayPlatform::place(*impl.p_window, position);
  impl.platform.watchExposures(*impl.p_window);
  impl.p_window->setMouseCursorVisible(false);
  impl.p_window->setVerticalSyncEnabled(true);
  DisplayPlatform::keepGlDriverLoaded();
  CellGeometry geometry;
  geometry.columns = m_window_horizontal_chars;
  geometry.rows = m_window_vertical_chars;
  geometry.window_width = m_window_horizontal_pixels;
  geometry.window_height = m_window_vertical_pixels;
  impl.renderer.attach(*impl.p_window, impl.font, geometry);

  std::string font_file = firstExistingFile(fontSearchOrder(m_font_file));
  if (font_file.empty())
    font_file = m_font_file.empty() ? FONT_FILE_DEFAULT : m_font_file;
  const bool font_loaded = openFont(impl.font, font_file);
  // A font the library opens may still be cut short: its later glyphs would
  // be garbage. Such a file fails as one the library refuses.
  const std::string font_problem = fontFileProblem(font_file);
  if (!font_loaded || !font_problem.empty()) {
    log.writeLog(ERROR, "Unable to load font file '%s'.", font_file.c_str());
    log.writeStderr("cannot load the font file '%s': %s", absolutePath(font_file).c_str(),
                    font_problem.empty() ? "the font data is damaged; put a TrueType font there"
                                         : font_problem.c_str());
    return -1;
  }
  if (font_file != FONT_FILE_DEFAULT)
    log.writeLog(INFO, "DisplayManager uses the font file '%s'.", font_file.c_str());
  // A text loads these two glyphs before its own (for its strike-through and
  // space widths). Loading them first here as well gives the page texture the
  // layout per-cell texts would give it, so that glyphs off the pixel grid,
  // sampled between texels, blend exactly the same texels.
  const unsigned int size = static_cast<unsigned int>(2 * std::min(charWidth(), charHeight()));
  static_cast<void>(impl.font.getGlyph(U'x', size, true));
  static_cast<void>(impl.font.getGlyph(U' ', size, true));
  Manager::startUp();
  log.writeLog(INFO, "DisplayManager is started up.");
  return 0;
}

int DisplayManager::setFontFile(std::string font_file) {
  if (isStarted() || m_p_impl->p_window != nullptr) {
    LogManager::getInstance().writeLog(
        WARNING, "qw::DisplayManager::setFontFile() - Already started. Ignoring '%s'.",
        font_file.c_str());
    return -1;
  }
  m_font_file = std::move(font_file);
  return 0;
}

std::string DisplayManager::getFontFile() const {
  return m_font_file;
}

int DisplayManager::setWindowTitle(std::string title) {
  if (isStarted() || m_p_impl->p_window != nullptr) {
    LogManager::getInstance().writeLog(
        WARNING, "qw::DisplayManager::setWindowTitle() - Already started. Ignoring '%s'.",
        title.c_str());
    return -1;
  }
  m_window_title = std::move(title);
  return 0;
}

std::string DisplayManager::getWindowTitle() const {
  return m_window_title;
}

void DisplayManager::shutDown() {
  LogManager& log = LogManager::getInstance();
  if (!isStarted()) {
    log.writeLog(INFO, "DisplayManager is already shut down.");
    return;
  }
  log.writeLog(INFO, "DisplayManager is shutting down.");
  Impl& impl = *m_p_impl;
  impl.renderer.detach();
  impl.platform.stopWatching();
  if (impl.p_window != nullptr) {
    impl.p_window->close();
    delete impl.p_window;
    impl.p_window = nullptr;
  }
  m_frame.clear();
  Manager::shutDown();
}

int DisplayManager::drawCh(Vector world_pos, char ch, Color color) const {
  if (m_p_impl->p_window == nullptr)
    return -1;
  if (!isQuillwingColorValid(color)) {
    LogManager::getInstance().writeLog(
        WARNING, "Invalid color provided. Using default quillwing color for character.");
    color = COLOR_DEFAULT;
  }
  m_frame.add(Cell{world_pos, ch, color, m_background_color});
  return 0;
}

int DisplayManager::drawString(Vector world_pos, std::string str, Justification just,
                               Color color) const {
  if (m_p_impl->p_window == nullptr)
    return -1;
  const float length = static_cast<float>(str.size());
  Vector start = world_pos;
  if (just == JUSTIFY_CENTER)
    start.setX(world_pos.getX() - length * 0.5f);
  else if (just == JUSTIFY_RIGHT)
    start.setX(world_pos.getX() - length);
  for (std::string::size_type i = 0; i < str.size(); i++)
    drawCh(Vector(start.getX() + static_cast<float>(i), start.getY()), str[i], color);
  return 0;
}

int DisplayManager::setBackgroundColor(Color new_color) {
  if (!isQuillwingColorValid(new_color)) {
    m_background_color = WHITE;
    LogManager::getInstance().writeLog(
        WARNING, "Invalid color provided. Using default quillwing color for window background.");
    return -1;
  }
  m_background_color = new_color;
  return 0;
}

int DisplayManager::renderFrame() {
  if (m_p_impl->p_window == nullptr)
    return -1;
  m_p_impl->renderer.paint(m_frame.getCells());
  m_frame.clear();
  return 0;
}

int DisplayManager::swapBuffers() {
  Impl& impl = *m_p_impl;
  if (impl.p_window == nullptr)
    return -1;
  if (impl.platform.takeExposures())
    impl.renderer.windowExposed();
  impl.renderer.present(m_frame.getCells(), m_background_color);
  m_frame.clear();
  return 0;
}

sf::Image DisplayManager::captureFrame() const {
  sf::RenderWindow* p_window = m_p_impl->p_window;
  // No texture without a window: it would make an OpenGL context of its own.
  if (p_window == nullptr)
    return sf::Image();
  m_p_impl->renderer.settle();
  sf::Texture texture;
  if (!makeTexture(texture, p_window->getSize()))
    return sf::Image();
  texture.update(*p_window);
  return texture.copyToImage();
}

int DisplayManager::getHorizontal() const {
  return m_window_horizontal_chars;
}
int DisplayManager::getVertical() const {
  return m_window_vertical_chars;
}
int DisplayManager::getHorizontalPixels() const {
  return m_window_horizontal_pixels;
}
int DisplayManager::getVerticalPixels() const {
  return m_window_vertical_pixels;
}

sf::RenderWindow* DisplayManager::getWindow() const {
  // The caller may draw into it: the back buffer is no longer what the
  // renderer painted.
  m_p_impl->renderer.invalidate();
  return m_p_impl->p_window;
}

sf::RenderWindow* DisplayInternals::eventWindow(const DisplayManager& display) {
  return display.m_p_impl->p_window;
}

Renderer& DisplayInternals::renderer(DisplayManager& display) {
  return display.m_p_impl->renderer;
}

sf::Color DisplayManager::mapQuillwingColorToSFMLColor(Color color) const {
  return paletteColor(color);
}

bool DisplayManager::isQuillwingColorValid(Color color) const {
  return static_cast<unsigned int>(color) <= static_cast<unsigned int>(WHITE);
}

const std::vector<Cell>& DisplayManager::getFrameCells() const {
  return m_frame.getCells();
}

std::string DisplayManager::frameAsText(int left, int top, int width, int height) const {
  return m_frame.asText(left, top, width, height);
}

float charHeight() {
  const DisplayManager& dm = DisplayManager::getInstance();
  return static_cast<float>(dm.getVerticalPixels()) / static_cast<float>(dm.getVertical());
}

float charWidth() {
  const DisplayManager& dm = DisplayManager::getInstance();
  return static_cast<float>(dm.getHorizontalPixels()) / static_cast<float>(dm.getHorizontal());
}

Vector spacesToPixels(Vector spaces) {
  return Vector(spaces.getX() * charWidth(), spaces.getY() * charHeight());
}

Vector pixelsToSpaces(Vector pixels) {
  return Vector(pixels.getX() / charWidth(), pixels.getY() / charHeight());
}

}  // namespace qw
