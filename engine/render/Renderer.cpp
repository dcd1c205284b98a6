#include "render/Renderer.h"

#include <SFML/Graphics.hpp>
#include <array>
#include <cmath>
#include <cstdint>

#include "render/BackBuffer.h"
#include "render/BlankCellSearch.h"
#include "render/CellBatch.h"
#include "render/GlyphCache.h"
#include "render/PaintContext.h"
#include "render/TileAtlas.h"
#include "render/TileRun.h"

namespace qw {

namespace {

// Repeats of the frame on screen left unshown before it is shown again, once
// a second at 30 steps a second. A window whose pixels were lost gets them
// back at the next step when the display hears of it (windowExposed()); this
// is for a window system that says nothing.
const int MAX_UNSHOWN_REPEATS = 29;

// How a cell is painted.
enum class Way { DROPPED, TILE, BATCH, ALONE };

}  // namespace

struct Renderer::Impl {
  PaintContext context;
  BackBuffer buffer;
  GlyphCache glyphs;
  TileAtlas atlas;
  TileRun tiles;
  CellBatch batch;
  BlankCellSearch blank_cells;
  RenderCounters counters;
  RenderOptions options;
  std::vector<RunCell> batch_cells;  // the batch being collected
  // By byte: its glyph fits a slot, was probed and its tiles look as it does,
  // so a cell of it on whole cells of the grid is a tile (see wayOf).
  std::array<bool, 256> sure_tile{};
  // Every cell on the grid is in reach of the window and at whole pixels.
  bool grid_in_reach = false;

  void reset() {
    atlas.release();
    glyphs.attach(context.p_font, context.geometry);
    buffer.attach(context.p_window, &counters);
    sure_tile.fill(false);
    counters = RenderCounters();
  }

  // The frame's geometry, and whether every cell on the grid is in reach of
  // the window when the first and the last are: reach boxes hold the cell's
  // rectangle and a pixel around it, and grow with the cell's place.
  void takeFrameGeometry() {
    FrameGeometry& f = context.frame;
    f.take(context.geometry, context.p_window->getSize());
    tiles.startFrame();
    const Vector offset = context.geometry.rectangleOffset();
    const float last_x = static_cast<float>(f.columns - 1) * f.cell_w;
    const float last_y = static_cast<float>(f.rows - 1) * f.cell_h;
    const auto reach = [&](float x, float y) {
      return PixelBox{x + offset.getX() - 1, y + offset.getY() - 1,
                      x + (offset.getX() + f.cell_w) + 1, y + (offset.getY() + f.cell_h) + 1}
          .meets(f.window_px);
    };
    grid_in_reach = options.tiles && atlas.wasTried() && atlas.isReady() && f.columns > 0 &&
                    f.rows > 0 && last_x + f.cell_w < 1e6f && last_y + f.cell_h < 1e6f &&
                    reach(0, 0) && reach(last_x, last_y);
  }

  bool isSureTile(const Cell& cell) const {
    return sure_tile[static_cast<unsigned char>(cell.ch)] &&
           context.frame.isOnGrid(cell.position.getX(), cell.position.getY());
  }

  Way wayOf(const Cell& cell) {
    if (grid_in_reach && isSureTile(cell))
      return Way::TILE;
    const FrameGeometry& f = context.frame;
    const float column = cell.position.getX();
    const float row = cell.position.getY();
    const float x = column * f.cell_w;
    const float y = row * f.cell_h;
    if (!std::isfinite(x) || !std::isfinite(y))
      return Way::DROPPED;
    const GlyphQuad& q = glyphs.quad(cell.ch);
    if (!f.reachesWindow(x, y, q.reach))
      return Way::DROPPED;
    if (!isPixelAligned(x) || !isPixelAligned(y))
      return Way::ALONE;
    if (options.tiles && q.fits_slot && f.isOnGrid(column, row) &&
        atlas.prepare(context.geometry, *context.p_font)) {
      tiles.prepare(context);
      glyphs.staysInCell(cell.ch, atlas);  // found out now, before the run draws anything
      if (!glyphs.tileDiffers(cell.ch)) {
        sure_tile[static_cast<unsigned char>(cell.ch)] = true;
        return Way::TILE;
      }
    }
    return Way::BATCH;
  }

