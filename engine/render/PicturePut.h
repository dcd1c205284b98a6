#pragma once

#include <SFML/Graphics.hpp>

#include <qw/Color.h>

#include "SharedPicture.h"
#include "render/CellGeometry.h"

namespace qw {

class FrameImage;

// Shows the grid's picture without the back buffer: the X server copies it
// into the window from memory it shares with the process (SharedPicture),
// only the band of rows composed since the last put while the window still
// shows that put; else the whole picture and the window's margins around it
// in the clear colour.
// Invariant: while isReady(), what the window shows is known (the last put,
// its margins in the colour of then) until forgetWindow().
class PicturePut {
 public:
  // Puts pictures of `geometry`'s window pixels into `window`; false when the
  // window or its X server cannot take them (another pixel format, no shared
  // memory with this process).
  bool attach(const sf::RenderWindow& window, const CellGeometry& geometry);
  void release();
  bool isReady() const { return m_picture.isReady(); }

  // Whether the view of `window` puts the picture's pixels onto whole pixels
  // of the window (one unit a pixel): only then can a frame be put.
  bool fitsView(const sf::RenderWindow& window);
  // The window shows something else now (shown through the back buffer, or
  // its pixels lost): the next put is whole.
  void forgetWindow() { m_window_known = false; }
  // Puts the picture on `clear`; false when the window refused it (gone):
  // then nothing more is put.
  bool put(FrameImage& image, const sf::RenderWindow& window, Color clear);

 private:
  SharedPicture m_picture;
  sf::Vector2i m_corner;  // the picture's top left pixel in the window (fitsView())
  bool m_window_known = false;
  Color m_margin_color = BLACK;
};

}  // namespace qw
