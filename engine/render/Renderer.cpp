#include "render/Renderer.h"

#include <SFML/Graphics.hpp>
#include <cstdint>

#include "render/BackBuffer.h"
#include "render/CellGrid.h"
#include "render/GlyphCache.h"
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
  SpillPainter spills;
  OverlayPainter overlay;
  RenderCounters counters;
  RenderOptions options;
  bool is_ready = false;             // the atlas prepared (or tried) and the grid set for it
  bool fills_window = true;          // the grid's pixels are all the window's (no margins)
  std::vector<std::uint8_t> texels;  // the grid texture's: RGBA per slot

  void reset() {
    atlas.release();
    glyphs.attach(context.p_font, context.geometry);
    buffer.attach(context.p_window, &counters);
    counters = RenderCounters();
    is_ready = false;
  }

  // What the grid needs of a glyph: its reach, and, when it may tile, whether
  // its tile looks as it does (the ink probe) and the slots its ink covers.
  GlyphReach learn(char ch) {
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
    if (options.tiles)
      atlas.prepare(context.geometry, *context.p_font);
    // The grid's pixels: the window's view may place them in margins.
    context.window_px = {0, 0, static_cast<float>(context.geometry.window_width),
                         static_cast<float>(context.geometry.window_height)};
    const sf::Vector2u size = context.p_window->getSize();
    fills_window = static_cast<int>(size.x) == context.geometry.window_width &&
                   static_cast<int>(size.y) == context.geometry.window_height;
    grid.reset(context.geometry, options.tiles && atlas.isReady(),
               [this](char ch) { return learn(ch); });
  }

  // Copies every slot's tile into the window in one draw: on a buffer taken
  // as cleared a slot without a writer gets a space on the clear colour (so
  // every pixel is painted and no clear is needed), on any other it is left
  // as it is.
  void paintGrid(const std::vector<Cell>& cells) {
    const bool on_clear = buffer.isBlank();
    const int clear_slot =
        on_clear ? atlas.slotOf(TileAtlas::tileOf(' ', WHITE, buffer.getClearColor())) : 0;
    const std::vector<std::uint32_t>& writers = grid.writers();
    texels.resize(writers.size() * 4);
    std::uint8_t* p_texel = texels.data();
    for (const std::uint32_t writer : writers) {
      int slot = clear_slot;
      if (writer != CellGrid::EMPTY) {
        const Cell& cell = cells[writer];
        slot = atlas.slotOf(TileAtlas::tileOf(cell.ch, cell.color, cell.background));
      }
      const int row = TileAtlas::slotRow(slot);
      p_texel[0] = static_cast<std::uint8_t>(TileAtlas::slotColumn(slot));
      p_texel[1] = static_cast<std::uint8_t>(row & 255);
      p_texel[2] = static_cast<std::uint8_t>(row >> 8);
      p_texel[3] = writer != CellGrid::EMPTY || on_clear ? 255 : 0;
      p_texel += 4;
    }
    atlas.drawNewTiles();
    atlas.grid().update(texels.data());
    const PixelBox& b = context.window_px;
    const sf::Color white = sf::Color::White;
    const sf::Vertex quad[6] = {PaintContext::vertex(b.x0, b.y0, white, b.x0, b.y0),
                                PaintContext::vertex(b.x1, b.y0, white, b.x1, b.y0),
                                PaintContext::vertex(b.x0, b.y1, white, b.x0, b.y1),
                                PaintContext::vertex(b.x0, b.y1, white, b.x0, b.y1),
                                PaintContext::vertex(b.x1, b.y0, white, b.x1, b.y0),
                                PaintContext::vertex(b.x1, b.y1, white, b.x1, b.y1)};
    sf::RenderStates states(sf::BlendNone);
    states.shader = on_clear ? &atlas.coverShader() : &atlas.tileShader();
    buffer.beforeDraw(on_clear && fills_window);
    context.p_window->draw(quad, 6, sf::PrimitiveType::Triangles, states);
  }

  void paint(const std::vector<Cell>& cells) {
    prepare();
    counters.frames_painted++;
    grid.sort(cells);
    counters.cells_tiled += grid.gridCells();
    counters.cells_hidden += grid.hiddenCells();
    counters.cells_dropped += grid.droppedCells();
    if (grid.gridCells() > 0) {
      paintGrid(cells);
      spills.paint(context, cells, grid);
    }
    overlay.paint(context, cells, grid.overlay());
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
  impl.is_ready = false;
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
