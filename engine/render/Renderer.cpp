#include "render/Renderer.h"

#include <SFML/Graphics.hpp>
#include <algorithm>
#include <cstdint>

#include "SharedPicture.h"
#include "render/BackBuffer.h"
#include "render/CellGrid.h"
#include "render/FrameImage.h"
#include "render/GlyphCache.h"
#include "render/GraphicsCompat.h"
#include "render/OverlayPainter.h"
#include "render/PaintContext.h"
#include "render/SpillPainter.h"
#include "render/TileAtlas.h"

namespace qw {

namespace {

// Repeats of the frame on screen left unshown before it is shown again, once
// a second at 30 steps a second. A window whose pixels were lost gets them
// back at the next step when the display hears of it (windowExposed()); this
// is for a window system that says nothing.
const int MAX_UNSHOWN_REPEATS = 29;

}  // namespace

struct Renderer::Impl {
  PaintContext context;
  BackBuffer buffer;
  GlyphCache glyphs;
  TileAtlas atlas;
  CellGrid grid;
  FrameImage image;
  SpillPainter spills;
  OverlayPainter overlay;
  SharedPicture shared;
  RenderCounters counters;
  RenderOptions options;
  // The window shows the shared picture as last put, its margins filled with
  // `margin_color` (else the next put is whole).
  bool window_known = false;
  Color margin_color = BLACK;
  sf::Vector2i corner;          // the grid's top left pixel in the window
  bool is_ready = false;        // the atlas prepared (or tried) and the grid set for it
  bool fills_window = true;     // the grid's pixels are all the window's (no margins)
  std::vector<int> slot_tiles;  // by grid slot, its tile's slot in the atlas
  // By slot: the tile its writer had last, and its slot in the atlas (to
  // spare a look-up where a slot keeps its tile from frame to frame).
  struct LastTile {
    TileKey key;
    int slot;
  };
  std::vector<LastTile> last_tiles;
  int forget_count = 0;  // the atlas's, when last_tiles was filled

  // For the same window as before, or one after detach().
  void reset() {
    shared.release();
    window_known = false;
    atlas.release();
    last_tiles.clear();
    glyphs.attach(context.p_font, context.geometry);
    buffer.attach(context.p_window, &counters);
    counters = RenderCounters();
    is_ready = false;
  }

  // What the grid needs of a glyph: its reach, and, when it may tile, whether
  // its tile looks as it does (the ink probe) and the slots its ink covers.
  GlyphReach learn(char32_t ch) {
    const GlyphQuad& q = glyphs.quad(ch);
    GlyphReach g;
    g.reach = q.reach;
    if (!atlas.isReady() || !q.fits_slot)
      return g;
    glyphs.staysInCell(ch, atlas);
    g.tiles = !glyphs.tileDiffers(ch);
    const PixelBox& lit = glyphs.inkBox(ch);
    const PixelBox o = context.geometry.rectangleCover(Vector(0, 0));
    const float w = context.geometry.cellWidth(), h = context.geometry.cellHeight();
    if (!lit.isEmpty())
      g.slots = {std::min(floorToInt((lit.x0 - o.x0) / w), 0),
                 std::max(floorToInt((lit.x1 - 1 - o.x0) / w), 0),
                 std::min(floorToInt((lit.y0 - o.y0) / h), 0),
                 std::max(floorToInt((lit.y1 - 1 - o.y0) / h), 0)};
    return g;
  }

  void prepare() {
    if (is_ready)
      return;
    is_ready = true;
    if (options.tiles && image.prepare(*context.p_window, context.geometry, options.window_order)) {
      if (atlas.isReady() && atlas.getOrder() != image.getOrder()) {
        atlas.release();  // its pixels are in the other order
        last_tiles.clear();
      }
      atlas.prepare(context.geometry, *context.p_font, image.getOrder());
    }
    window_known = false;
    shared.release();
    if (options.shared_picture && atlas.isReady() && image.getOrder() == PixelOrder::Bgra)
      shared.attach(nativeWindow(*context.p_window), context.geometry.window_width,
                    context.geometry.window_height);
    // The grid's pixels: the window's view may place them in margins.
    context.window_px = {0, 0, static_cast<float>(context.geometry.window_width),
                         static_cast<float>(context.geometry.window_height)};
    const sf::Vector2u size = context.p_window->getSize();
    fills_window = static_cast<int>(size.x) == context.geometry.window_width &&
                   static_cast<int>(size.y) == context.geometry.window_height;
    grid.reset(context.geometry, options.tiles && atlas.isReady(),
               [this](char32_t ch) { return learn(ch); });
  }

