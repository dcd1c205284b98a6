#include "render/TileRun.h"

#include <algorithm>

#include "render/BackBuffer.h"
#include "render/CellBatch.h"
#include "render/TileAtlas.h"

namespace qw {

namespace {

// Cells in a run below which copying tiles costs more than batching.
const std::size_t MIN_TILE_RUN = 256;
// Cells the copy over the run's box may cover per cell of the run before
// copying by runs in rows costs less.
const float MAX_TILE_SPREAD = 2;

}  // namespace

void TileRun::prepare(const PaintContext& context) {
  m_columns = context.frame.columns;
  const std::size_t cells = static_cast<std::size_t>(context.frame.columns) *
                            static_cast<std::size_t>(context.frame.rows);
  if (m_grid_pixels.size() != cells * 4) {
    m_grid_pixels.assign(cells * 4, 0);
    m_slot_writers.assign(cells, 0);
    m_grid_set.clear();
  }
}

void TileRun::add(TileAtlas& atlas, const Cell* p_begin, const Cell* p_end) {
  // On local copies of the run's state: this is the inner loop of a full screen.
  const std::size_t n = static_cast<std::size_t>(p_end - p_begin);
  const std::size_t kept0 = m_cells.size();
  const std::size_t set0 = m_grid_set.size();
  m_cells.resize(kept0 + n);
  m_places.resize(kept0 + n);
  m_grid_set.resize(set0 + n);
  const Cell** const p_kept = m_cells.data() + kept0;
  std::array<int, 2>* const p_places = m_places.data() + kept0;
  std::size_t* const p_set = m_grid_set.data() + set0;
  const int columns = m_columns;
  std::uint8_t* const p_grid_pixels = m_grid_pixels.data();
  std::size_t* const p_writers = m_slot_writers.data();
  const std::int32_t* const p_slots = atlas.slots();
  std::size_t set = 0;
  for (std::size_t k = 0; k < n; k++) {
    const Cell& cell = p_begin[k];
    const int column = static_cast<int>(cell.position.getX());
    const int row = static_cast<int>(cell.position.getY());
    p_kept[k] = &cell;
    p_places[k][0] = column;
    p_places[k][1] = row;
    const std::size_t slot = static_cast<std::size_t>(row * columns + column);
    p_writers[slot] = kept0 + k;
    std::uint8_t* const p_pixel = p_grid_pixels + slot * 4;
    if (p_pixel[3] == 0)
      p_set[set++] = slot;
    const int tile = TileAtlas::tileOf(cell.ch, cell.color, cell.background);
    const std::int32_t known = p_slots[tile];
    const int atlas_slot = known >= 0 ? known : atlas.slotOf(tile);
    p_pixel[0] = static_cast<std::uint8_t>(TileAtlas::slotColumn(atlas_slot));
    p_pixel[1] = static_cast<std::uint8_t>(TileAtlas::slotRow(atlas_slot));
    p_pixel[3] = 255;
  }
  m_grid_set.resize(set0 + set);
}

PixelBox TileRun::tileBox(const PaintContext& context) const {
  int c0 = m_places[0][0], c1 = c0;
  int r0 = m_places[0][1], r1 = r0;
  for (const std::array<int, 2>& place : m_places) {
    c0 = std::min(c0, place[0]);
    c1 = std::max(c1, place[0]);
    r0 = std::min(r0, place[1]);
    r1 = std::max(r1, place[1]);
  }
  const FrameGeometry& f = context.frame;
  const float x0 = f.origin_cover.x0 + static_cast<float>(c0) * f.cell_w;
  const float y0 = f.origin_cover.y0 + static_cast<float>(r0) * f.cell_h;
  const float x1 = f.origin_cover.x0 + static_cast<float>(c1) * f.cell_w + f.cell_w;
  const float y1 = f.origin_cover.y0 + static_cast<float>(r1) * f.cell_h + f.cell_h;
  return PixelBox{x0, y0, x1, y1}.within(f.window_px);
}

void TileRun::flush(PaintContext& context, CellBatch& batch) {
  if (m_cells.empty())
    return;
  const auto empty_run = [&]() {
    for (std::size_t slot : m_grid_set)
      m_grid_pixels[slot * 4 + 3] = 0;
    m_grid_set.clear();
    m_cells.clear();
    m_places.clear();
  };
  if (m_cells.size() < MIN_TILE_RUN) {
    // Fewer cells than a grid upload is worth: batch them.
    m_small_run.clear();
    for (const Cell* p_cell : m_cells)
      m_small_run.push_back({p_cell, false});
    empty_run();
    batch.paint(context, m_small_run.data(), m_small_run.data() + m_small_run.size());
    return;
  }
  const FrameGeometry& f = context.frame;
  TileAtlas& atlas = *context.p_atlas;
  BackBuffer& buffer = *context.p_buffer;
  context.p_counters->cells_tiled += m_cells.size();
  // The copy costs by the pixels it covers: cells spread thinly over the box
  // they span are copied by runs of set cells in each row instead.
  const PixelBox tile_box = tileBox(context);
  const float box_cells =
      (tile_box.x1 - tile_box.x0) * (tile_box.y1 - tile_box.y0) / (f.cell_w * f.cell_h);
  const bool by_rows = static_cast<float>(m_grid_set.size()) * MAX_TILE_SPREAD < box_cells;
  // First on a cleared back buffer, the copy paints every cell of the grid
  // (a space on the clear colour where none is set), and the rest of the
  // window gets the clear colour: that spares the clear.
  const bool whole_window = buffer.isBlank() && !by_rows;
  const Color clear_color = buffer.getClearColor();
  const int space_tile = TileAtlas::tileOf(' ', BLACK, clear_color);
  // m_grid_set holds each set cell once: when it holds them all, none is empty.
  if (whole_window && m_grid_set.size() * 4 < m_grid_pixels.size()) {
    const int space_slot = atlas.slotOf(space_tile);
    for (std::size_t k = 3; k < m_grid_pixels.size(); k += 4) {
      if (m_grid_pixels[k] == 0) {
        m_grid_pixels[k - 3] = static_cast<std::uint8_t>(TileAtlas::slotColumn(space_slot));
        m_grid_pixels[k - 2] = static_cast<std::uint8_t>(TileAtlas::slotRow(space_slot));
      }
    }
  }
  atlas.drawNewTiles();
  atlas.grid().update(m_grid_pixels.data());
  const PixelBox& origin = f.origin_cover;
  const PixelBox grid_area =
      PixelBox{origin.x0, origin.y0, origin.x0 + static_cast<float>(f.columns) * f.cell_w,
               origin.y0 + static_cast<float>(f.rows) * f.cell_h}
          .within(f.window_px);
  // Texture coordinates: window pixels in cells from cell (0, 0)'s rectangle.
  const auto u = [&](float x) { return (x - origin.x0) / f.cell_w; };
  const auto v = [&](float y) { return (y - origin.y0) / f.cell_h; };
  std::vector<sf::Vertex>& vertices = context.vertices;
  const auto add_copy = [&](const PixelBox& b) {
    if (b.isEmpty())
      return;
    const sf::Color white = sf::Color::White;
    const auto corner = [&](float x, float y) {
      return PaintContext::vertex(x, y, white, u(x), v(y));
    };
    vertices.insert(vertices.end(), {corner(b.x0, b.y0), corner(b.x1, b.y0), corner(b.x0, b.y1),
                                     corner(b.x0, b.y1), corner(b.x1, b.y0), corner(b.x1, b.y1)});
  };
  vertices.clear();
  if (by_rows) {
    m_sorted_slots.assign(m_grid_set.begin(), m_grid_set.end());
    std::sort(m_sorted_slots.begin(), m_sorted_slots.end());
    const std::size_t columns = static_cast<std::size_t>(f.columns);
    for (std::size_t k = 0; k < m_sorted_slots.size();) {
      const std::size_t first = m_sorted_slots[k];
      std::size_t last = first;
      for (k++; k < m_sorted_slots.size() && m_sorted_slots[k] == last + 1 &&
                m_sorted_slots[k] % columns != 0;
           k++)
        last = m_sorted_slots[k];
      const float x0 = origin.x0 + static_cast<float>(first % columns) * f.cell_w;
      const float y0 = origin.y0 + static_cast<float>(first / columns) * f.cell_h;
      const PixelBox run = {x0, y0, x0 + static_cast<float>(last - first + 1) * f.cell_w,
                            y0 + f.cell_h};
      add_copy(run.within(f.window_px));
    }
  } else {
    add_copy(whole_window ? grid_area : tile_box);
  }
  sf::RenderStates states(sf::BlendNone);
  states.shader = whole_window ? &atlas.coverShader() : &atlas.tileShader();
  buffer.beforeDraw(whole_window);
  context.p_window->draw(vertices.data(), vertices.size(), sf::PrimitiveType::Triangles, states);
  vertices.clear();
  if (whole_window) {
    // The window's edges outside the grid, drawn with the spills: textured
    // with the font page's opaque white texels (as the batch's rectangles),
    // the clear colour covers what is there as it is.
    m_edges.assign(1, f.window_px);
    subtractBox(m_edges, grid_area, m_spare);
    for (const PixelBox& piece : m_edges)
      context.addQuad(piece, f.color(clear_color), piece, PixelBox{1, 1, 1, 1});
  }
  m_spills.paint(context, m_cells, m_places, m_grid_set.size(), m_grid_pixels, m_slot_writers);
  empty_run();
}

}  // namespace qw
