#include <SFML/Graphics.hpp>
#include <array>
#include <string>
#include <unordered_set>
#include <utility>

#include <qw/DisplayManager.h>
#include <qw/LogManager.h>
#include <qw/utility.h>

#include "DisplayCompat.h"
#include "DisplayInternals.h"
#include "DisplayPlatform.h"
#include "FontSearch.h"
#include "FrameClip.h"
#include "LibraryMessagesToLog.h"
#include "WindowLayout.h"
#include "render/CellGeometry.h"
#include "render/GraphicsCompat.h"
#include "render/Renderer.h"

namespace qw {

namespace {

// Bits per pixel an X screen needs for the window.
const int SCREEN_DEPTH_MIN = 24;

}  // namespace

struct DisplayManager::Impl {
  sf::RenderWindow* p_window = nullptr;  // owned
  sf::Font font;
  DisplayPlatform platform;
  Renderer renderer;
  FrameClip frame_clip;
  bool loss_said = false;
  CellGeometry geometry;
  // By byte: the code point drawCh() draws, in the code page set.
  std::array<char32_t, 256> code_of{};
  // hasGlyph() may load glyphs (on SFML 2.5): into a font of its own, so that
  // the display font's page keeps the layout a literal drawing's font gives it
  // (off the pixel grid, a glyph's filtered texels depend on it).
  sf::Font probe_font;
  std::array<bool, 256> low_held{};   // code points below 256 the font holds
  std::unordered_set<char32_t> held;  // and the others
  bool told_missing_glyph = false;

  // Whether `code` is known to be held, or draws nothing (whitespace).
  bool knowsHeld(char32_t code) const {
    if (code < low_held.size())
      return low_held[code] || code == U' ' || code == U'\t' || code == U'\n' || code == U'\r';
    return held.count(code) != 0;
  }
  void setHeld(char32_t code) {
    if (code < low_held.size())
      low_held[code] = true;
    else
      held.insert(code);
  }

  int window_scale = 0;  // asked for before start-up; 0 to pick
  GridLayout layout;     // of the window's size when laid out
  sf::Vector2u laid_out_size;
  bool full_screen = false;
  bool managed_full_screen = false;  // kept in full screen by the window manager
  bool full_screen_keys = true;
  bool key_repeat = true;            // as the input manager set it
  WindowPosition windowed_position;  // the window's before full screen
  sf::Vector2u windowed_size;

  // Lays the grid out in the window at its present size: the window's view
  // puts the grid's pixel (0, 0) at the grid's corner, and the renderer draws
  // cells of the layout's scale.
  void layOut() {
    const sf::Vector2u size = p_window->getSize();
    laid_out_size = size;
    const int width = static_cast<int>(size.x);
    const int height = static_cast<int>(size.y);
    layout = gridLayout(width, height);
    sf::View view;
    view.setSize(sf::Vector2f(static_cast<float>(width), static_cast<float>(height)));
    view.setCenter(sf::Vector2f(static_cast<float>(width) / 2 - static_cast<float>(layout.x),
                                static_cast<float>(height) / 2 - static_cast<float>(layout.y)));
    p_window->setView(view);
    CellGeometry scaled;
    scaled.columns = GRID_COLUMNS;
    scaled.rows = GRID_ROWS;
    scaled.window_width = GRID_COLUMNS * layout.scale;
    scaled.window_height = 2 * GRID_ROWS * layout.scale;
    renderer.attach(*p_window, font, scaled);
  }

  // Makes the window anew at `position`, `width` x `height` pixels (borderless
  // or not), with the settings the old one had; the renderer and the
  // exposure watch follow it. False when no window could be made.
  bool remake(WindowPosition position, int width, int height, bool borderless,
              const std::string& title) {
    renderer.detach();
    platform.stopWatching();
    const bool probed = platform.openProbe();
    if (probed)
      platform.startPlacing(position, width, height);
    DisplayPlatform::remake(*p_window, width, height, title, borderless);
    platform.stopPlacing();
    platform.closeProbe();
    if (!p_window->isOpen())
      return false;
    DisplayPlatform::place(*p_window, position);
    platform.watchExposures(*p_window);
    p_window->setMouseCursorVisible(false);
    p_window->setVerticalSyncEnabled(true);
    p_window->setKeyRepeatEnabled(key_repeat);
    layOut();
    return true;
  }

