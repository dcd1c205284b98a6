#include "render/Renderer.h"

#include <SFML/Graphics.hpp>
#include <algorithm>
#include <cstdint>
#include <utility>

#include "render/BackBuffer.h"
#include "render/CellGrid.h"
#include "render/FrameImage.h"
#include "render/GlyphCache.h"
#include "render/OverlayPainter.h"
#include "render/PaintContext.h"
#include "render/PicturePut.h"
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
  PicturePut putter;
  RenderCounters counters;
  RenderOptions options;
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
    putter.release();
    atlas.release();
    last_tiles.clear();
    glyphs.attach(context.p_font, context.geometry);
    buffer.attach(context.p_window, &counters);
    counters = RenderCounters();
    is_ready = false;
    spills.forgetProbe();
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
    putter.release();
    if (options.shared_picture && atlas.isReady() && image.getOrder() == PixelOrder::Bgra)
      putter.attach(*context.p_window, context.geometry);
    // The grid's pixels: the window's view may place them in margins.
    context.window_px = {0, 0, static_cast<float>(context.geometry.window_width),
                         static_cast<float>(context.geometry.window_height)};
    const sf::Vector2u size = context.p_window->getSize();
    fills_window = static_cast<int>(size.x) == context.geometry.window_width &&
                   static_cast<int>(size.y) == context.geometry.window_height;
    grid.reset(context.geometry, options.tiles && atlas.isReady(),
               [this](char32_t ch) { return glyphs.reach(ch, atlas); });
  }

  // Draws the grid's picture over the whole window: on a buffer taken as
  // cleared a slot without a writer gets a space on the clear colour (so
  // every pixel is painted and no clear is needed), on any other it is left
  // as it is. True when the spills were blended into it.
  bool paintGrid(const std::vector<Cell>& cells) {
    const bool on_clear = buffer.isBlank();
    const bool whole = composeGrid(cells, on_clear);
    buffer.beforeDraw(on_clear && fills_window);
    if (image.draw(*context.p_window, !on_clear))
      counters.pictures_copied++;
    return whole;
  }

  // Sets the picture's slots to the tiles of the grid (see paintGrid()) and,
  // on a clear, blends the spills into it; true when no spill is left to draw.
  bool composeGrid(const std::vector<Cell>& cells, bool on_clear) {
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
    // Every slot opaque: the picture's pixels are the window's to blend over.
    return grid.spills().empty() ||
           (on_clear && options.cpu_spills && spills.blend(context, cells, grid, image));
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

  // What the picture and the atlas had done when the frame's sort began.
  std::uint64_t drawn_before = 0, composed_before = 0, uploaded_before = 0;
  int forgets_before = 0;

  // Sorts the frame into the grid and the overlay.
  void sort(const std::vector<Cell>& cells) {
    prepare();
    drawn_before = atlas.getDrawCount();
    composed_before = image.composedSlots();
    uploaded_before = image.uploadedRows();
    forgets_before = atlas.getForgetCount();
    grid.sort(cells);
    counters.cells_tiled += grid.gridCells();
    counters.cells_hidden += grid.hiddenCells();
    counters.cells_dropped += grid.droppedCells();
  }
  // Counts what the frame sorted last cost the picture and the atlas.
  void count() {
    counters.tiles_drawn += atlas.getDrawCount() - drawn_before;
    counters.slots_composed += image.composedSlots() - composed_before;
    counters.rows_uploaded += image.uploadedRows() - uploaded_before;
    counters.tile_forgets += static_cast<std::uint64_t>(atlas.getForgetCount() - forgets_before);
  }

  // Paints the sorted frame into the back buffer.
  void paintSorted(const std::vector<Cell>& cells) {
    counters.frames_painted++;
    if (grid.gridCells() > 0 && !paintGrid(cells))
      spills.paint(context, cells, grid);
    overlay.paint(context, cells, grid.overlay());
    buffer.addPainted(cells);
  }

  // Whether the sorted frame, on a blank buffer, may be shown by putting the
  // grid's picture into the window (PicturePut): all of it lies in the
  // picture, its spills and overlay blended in (OverlayPainter::blend() may
  // still find an overlay cell it cannot paint).
  bool canPut() {
    return putter.isReady() && buffer.isBlank() &&
           ((grid.spills().empty() && grid.overlay().empty()) ||
            (options.cpu_spills && spills.blends())) &&
           putter.fitsView(*context.p_window);
  }

  void show(const std::vector<Cell>& cells) {
    sort(cells);
    if (canPut() && composeGrid(cells, true) &&
        overlay.blend(context, cells, grid, image, options.cpu_spills && spills.blends()) &&
        putter.put(image, *context.p_window, buffer.getClearColor())) {
      counters.frames_put++;
      buffer.shownElsewhere(cells);
    } else {
      paintSorted(cells);
      buffer.present();
      putter.forgetWindow();
    }
    count();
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
  impl.putter.release();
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

void Renderer::setInkProbe(std::function<bool()> probe) {
  m_p_impl->spills.setProbe(std::move(probe));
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
  impl.count();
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
  m_p_impl->putter.forgetWindow();
}

}  // namespace qw
