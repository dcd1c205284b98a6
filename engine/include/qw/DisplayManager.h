#pragma once

#include <memory>
#include <string>
#include <vector>

#include <qw/CodePage.h>
#include <qw/Color.h>
#include <qw/FrameBuffer.h>
#include <qw/Manager.h>
#include <qw/Rgb.h>
#include <qw/Vector.h>
#include <qw/detail/SaveMacros.h>

namespace sf {
class RenderWindow;
class Color;
class Image;
}  // namespace sf

namespace qw {

const std::string WINDOW_TITLE_DEFAULT = "Quillwing";
const std::string FONT_FILE_DEFAULT = "qw-font.ttf";

/// Owns the one window: a grid of 128 x 48 character cells of 8 x 16 logical
/// pixels, drawn in cells of w x 2w window pixels (w = 8 in a 1024 x 768
/// window; see getCellScale()).
/// drawCh() queues a cell in the frame buffer; swapBuffers() has the renderer
/// paint the queue in order (each cell's background rectangle, then its glyph,
/// looking exactly as an sf::RectangleShape and a one-character bold sf::Text
/// of SFML 2.5 drawn per cell, on SFML 3 too), shows the frame and starts the next one on a cleared
/// background. A frame the same as the one on screen (same cells, same clear
/// colour, nothing painted since) is not painted nor shown again, except when
/// the X server says the window lost its pixels (mapped again, uncovered): the
/// next step shows it. Once in 30 repeats it is shown anyway.
class DisplayManager : public Manager {
 public:
  static DisplayManager& getInstance();
  ~DisplayManager() override;

  DisplayManager(const DisplayManager&) = delete;
  DisplayManager& operator=(const DisplayManager&) = delete;

  /// Opens the window in the middle of the desktop, titled getWindowTitle(),
  /// and loads the font: FONT_FILE_DEFAULT in the working directory when it is
  /// there; else the game's own font file when it named one (a missing one
  /// fails); else the font installed with the engine
  /// (`PREFIX/share/qw/qw-font.ttf`, PREFIX as configured when the engine was
  /// built), else the one of the build tree it was built in. -1 with an ERROR line and one line
  /// on standard error when no window can be made (no display included) or the
  /// font fails to load.
  int startUp() override;
  void shutDown() override;

  /// The font file (a path relative to the working directory, or absolute) to
  /// load when the working directory has no FONT_FILE_DEFAULT; "" (the
  /// default) for the engine's installed font. 0; once started up (or after a
  /// start-up that made the window), -1 with a WARNING and nothing changed.
  int setFontFile(std::string font_file);
  std::string getFontFile() const;
  /// The window's title, WINDOW_TITLE_DEFAULT unless set. 0; once started up
  /// (or after a start-up that made the window), -1 with a WARNING and nothing
  /// changed.
  int setWindowTitle(std::string title);
  std::string getWindowTitle() const;
  /// The multiple k of 1024 x 768 pixels the window opens at: 0 (the
  /// default) picks the largest whose size fits 90 % of the monitor it opens
  /// on (1 on 1080p and 1440p screens, 2 on 3840 x 2160, 3 on 5120 x 2880).
  /// 0; -1 with a WARNING and nothing changed for k below 0, or once started
  /// up (or after a start-up that made the window).
  int setWindowScale(int k);
  int getWindowScale() const;
  /// The width in window pixels of a cell as drawn now (8 at 1024 x 768; a
  /// cell is twice as high): the largest whole number for which the grid
  /// fits the window, at least 4. The grid is centred, the margins painted
  /// in the background colour. getHorizontalPixels(), charWidth() and the
  /// other conversions stay in the logical 1024 x 768 pixels.
  int getCellScale() const;

  /// Borderless full screen on the monitor the window is on (true), or back
  /// to the window of the size and place it had before (false). Under a
  /// window manager that does full screen, it is asked to, and the window
  /// follows the size it gives (a step or two later); otherwise the window
  /// is made anew. What a caller kept of getWindow() (its size, a view, its
  /// X id) must be asked again; the frame, the world and the input go on.
  /// 0 (also when it already is as asked); -1 without a window.
  int setFullScreen(bool full_screen);
  bool isFullScreen() const;
  /// Whether F11 and Alt+Enter toggle full screen (true, the default); while
  /// they do, their presses are not delivered to the game as key events.
  void setFullScreenKeys(bool enabled);
  bool getFullScreenKeys() const;