  // Draws the grid's picture over the whole window: on a buffer taken as
  // cleared a slot without a writer gets a space on the clear colour (so
  // every pixel is painted and no clear is needed), on any other it is left
  // as it is.
  void paintGrid(const std::vector<Cell>& cells) {
    const bool on_clear = buffer.isBlank();
    composeGrid(cells, on_clear);
    buffer.beforeDraw(on_clear && fills_window);
    if (image.draw(*context.p_window, !on_clear))
      counters.pictures_copied++;
  }

  // Sets the picture's slots to the tiles of the grid (see paintGrid()).
  void composeGrid(const std::vector<Cell>& cells, bool on_clear) {
    if (!setSlots(cells, on_clear, false)) {
      // Every slot taken: the tiles of other frames go, this frame's fit.
      atlas.forget();
      image.forget();
      setSlots(cells, on_clear, true);
    }
    atlas.drawNewTiles();
    const std::vector<std::uint32_t>& writers = grid.writers();
    for (std::size_t i = 0; i < writers.size(); i++) {
      const int slot = slot_tiles[i];
      image.set(i, slot, slot == FrameImage::TRANSPARENT ? nullptr : atlas.pixels(slot));
    }
  }

  // Each grid slot's tile slot in the atlas. False,
  // unless `anyway` (then a slot missing shows slot 0's tile), when the
  // atlas has no slot left for a tile.
  bool setSlots(const std::vector<Cell>& cells, bool on_clear, bool anyway) {
    if (atlas.getForgetCount() != forget_count) {
      forget_count = atlas.getForgetCount();
      last_tiles.clear();
    }
    int clear_slot = 0;
    if (on_clear) {
      clear_slot = atlas.slotOf(TileKey{U' ', toRgb(WHITE), toRgb(buffer.getClearColor())});
      if (clear_slot < 0 && !anyway)
        return false;
      clear_slot = std::max(clear_slot, 0);
    } else {
      clear_slot = FrameImage::TRANSPARENT;
    }
    const std::vector<std::uint32_t>& writers = grid.writers();
    slot_tiles.resize(writers.size());
    last_tiles.resize(writers.size(), LastTile{TileKey{0, {0, 0, 0}, {0, 0, 0}}, -1});
    int* p_slot = slot_tiles.data();
    LastTile* p_last = last_tiles.data();
    for (const std::uint32_t writer : writers) {
      int slot = clear_slot;
      if (writer != CellGrid::EMPTY) {
        const Cell& cell = cells[writer];
        const TileKey key = {cell.ch, cell.color, cell.background};
        if (p_last->slot < 0 || !(p_last->key == key)) {
          const int found = atlas.slotOf(key);
          if (found < 0 && !anyway)
            return false;
          *p_last = LastTile{key, found};
        }
        slot = std::max(p_last->slot, 0);
      }
      p_last++;
      *p_slot++ = slot;
    }
    return true;
  }

  // Sorts the frame into the grid and the overlay.
  void sort(const std::vector<Cell>& cells) {
    prepare();
    grid.sort(cells);
    counters.cells_tiled += grid.gridCells();
    counters.cells_hidden += grid.hiddenCells();
    counters.cells_dropped += grid.droppedCells();
  }

  // What the picture and the atlas did since `before` was taken.
  struct Marks {
    std::uint64_t drawn, composed, uploaded;
    int forgets;
  };
  Marks marks() const {
    return {atlas.getDrawCount(), image.composedSlots(), image.uploadedRows(),
            atlas.getForgetCount()};
  }
  void count(const Marks& before) {
    counters.tiles_drawn += atlas.getDrawCount() - before.drawn;
    // The picture counts since it was made (the frame's sort may make it).
    counters.slots_composed +=
        image.composedSlots() - std::min(before.composed, image.composedSlots());
    counters.rows_uploaded +=
        image.uploadedRows() - std::min(before.uploaded, image.uploadedRows());
    counters.tile_forgets += static_cast<std::uint64_t>(atlas.getForgetCount() - before.forgets);
  }

  // Paints the sorted frame into the back buffer.
  void paintSorted(const std::vector<Cell>& cells) {
    counters.frames_painted++;
    const Marks before = marks();
    if (grid.gridCells() > 0) {
      paintGrid(cells);
      spills.paint(context, cells, grid);
    }
    overlay.paint(context, cells, grid.overlay());
    buffer.addPainted(cells);
    count(before);
  }

  // Whether the sorted frame, on a blank buffer, can be shown by putting the
  // grid's picture into the window (SharedPicture): all of it lies in the
  // picture, and the window's view draws the picture's pixels onto whole
  // pixels of the window.
  // The grid's corner in the window's pixels is found on the way.
  bool canPut() {
    return shared.isReady() && buffer.isBlank() && grid.overlay().empty() &&
           grid.spills().empty() && pixelOrigin(*context.p_window, &corner);
  }