  // Lays the grid out again when the window has another size than when it
  // was laid out; true then.
  bool followWindowSize() {
    if (p_window == nullptr || p_window->getSize() == laid_out_size)
      return false;
    layOut();
    return true;
  }
};

DisplayManager::DisplayManager() : m_p_impl(new Impl) {
  setType("DisplayManager");
  setCodePage(CodePage::Default);
  m_p_impl->frame_clip.setWindow(m_window_horizontal_chars, m_window_vertical_chars,
                                 m_window_horizontal_pixels, m_window_vertical_pixels);
}

DisplayManager::~DisplayManager() {
  // Only a failed font load leaves a window without a started manager (and so
  // without a shutDown()); release it with the rest.
  m_p_impl->renderer.detach();
  delete m_p_impl->p_window;
  m_p_impl->p_window = nullptr;
}

DisplayManager& DisplayManager::getInstance() {
  // Built on the first call, so other code can ask for it without depending on the order of static
  // initialization.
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
  const ScreenArea screen = impl.platform.screenArea();
  const std::vector<ScreenArea> monitors = impl.platform.monitors();
  const int k =
      impl.window_scale > 0 ? impl.window_scale : openingScale(openingArea(screen, monitors));
  const int width = k * m_window_horizontal_pixels;
  const int height = k * m_window_vertical_pixels;
  const WindowPosition position = windowPosition(screen, monitors, width, height);
  impl.platform.startPlacing(position, width, height);
  impl.p_window =
      makeWindow(sf::Vector2u(static_cast<unsigned int>(width), static_cast<unsigned int>(height)),
                 m_window_title)
          .release();
  impl.platform.stopPlacing();
  impl.platform.closeProbe();
  if (!impl.p_window->isOpen()) {
    delete impl.p_window;
    impl.p_window = nullptr;
    log.writeLog(ERROR, "Unable to allocate game window.");
    log.writeStderr("cannot open a window on the X display '%s'; %s has the details",
                    DisplayPlatform::displayName().c_str(), log.getLogFileName().c_str());
    return -1;
  }
  DisplayPlatform::place(*impl.p_window, position);
  impl.platform.watchExposures(*impl.p_window);
  impl.p_window->setMouseCursorVisible(false);
  impl.p_window->setVerticalSyncEnabled(true);
  DisplayPlatform::keepGlDriverLoaded();
  // The logical geometry: what glyphs are held is asked at its character size.
  CellGeometry geometry;
  geometry.columns = m_window_horizontal_chars;
  geometry.rows = m_window_vertical_chars;
  geometry.window_width = m_window_horizontal_pixels;
  geometry.window_height = m_window_vertical_pixels;
  impl.geometry = geometry;
  impl.low_held.fill(false);
  impl.held.clear();
  impl.layOut();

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
  // Without a probe font nothing is said of missing glyphs.
  impl.told_missing_glyph = !openFont(impl.probe_font, font_file);
  if (font_file != FONT_FILE_DEFAULT)
    log.writeLog(INFO, "DisplayManager uses the font file '%s'.", font_file.c_str());
  // A text loads these two glyphs before its own (for its strike-through and
  // space widths). Loading them first here as well gives the page texture the
  // layout per-cell texts would give it, so that glyphs off the pixel grid,
  // sampled between texels, blend exactly the same texels.
  const unsigned int glyph_size = 2 * static_cast<unsigned int>(impl.layout.scale);
  static_cast<void>(impl.font.getGlyph(U'x', glyph_size, true));
  static_cast<void>(impl.font.getGlyph(U' ', glyph_size, true));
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

int DisplayManager::setWindowScale(int k) {
  LogManager& log = LogManager::getInstance();
  if (isStarted() || m_p_impl->p_window != nullptr) {
    log.writeLog(WARNING, "qw::DisplayManager::setWindowScale() - Already started. Ignoring %d.",
                 k);
    return -1;
  }
  if (k < 0) {
    log.writeLog(WARNING, "qw::DisplayManager::setWindowScale() - Scale %d is below 0. Ignoring.",
                 k);
    return -1;
  }
  m_p_impl->window_scale = k;
  return 0;
}

int DisplayManager::getWindowScale() const {
  return m_p_impl->window_scale;
}

int DisplayManager::getCellScale() const {
  return m_p_impl->layout.scale;
}

int DisplayManager::setFullScreen(bool full_screen) {
  Impl& impl = *m_p_impl;
  if (impl.p_window == nullptr)
    return -1;
  if (full_screen == impl.full_screen)
    return 0;
  LogManager& log = LogManager::getInstance();
  const bool probed = impl.platform.openProbe();
  // Under a window manager that does full screen, it is asked to: it takes
  // the frame away, covers the monitor and gives back the earlier size and
  // place, on the same window (which follows its size as after a resize).
  const bool by_manager =
      full_screen ? probed && impl.platform.managerDoesFullScreen() : impl.managed_full_screen;
  if (by_manager) {
    const bool asked = probed && impl.platform.askFullScreen(*impl.p_window, full_screen);
    impl.platform.closeProbe();
    if (!asked) {
      log.writeLog(ERROR,
                   "qw::DisplayManager::setFullScreen() - Unable to ask the window manager.");
      return -1;
    }
    log.writeLog(INFO, full_screen ? "DisplayManager asks the window manager for full screen."
                                   : "DisplayManager asks the window manager for the window back.");
    impl.full_screen = full_screen;
    impl.managed_full_screen = full_screen;
    return 0;
  }
  bool made = false;
  if (full_screen) {
    const sf::Vector2i at = impl.p_window->getPosition();
    impl.windowed_position = WindowPosition{at.x, at.y};
    impl.windowed_size = impl.p_window->getSize();
    if (!probed)
      return -1;
    const ScreenArea monitor =
        monitorOf(impl.platform.screenArea(), impl.platform.monitors(), impl.windowed_position,
                  static_cast<int>(impl.windowed_size.x), static_cast<int>(impl.windowed_size.y));
    made = impl.remake(WindowPosition{monitor.x, monitor.y}, monitor.width, monitor.height, true,
                       m_window_title);
    if (made)
      log.writeLog(INFO, "DisplayManager is in full screen, %d x %d pixels at (%d, %d).",
                   monitor.width, monitor.height, monitor.x, monitor.y);
  } else {
    made = impl.remake(impl.windowed_position, static_cast<int>(impl.windowed_size.x),
                       static_cast<int>(impl.windowed_size.y), false, m_window_title);
    if (made)
      log.writeLog(INFO, "DisplayManager is back in a window, %u x %u pixels.",
                   impl.windowed_size.x, impl.windowed_size.y);
  }
  if (!made) {
    log.writeLog(ERROR, "qw::DisplayManager::setFullScreen() - Unable to make the window anew.");
    return -1;
  }
  impl.full_screen = full_screen;
  return 0;
}

bool DisplayManager::isFullScreen() const {
  return m_p_impl->full_screen;
}

void DisplayManager::setFullScreenKeys(bool enabled) {
  m_p_impl->full_screen_keys = enabled;
}

bool DisplayManager::getFullScreenKeys() const {
  return m_p_impl->full_screen_keys;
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
  impl.loss_said = false;
  impl.full_screen = false;
  impl.managed_full_screen = false;
  impl.key_repeat = true;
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
  m_frame.add(Cell{world_pos, m_p_impl->code_of[static_cast<unsigned char>(ch)], toRgb(color),
                   toRgb(m_background_color)});
  return 0;
}

int DisplayManager::drawCell(Vector world_pos, char32_t ch, Rgb fg, Rgb bg) const {
  Impl& impl = *m_p_impl;
  if (impl.p_window == nullptr)
    return -1;
  if (!impl.told_missing_glyph && !impl.knowsHeld(ch)) {
    if (hasGlyph(impl.probe_font, ch, impl.geometry.glyphSize())) {
      impl.setHeld(ch);
    } else {
      impl.told_missing_glyph = true;
      LogManager::getInstance().writeLog(
          WARNING,
          "qw::DisplayManager::drawCell() - The font has no glyph for U+%04X. Drawing its "
          "replacement glyph; other glyphs it lacks are not logged.",
          static_cast<unsigned int>(ch));
    }
  }
  m_frame.add(Cell{world_pos, ch, fg, bg});
  return 0;
}

int DisplayManager::drawString(Vector world_pos, const std::string& utf8, Justification just,
                               Rgb fg, Rgb bg) const {
  if (m_p_impl->p_window == nullptr)
    return -1;
  const std::u32string codes = decodeUtf8(utf8);
  const float length = static_cast<float>(codes.size());
  float x = world_pos.getX();
  if (just == JUSTIFY_CENTER)
    x -= length * 0.5f;
  else if (just == JUSTIFY_RIGHT)
    x -= length;
  for (std::size_t i = 0; i < codes.size(); i++)
    drawCell(Vector(x + static_cast<float>(i), world_pos.getY()), codes[i], fg, bg);
  return 0;
}

int DisplayManager::setCodePage(CodePage code_page) {
  m_code_page = code_page;
  for (int byte = 0; byte < 256; byte++) {
    const char c = static_cast<char>(byte);
    m_p_impl->code_of[static_cast<std::size_t>(byte)] =
        code_page == CodePage::Cp437 && (byte >= 128 || (byte >= 1 && byte <= 31))
            ? cp437CodePoint(static_cast<unsigned char>(byte))
            : static_cast<char32_t>(sf::String(c)[0]);
  }
  return 0;
}

CodePage DisplayManager::getCodePage() const {
  return m_code_page;
}

int DisplayManager::drawString(Vector world_pos, std::string str, Justification just,
                               Color color) const {
  if (m_p_impl->p_window == nullptr)
    return -1;
  // The text takes one cell per char. "abcd" at x = 10 starts at 8 when centered and at 6 when
  // right-justified, where its last character is at 9. An odd length centers on a half: "abc"
  // starts at 8.5.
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
    // A refused color still changes the background: it becomes WHITE, and the caller gets -1.
    m_background_color = WHITE;
    LogManager::getInstance().writeLog(
        WARNING, "Invalid color provided. Using default quillwing color for window background.");
    return -1;
  }
  m_background_color = new_color;
  return 0;
}

Color DisplayManager::getBackgroundColor() const {
  return m_background_color;
}

int DisplayManager::renderFrame() {
  if (m_p_impl->p_window == nullptr)
    return -1;
  // Uses paint() rather than present() and passes no background color. The cells are used up, so a
  // following swapBuffers() does not get them again.
  m_p_impl->renderer.paint(m_frame.getCells());
  m_frame.clear();
  return 0;
}

int DisplayManager::swapBuffers() {
  Impl& impl = *m_p_impl;
  if (impl.p_window == nullptr)
    return -1;
  impl.followWindowSize();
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
  // Must run before the window's pixels are copied below.
  m_p_impl->renderer.settle();
  sf::Texture texture;
  // The texture takes the window's size because update() copies the whole window into it. If it
  // cannot be made, the result is an empty image.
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

bool DisplayInternals::windowLost(DisplayManager& display) {
  DisplayManager::Impl& impl = *display.m_p_impl;
  if (impl.p_window == nullptr || !impl.platform.windowLost())
    return false;
  if (!impl.loss_said) {
    impl.loss_said = true;
    LogManager& log = LogManager::getInstance();
    log.writeLog(WARNING,
                 "qw::DisplayManager - The window was destroyed by another X client. Ending the "
                 "game as if it were closed.");
    log.writeStderr("the game window was destroyed by another X client; the game ends");
  }
  return true;
}

void DisplayInternals::setKeyRepeat(DisplayManager& display, bool enabled) {
  DisplayManager::Impl& impl = *display.m_p_impl;
  impl.key_repeat = enabled;
  if (impl.p_window != nullptr)
    impl.p_window->setKeyRepeatEnabled(enabled);
}

void DisplayInternals::followWindowSize(DisplayManager& display) {
  display.m_p_impl->followWindowSize();
}

GridLayout DisplayInternals::layout(const DisplayManager& display) {
  return display.m_p_impl->layout;
}

Renderer& DisplayInternals::renderer(DisplayManager& display) {
  return display.m_p_impl->renderer;
}

void DisplayInternals::discardFrame(DisplayManager& display) {
  display.m_frame.clear();
}

FrameClip& DisplayInternals::frameClip(const DisplayManager& display) {
  return display.m_p_impl->frame_clip;
}

sf::Color DisplayManager::mapQuillwingColorToSFMLColor(Color color) const {
  return paletteColor(color);
}

bool DisplayManager::isQuillwingColorValid(Color color) const {
  // As an unsigned number a negative color becomes very large, so one comparison covers both ends
  // of the range. It relies on WHITE being the highest valid color.
  return static_cast<unsigned int>(color) <= static_cast<unsigned int>(WHITE);
}

const std::vector<Cell>& DisplayManager::getFrameCells() const {
  return m_frame.getCells();
}

std::string DisplayManager::frameAsText(int left, int top, int width, int height) const {
  return m_frame.asText(left, top, width, height);
}

// Pixels per row, computed in floats so that uneven sizes keep their fraction: 768 pixels over 24
// rows give 32, and 780 give 32.5.
float charHeight() {
  const DisplayManager& dm = DisplayManager::getInstance();
  return static_cast<float>(dm.getVerticalPixels()) / static_cast<float>(dm.getVertical());
}

float charWidth() {
  const DisplayManager& dm = DisplayManager::getInstance();
  return static_cast<float>(dm.getHorizontalPixels()) / static_cast<float>(dm.getHorizontal());
}

// With cells of 16 by 32 pixels, (2, 3) becomes (32, 96).
Vector spacesToPixels(Vector spaces) {
  return Vector(spaces.getX() * charWidth(), spaces.getY() * charHeight());
}

// The inverse, without rounding: with the same cells, pixel (40, 96) is (2.5, 3), so a caller that
// needs a whole cell must round.
Vector pixelsToSpaces(Vector pixels) {
  return Vector(pixels.getX() / charWidth(), pixels.getY() / charHeight());
}

}  // namespace qw