  /// Queues one character for the frame, in the cell at `world_pos` (cells,
  /// x to the right and y down from the top-left cell, fractions allowed), on
  /// a rectangle of the background colour: every character, a space too,
  /// hides what was drawn in its cell before. A colour outside 0..7 draws
  /// white with a WARNING line. 0, or -1 and nothing drawn without a window.
  int drawCh(Vector world_pos, char ch, Color color) const;
  /// Draws `str` on one row, one drawCh() per byte, placed by `just` (see
  /// Justification). 0 (an empty string draws nothing), or -1 without a
  /// window.
  int drawString(Vector world_pos, std::string str, Justification just, Color color) const;

  /// Queues one cell as drawCh() does, with a glyph colour and a background
  /// colour of its own: the cell's rectangle is filled with `bg`, the glyph of
  /// code point `ch` drawn in `fg`. A code point the font has no glyph for
  /// draws the font's replacement glyph (with one WARNING line a run). 0, or
  /// -1 and nothing drawn without a window.
  int drawCell(Vector world_pos, char32_t ch, Rgb fg, Rgb bg) const;
  /// Draws the UTF-8 string `utf8` on one row, one drawCell() per code point
  /// (a malformed byte draws U+FFFD), placed by `just` with the length in code
  /// points. 0, or -1 without a window.
  int drawString(Vector world_pos, const std::string& utf8, Justification just, Rgb fg,
                 Rgb bg) const;

  /// How drawCh(), the drawString() with a Color and frames turn bytes into
  /// characters: CodePage::Default unless set (CodePage::Cp437 draws bytes 1
  /// to 31 and 128 to 255 as the IBM PC's glyphs). Applies to cells drawn
  /// after it. 0.
  int setCodePage(CodePage code_page);
  CodePage getCodePage() const;

  /// 0 for 0..7; otherwise the background becomes white, with a WARNING, and -1.
  int setBackgroundColor(Color new_color);
  /// The colour drawCh() fills a cell's rectangle with (BLACK unless set).
  Color getBackgroundColor() const;

  /// Paints the frame, shows it and clears to the background colour.
  /// -1 without a window.
  int swapBuffers();

  /// Paints the queued cells into the back buffer, over what it holds, and
  /// empties the queue, without showing the frame (swapBuffers() starts with
  /// this); an empty queue paints nothing. -1 without a window.
  int renderFrame();
  /// A copy of the window's back buffer (1024 x 768 pixels), as painted so far;
  /// an empty image without a window. For tests of the renderer.
  sf::Image captureFrame() const;

  int getHorizontal() const;
  int getVertical() const;
  int getHorizontalPixels() const;
  int getVerticalPixels() const;

  /// Null before startUp() and after shutDown(). What a caller draws into it
  /// stays under the next frame's cells as if they were drawn over it one by one.
  /// Its view, set again at every resize and full-screen toggle, is in window
  /// pixels from the grid's corner: cell (x, y) at (x w, 2 y w), w being
  /// getCellScale(); a caller that sets its own view puts this one back.
  sf::RenderWindow* getWindow() const;

  sf::Color mapQuillwingColorToSFMLColor(Color color) const;
  bool isQuillwingColorValid(Color color) const;

  /// The cells queued for the frame being built, in drawing order.
  const std::vector<Cell>& getFrameCells() const;
  /// The characters of the frame being built in the given cell rectangle, rows
  /// joined by '\n'; the last character drawn in a cell wins, ' ' where none.
  std::string frameAsText(int left, int top, int width, int height) const;

 private:
  friend struct DisplayInternals;
  DisplayManager();

  struct Impl;
  std::unique_ptr<Impl> m_p_impl;
  std::string m_window_title = WINDOW_TITLE_DEFAULT;
  std::string m_font_file;  ///< the game's; "" for the engine's font
  int m_window_horizontal_chars = 128;
  int m_window_vertical_chars = 48;
  int m_window_horizontal_pixels = 1024;
  int m_window_vertical_pixels = 768;
  Color m_background_color = BLACK;
  CodePage m_code_page = CodePage::Default;
  mutable FrameBuffer m_frame;
};

/// Cell size in pixels (8 x 16) and conversions between cells and pixels.
float charHeight();
float charWidth();
Vector spacesToPixels(Vector spaces);
Vector pixelsToSpaces(Vector pixels);

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
