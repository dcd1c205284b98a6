#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <qw/Color.h>
#include <qw/FrameBuffer.h>

#include "render/CellGeometry.h"
#include "render/RenderCounters.h"

namespace sf {
class Font;
class RenderWindow;
}  // namespace sf

namespace qw {

// The renderer's shortcuts, each of which can be switched off (for the
// benchmarks; what is painted stays the same).
struct RenderOptions {
  bool tiles = true;             // cells on slots in the grid of tiles (else all in the overlay)
  bool leave_out_clears = true;  // no clear before a frame whose grid paints every pixel
  bool skip_repeats = true;      // the frame on screen not painted nor shown again
  bool window_order =
      true;  // the grid's picture in the window's pixel order, copied (PictureTexture)
  bool shared_picture = true;  // frames all in the picture put into the window (SharedPicture)
  bool cpu_spills = true;  // ink leaving its slot blended into the picture on the CPU (InkBlend)
};

// Paints frames of cells into the back buffer of a window, looking exactly as
// if each cell's background rectangle (an sf::RectangleShape) and then its
// glyph (drawCellGlyph: a one-character bold sf::Text, on SFML 3 with the
// glyph box of SFML 2.5) were drawn in turn. The cell grid sorts a frame's
// cells into a grid of slots, the last write to a slot winning, and an
// overlay (CellGrid); the grid is drawn in one pass, a picture of the window
// composed on the CPU from the slots' tiles (TileAtlas, FrameImage) with the
// glyph parts reaching out of their slots blended in (SpillPainter; on a
// buffer taken as cleared, where the driver blends as InkBlend does, else
// drawn after the picture), then the overlay in
// order (OverlayPainter). Cells whose pixels all miss the window
// are dropped. What the back buffer holds, its clears and shows are kept by
// BackBuffer.
class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Paints into `window` with `font` and the cells of `geometry` from now on;
  // both must outlive the renderer's use of them, up to detach(). The font
  // may be empty. The back buffer's contents are not known yet.
  void attach(sf::RenderWindow& window, const sf::Font& font, const CellGeometry& geometry);
  // Forgets the window and everything kept for it.
  void detach();
  void setOptions(const RenderOptions& options);
  // How the renderer asks, once a window, whether the driver blends glyphs
  // as the CPU does (InkBlend::probe() unless a test says otherwise).
  void setInkProbe(std::function<bool()> probe);
  const RenderCounters& getCounters() const;

  // Paints the cells into the back buffer, over what it holds.
  void paint(const std::vector<Cell>& cells);
  // Shows the frame `cells` and clears the back buffer to `next_clear`, in
  // this order: paints the cells (unless they only repeat the frame on screen,
  // nothing painted since the last clear: then nothing is painted nor shown,
  // except once in 30 repeats and after windowExposed()), does a clear left
  // out, shows the buffer.
  void present(const std::vector<Cell>& cells, Color next_clear);
  // Clears the back buffer to `color` (or leaves the clear to be done before
  // the next draw that does not paint the whole window anyway).
  void clear(Color color);
  // Does a clear left out: the back buffer then holds what it is said to
  // (before it is read).
  void settle();
  // Someone else draws into the window: the next frame takes no shortcut that
  // relies on what the back buffer holds.
  void invalidate();
  // The window lost the pixels it showed (mapped again, uncovered): the next
  // frame is shown even if it repeats the one shown last.
  void windowExposed();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_p_impl;
};

}  // namespace qw
