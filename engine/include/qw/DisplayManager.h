#pragma once

#include <memory>
#include <string>
#include <vector>

#include <qw/Color.h>
#include <qw/FrameBuffer.h>
#include <qw/Manager.h>
#include <qw/Vector.h>

namespace sf {
class RenderWindow;
class Color;
class Image;
}  // namespace sf

namespace qw {

const std::string WINDOW_TITLE_DEFAULT = "Quillwing";
const std::string FONT_FILE_DEFAULT = "qw-font.ttf";

// Owns the one window: a grid of 128 x 48 character cells of 8 x 16 pixels.
// drawCh() queues a cell in the frame buffer; swapBuffers() has the renderer
// paint the queue in order (each cell's background rectangle, then its glyph,
// looking exactly as an sf::RectangleShape and a one-character bold sf::Text
// drawn per cell), shows the frame and starts the next one on a cleared
// background. A frame the same as the one on screen (same cells, same clear
// colour, nothing painted since) is not painted nor shown again, except every
// other repeat (a window uncovered gets its picture back within two steps).
class DisplayManager : public Manager {
 public:
  static DisplayManager& getInstance();
  ~DisplayManager() override;

  DisplayManager(const DisplayManager&) = delete;
  DisplayManager& operator=(const DisplayManager&) = delete;

  // Opens the window in the middle of the desktop and loads
  // FONT_FILE_DEFAULT. -1 with an ERROR line when no window can be made (no
  // display included) or the font fails to load.
  int startUp() override;
  void shutDown() override;

  // Positions in cells. -1 and nothing drawn without a window.
  int drawCh(Vector world_pos, char ch, Color color) const;
  int drawString(Vector world_pos, std::string str, Justification just, Color color) const;

  // 0 for 0..7; otherwise the background becomes white, with a WARNING, and -1.
  int setBackgroundColor(Color new_color);

  // Paints the frame, shows it and clears to the background colour.
  // -1 without a window.
  int swapBuffers();

  // Paints the queued cells into the back buffer, over what it holds, and
  // empties the queue, without showing the frame (swapBuffers() starts with
  // this); an empty queue paints nothing. -1 without a window.
  int renderFrame();
  // A copy of the window's back buffer (1024 x 768 pixels), as painted so far;
  // an empty image without a window. For tests of the renderer.
  sf::Image captureFrame() const;

  int getHorizontal() const;
  int getVertical() const;
  int getHorizontalPixels() const;
  int getVerticalPixels() const;

  // Null before startUp() and after shutDown(). What a caller draws into it
  // stays under the next frame's cells as if they were drawn over it one by one.
  sf::RenderWindow* getWindow() const;

  sf::Color mapQuillwingColorToSFMLColor(Color color) const;
  bool isQuillwingColorValid(Color color) const;

  // The cells queued for the frame being built, in drawing order.
  const std::vector<Cell>& getFrameCells() const;
  // The characters of the frame being built in the given cell rectangle, rows
  // joined by '\n'; the last character drawn in a cell wins, ' ' where none.
  std::string frameAsText(int left, int top, int width, int height) const;

 private:
  friend struct DisplayInternals;
  DisplayManager();

  struct Impl;
  std::unique_ptr<Impl> m_p_impl;
  std::string m_window_title = WINDOW_TITLE_DEFAULT;
  int m_window_horizontal_chars = 128;
  int m_window_vertical_chars = 48;
  int m_window_horizontal_pixels = 1024;
  int m_window_vertical_pixels = 768;
  Color m_background_color = BLACK;
  mutable FrameBuffer m_frame;
};

// Cell size in pixels (8 x 16) and conversions between cells and pixels.
float charHeight();
float charWidth();
Vector spacesToPixels(Vector spaces);
Vector pixelsToSpaces(Vector pixels);

}  // namespace qw