  // Paints the cells in order: runs of tiles and runs of batched cells each
  // with one draw, cells off the pixel grid alone between them. `p_blank`,
  // when not null, tells by cell whether its rectangle may be left out.
  void paintCells(const Cell* p_begin, const Cell* p_end, const std::uint8_t* p_blank) {
    Way run = Way::DROPPED;  // the way of the cells collected
    const auto finish_run = [&]() {
      if (run == Way::TILE)
        tiles.flush(context, batch);
      else if (run == Way::BATCH)
        batch.paint(context, batch_cells.data(), batch_cells.data() + batch_cells.size());
      batch_cells.clear();
    };
    for (const Cell* p_c = p_begin; p_c != p_end; ++p_c) {
      const Way way = wayOf(*p_c);
      if (way == Way::DROPPED) {
        counters.cells_dropped++;
        continue;
      }
      if (way != run) {
        finish_run();
        run = way;
      }
      if (way == Way::TILE) {
        // The cells after it that are tiles for sure join in one go.
        const Cell* p_stop = p_c + 1;
        while (grid_in_reach && p_stop != p_end && isSureTile(*p_stop))
          ++p_stop;
        tiles.add(atlas, p_c, p_stop);
        p_c = p_stop - 1;
      } else if (way == Way::BATCH) {
        batch_cells.push_back({p_c, p_blank != nullptr && p_blank[p_c - p_begin] != 0});
      } else {
        batch.paintAlone(context, *p_c);
      }
    }
    finish_run();
  }

  void paint(const std::vector<Cell>& cells) {
    takeFrameGeometry();
    counters.frames_painted++;
    const bool on_clear = buffer.isBlank();
    const Color clear_color = buffer.getClearColor();
    const std::vector<Cell>* p_kept = &cells;
    const std::uint8_t* p_blank = nullptr;
    if (on_clear && options.blank_cells && blank_cells.search(context, cells, clear_color)) {
      p_kept = &blank_cells.cells();
      p_blank = blank_cells.blankRectangles().data();
    }
    const std::vector<Cell>& kept = *p_kept;
    paintCells(kept.data(), kept.data() + kept.size(), p_blank);
    buffer.addPainted(cells);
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
  impl.context.p_atlas = &impl.atlas;
  impl.context.p_counters = &impl.counters;
  impl.reset();
}

void Renderer::detach() {
  Impl& impl = *m_p_impl;
  impl.atlas.release();
  impl.glyphs.release();
  impl.buffer.attach(nullptr, &impl.counters);
  impl.context.p_window = nullptr;
  impl.context.p_font = nullptr;
}

void Renderer::setOptions(const RenderOptions& options) {
  m_p_impl->options = options;
  m_p_impl->buffer.setLeavesOutClears(options.leave_out_clears);
}

const RenderCounters& Renderer::getCounters() const {
  return m_p_impl->counters;
}

void Renderer::paint(const std::vector<Cell>& cells) {
  Impl& impl = *m_p_impl;
  if (impl.context.p_window == nullptr || cells.empty())
    return;  // the back buffer and the last frame stay as they are
  impl.paint(cells);
}

void Renderer::present(const std::vector<Cell>& cells, Color next_clear) {
  Impl& impl = *m_p_impl;
  if (impl.context.p_window == nullptr)
    return;
  if (!impl.buffer.repeatsShown(cells, impl.options.skip_repeats ? MAX_UNSHOWN_REPEATS : 0)) {
    paint(cells);
    impl.buffer.present();
  }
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
}

}  // namespace qw
