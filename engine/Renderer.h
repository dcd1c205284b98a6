#pragma once

#include <memory>
#include <vector>

#include <qw/Color.h>
#include <qw/FrameBuffer.h>
#include <qw/Vector.h>

namespace sf {
class Font;
class RenderWindow;
}  // namespace sf

namespace qw {

// Where a cell's background rectangle starts, relative to the cell's pixel
// origin, in pixels: (-charWidth() / 10, charHeight() / 5), (-0.8, 3.2) with
// 8 x 16 cells. The rectangle is one cell in size.
Vector cellRectangleOffset();

// Paints frames of cells into the back buffer of a window, looking exactly as
// if each cell's background rectangle (an sf::RectangleShape) and then its
// glyph (a one-character bold sf::Text) were drawn in turn:
// - cells whose pixels all miss the window are dropped first;
// - on a cleared back buffer, spaces on the clear colour that no earlier cell
//   inked under are left out, and so are such rectangles under glyphs;
// - runs of 256 or more cells on whole cells of the grid take one draw of a
//   grid texture: a shader copies each cell's look (rectangle and glyph, drawn
//   once the literal way into an atlas of tiles) for the pixels its rectangle
//   covers, over the run's box or, when spread thinly, its runs in each row;
//   then the parts of glyphs reaching out of their cells are drawn, cut where
//   a later rectangle covers them (a character whose tile does not look as
//   its glyph drawn in the window is batched instead);
// - other cells at whole-pixel positions go into batches of two draw calls,
//   the glyphs cut where a later rectangle of the batch covers them;
// - cells off the pixel grid are drawn one by one, with the transforms a
//   rectangle and a text at the cell would have.
// A frame that starts with the same 1024 or more cells as the frame before has
// the image of those cells kept; later frames starting with them get it
// copied in one draw over the whole window.
// A run of tiles drawn first on a cleared back buffer covers every cell of
// the grid (a space on the clear colour where none is set); after a frame
// whose first draw covered the window so, the next clear is left out until a
// draw that does not cover it comes first.
class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Paints into `window` with `font` from now on; both must outlive the
  // renderer's use of them, up to detach(). The font may be empty.
  void attach(sf::RenderWindow& window, const sf::Font& font);
  // Forgets the window and everything kept for it.
  void detach();

  // Paints the cells into the back buffer, over what it holds.
  void paint(const std::vector<Cell>& cells);
  // Clears the back buffer to `color`, or leaves the clear to be done before
  // the next draw that does not paint the whole window anyway (after a frame
  // whose first draw did): until then the back buffer may still hold the
  // frame shown.
  void clear(Color color);
  // Does a clear left out by clear(): then the back buffer holds what it is
  // said to (before it is shown or read).
  void settle();
  // The back buffer was just shown.
  void shown();
  // Whether painting `cells` on a back buffer cleared to `color` would show
  // exactly the frame on screen now (nothing painted since the last clear):
  // then the frame need not be painted nor shown. One repeat in 30 still
  // answers false, so that the window is repainted at least once a second.
  bool repeatsShown(const std::vector<Cell>& cells, Color color);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_p_impl;
};

}  // namespace qw