  // Shows the sorted frame by putting the picture's changed rows (all of it,
  // and the margins around it, when the window's pixels are not known) into
  // the window. Falls back on the back buffer when the window refuses.
  void put(const std::vector<Cell>& cells) {
    const Marks before = marks();
    composeGrid(cells, true);
    count(before);
    const std::array<int, 2> band = image.takeShownBand();
    const Color clear = buffer.getClearColor();
    const int width = shared.getWidth(), height = shared.getHeight();
    std::uint32_t* p_pixels = shared.pixels();
    bool put = p_pixels != nullptr;
    if (put && (!window_known || margin_color != clear)) {
      const sf::Vector2u size = context.p_window->getSize();
      const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
      const sf::Color c = paletteColor(clear);
      const std::uint32_t rgb = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
      put = shared.fill(0, 0, w, corner.y, rgb) &&
            shared.fill(0, corner.y + height, w, h - corner.y - height, rgb) &&
            shared.fill(0, corner.y, corner.x, height, rgb) &&
            shared.fill(corner.x + width, corner.y, w - corner.x - width, height, rgb);
      std::copy(image.data(), image.data() + static_cast<std::size_t>(width) * height, p_pixels);
      put = put && shared.put(corner.x, corner.y, 0, height);
    } else if (put && band[0] < band[1]) {
      const std::size_t row = static_cast<std::size_t>(width);
      std::copy(image.data() + band[0] * row, image.data() + band[1] * row,
                p_pixels + band[0] * row);
      put = shared.put(corner.x, corner.y, band[0], band[1]);
    }
    if (!put) {
      paintSorted(cells);
      buffer.present();
      window_known = false;
      return;
    }
    window_known = true;
    margin_color = clear;
    counters.frames_put++;
    buffer.shownElsewhere(cells);
  }

  void show(const std::vector<Cell>& cells) {
    sort(cells);
    if (canPut()) {
      put(cells);
      return;
    }
    paintSorted(cells);
    buffer.present();
    window_known = false;
  }
};

Renderer::Renderer() : m_p_impl(new Impl) {}

Renderer::~Renderer() = default;

void Renderer::attach(sf::RenderWindow& window, const sf::Font& font,
                      const CellGeometry& geometry) {
  Impl& impl = *m_p_impl;
  impl.context.p_window = &window;
  impl.context.p_font = &font;
  impl.context.geometry = geometry;
  impl.context.p_buffer = &impl.buffer;
  impl.context.p_glyphs = &impl.glyphs;
  impl.context.p_counters = &impl.counters;
  impl.reset();
}

void Renderer::detach() {
  Impl& impl = *m_p_impl;
  impl.shared.release();
  impl.window_known = false;
  impl.atlas.release();
  impl.image.release();
  impl.glyphs.release();
  impl.buffer.attach(nullptr, &impl.counters);
  impl.context.p_window = nullptr;
  impl.context.p_font = nullptr;
  impl.is_ready = false;
  impl.last_tiles.clear();
}

void Renderer::setOptions(const RenderOptions& options) {
  m_p_impl->options = options;
  m_p_impl->buffer.setLeavesOutClears(options.leave_out_clears);
  m_p_impl->is_ready = false;
}

const RenderCounters& Renderer::getCounters() const {
  return m_p_impl->counters;
}

void Renderer::paint(const std::vector<Cell>& cells) {
  Impl& impl = *m_p_impl;
  if (impl.context.p_window == nullptr || cells.empty())
    return;  // the back buffer and the last frame stay as they are
  impl.sort(cells);
  impl.paintSorted(cells);
}

void Renderer::present(const std::vector<Cell>& cells, Color next_clear) {
  Impl& impl = *m_p_impl;
  if (impl.context.p_window == nullptr)
    return;
  if (!impl.buffer.repeatsShown(cells, impl.options.skip_repeats ? MAX_UNSHOWN_REPEATS : 0))
    impl.show(cells);
  impl.buffer.clear(next_clear);
}

void Renderer::clear(Color color) {
  if (m_p_impl->context.p_window != nullptr)
    m_p_impl->buffer.clear(color);
}

void Renderer::settle() {
  if (m_p_impl->context.p_window != nullptr)
    m_p_impl->buffer.settle();
}

void Renderer::invalidate() {
  if (m_p_impl->context.p_window != nullptr)
    m_p_impl->buffer.invalidate();
}

void Renderer::windowExposed() {
  m_p_impl->buffer.windowExposed();
  m_p_impl->window_known = false;
}

}  // namespace qw
