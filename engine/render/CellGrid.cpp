/*
 * Splits a frame's cells into slot writers and an overlay in one pass, in drawing order. reset()
 * has to come first: it sizes the slot arrays and takes the callback that glyph() and learn() use
 * for code points not met before. While sort() runs, addToOverlay() stamps the slots an overlay
 * cell may touch with the frame number, and meetsOverlay() reads those stamps to decide whether a
 * later cell may still go into the grid.
 */
#include "render/CellGrid.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qw {

void CellGrid::reset(const CellGeometry& geometry, bool use_slots, Learn learn) {
  m_geometry = geometry;
  m_use_slots = use_slots;
  m_learn = std::move(learn);
  // Reaches and slots learnt for the old geometry no longer hold. The entries of m_low stay in
  // place, but glyph() does not read them while m_known is false.
  m_known.fill(false);
  m_glyphs.clear();
  m_first = geometry.firstSlot();
  const std::array<int, 2> last = geometry.lastSlot();
  m_columns = std::max(last[0] - m_first[0] + 1, 0);
  m_rows = std::max(last[1] - m_first[1] + 1, 0);
  const std::size_t slots = static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows);
  m_writers.assign(slots, EMPTY);
  m_marks.assign(slots, 0);
  m_frame = 0;
}

const GlyphReach& CellGrid::learn(char32_t code) {
  if (code < m_low.size()) {
    m_low[code] = m_learn(code);
    m_known[code] = true;
    return m_low[code];
  }
  const auto found = m_glyphs.find(code);
  return found != m_glyphs.end() ? found->second
                                 : m_glyphs.emplace(code, m_learn(code)).first->second;
}

void CellGrid::sort(const std::vector<Cell>& cells) {
  std::fill(m_writers.begin(), m_writers.end(), EMPTY);
  m_spills.clear();
  m_overlay.clear();
  m_grid_cells = m_hidden_cells = m_dropped_cells = 0;
  // A new frame number makes all earlier marks stale without touching the array. When the counter
  // wraps to 0, the value of unmarked slots, the marks are cleared and counting restarts at 1.
  if (++m_frame == 0) {
    std::fill(m_marks.begin(), m_marks.end(), 0);
    m_frame = 1;
  }
  const float w = m_geometry.cellWidth();
  const float h = m_geometry.cellHeight();
  const PixelBox window = {0, 0, static_cast<float>(m_geometry.window_width),
                           static_cast<float>(m_geometry.window_height)};
  // Slot positions, as cell positions.
  const float first_column = static_cast<float>(m_first[0]);
  const float first_row = static_cast<float>(m_first[1]);
  const float last_column = static_cast<float>(m_first[0] + m_columns - 1);
  const float last_row = static_cast<float>(m_first[1] + m_rows - 1);
  const std::uint32_t count = static_cast<std::uint32_t>(cells.size());
  for (std::uint32_t i = 0; i < count; i++) {
    const Cell& cell = cells[i];
    const GlyphReach& g = glyph(cell.ch);
    const float column = cell.position.getX();
    const float row = cell.position.getY();
    const float x = column * w;
    const float y = row * h;
    // A pixel to spare for rounding; NaN and infinities miss.
    if (!(PixelBox{x + g.reach.x0 - 1, y + g.reach.y0 - 1, x + g.reach.x1 + 1, y + g.reach.y1 + 1}
              .meets(window) &&
          std::isfinite(x) && std::isfinite(y))) {
      m_dropped_cells++;
      continue;
    }
    // The range tests come before the casts, so that only values within the grid are turned into
    // int. Column 2.5 casts to 2, which differs, and the cell goes to the overlay.
    const bool on_slot = m_use_slots && g.tiles && column >= first_column &&
                         column <= last_column && row >= first_row && row <= last_row &&
                         static_cast<float>(static_cast<int>(column)) == column &&
                         static_cast<float>(static_cast<int>(row)) == row;
    if (on_slot) {
      const int c = static_cast<int>(column) - m_first[0];
      const int r = static_cast<int>(row) - m_first[1];
      // The overlay is drawn after the grid, so a cell that meets an earlier overlay cell would
      // end up beneath it. It falls through to the overlay instead and marks its own slots there,
      // which holds back later cells over it in turn.
      if (m_overlay.empty() || !meetsOverlay(c, r, g.slots)) {
        std::uint32_t& writer = m_writers[static_cast<std::size_t>(r * m_columns + c)];
        // Three cells written in one slot count as three grid cells and two hidden ones.
        m_hidden_cells += writer != EMPTY ? 1 : 0;
        writer = i;
        m_grid_cells++;
        if (g.spills())
          m_spills.push_back(i);
        continue;
      }
    }
    addToOverlay(i, x, y, g.reach);
  }
}

// The offsets are relative to the cell's slot: with {0, 1, 0, 0} a cell in column 5, row 2 looks
// at columns 5 and 6 of row 2.
bool CellGrid::meetsOverlay(int column, int row, const std::array<int, 4>& slots) const {
  const int c0 = std::max(column + slots[0], 0);
  const int c1 = std::min(column + slots[1], m_columns - 1);
  const int r0 = std::max(row + slots[2], 0);
  const int r1 = std::min(row + slots[3], m_rows - 1);
  for (int r = r0; r <= r1; r++)
    for (int c = c0; c <= c1; c++)
      if (m_marks[static_cast<std::size_t>(r * m_columns + c)] == m_frame)
        return true;
  return false;
}

void CellGrid::addToOverlay(std::uint32_t index, float x, float y, const PixelBox& reach) {
  m_overlay.push_back(index);
  if (m_columns == 0 || m_rows == 0)
    return;
  // The slots holding the pixels of the reach, and a pixel around it.
  const PixelBox origin = m_geometry.rectangleCover(Vector(0, 0));
  const float w = m_geometry.cellWidth();
  const float h = m_geometry.cellHeight();
  const float slot_x0 = origin.x0 + static_cast<float>(m_first[0]) * w;
  const float slot_y0 = origin.y0 + static_cast<float>(m_first[1]) * h;
  // Clamped in float first: a reach far off the window stays in range of int.
  const auto column_of = [&](float px) {
    return floorToInt(std::min(std::max((px - slot_x0) / w, -1.f), static_cast<float>(m_columns)));
  };
  const auto row_of = [&](float py) {
    return floorToInt(std::min(std::max((py - slot_y0) / h, -1.f), static_cast<float>(m_rows)));
  };
  // A reach wholly off the grid gives an empty range: to the right both columns come out as
  // m_columns, so c0 is one more than c1; to the left c1 is -1 and c0 is 0.
  const int c0 = std::max(column_of(x + reach.x0 - 1), 0);
  const int c1 = std::min(column_of(x + reach.x1 + 1), m_columns - 1);
  const int r0 = std::max(row_of(y + reach.y0 - 1), 0);
  const int r1 = std::min(row_of(y + reach.y1 + 1), m_rows - 1);
  for (int r = r0; r <= r1; r++)
    for (int c = c0; c <= c1; c++)
      m_marks[static_cast<std::size_t>(r * m_columns + c)] = m_frame;
}

}  // namespace qw
