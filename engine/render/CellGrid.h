#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include <qw/FrameBuffer.h>

#include "render/CellGeometry.h"
#include "render/PixelBox.h"

namespace qw {

// What the grid needs to know of a glyph.
struct GlyphReach {
  // A cell of it on a slot may be a tile: its look in the slot, drawn in a
  // tile of the atlas, is its look in the window.
  bool tiles = false;
  // What a cell of it may paint (its rectangle and its glyph quad), relative
  // to the cell's pixel origin.
  PixelBox reach = {0, 0, 0, 0};
  // The slots its rectangle and ink cover, relative to its own: first and
  // last column, first and last row (all 0 for ink that stays in its slot).
  std::array<int, 4> slots = {0, 0, 0, 0};

  bool spills() const { return slots != std::array<int, 4>{0, 0, 0, 0}; }
};

// Sorts the cells of a frame, in drawing order, into a grid of slots (see
// CellGeometry) and an overlay. A cell on a slot whose glyph tiles goes into
// the grid, where the last cell written in a slot wins: its rectangle covers
// whatever was drawn there before. Any other cell that may paint a pixel of
// the window goes into the overlay, drawn after the grid in order, and so
// does a cell on a slot whose pixels meet those of an earlier overlay cell.
// Invariants:
// - the grid's look is the cells' drawn in turn: each slot shows its last
//   writer's tile, then the ink of later grid cells reaching into it (the
//   glyphs listed in spills(), in order, each piece kept where the slot's
//   writer came before it);
// - no grid cell after an overlay cell paints a pixel of it (pixels are known
//   by slot: an overlay cell marks every slot its reach meets, a pixel around
//   it included), so drawing the overlay after the grid changes no order that
//   matters.
class CellGrid {
 public:
  static constexpr std::uint32_t EMPTY = 0xffffffffu;
  // Tells what a glyph is like, the first time its code point is met.
  using Learn = std::function<GlyphReach(char32_t)>;

  // Sorts frames of cells of `geometry` from now on; with `use_slots` false
  // every cell reaching the window goes into the overlay.
  void reset(const CellGeometry& geometry, bool use_slots, Learn learn);
  void sort(const std::vector<Cell>& cells);

  // The slots, in rows of slotColumns() from firstSlot(): by slot, the index
  // of the cell written there last, EMPTY for none.
  const std::vector<std::uint32_t>& writers() const { return m_writers; }
  int slotColumns() const { return m_columns; }
  int slotRows() const { return m_rows; }
  std::array<int, 2> firstSlot() const { return m_first; }
  // The grid cells whose ink leaves their slot, and the overlay cells, in order.
  const std::vector<std::uint32_t>& spills() const { return m_spills; }
  const std::vector<std::uint32_t>& overlay() const { return m_overlay; }
  const GlyphReach& glyph(char32_t code) {
    if (code < m_low.size() && m_known[code])
      return m_low[code];
    return learn(code);
  }

  // Of the last frame sorted: cells written in the grid, those of them
  // written over by a later one, and cells left out (they miss the window).
  std::uint64_t gridCells() const { return m_grid_cells; }
  std::uint64_t hiddenCells() const { return m_hidden_cells; }
  std::uint64_t droppedCells() const { return m_dropped_cells; }

 private:
  const GlyphReach& learn(char32_t code);
  bool meetsOverlay(int column, int row, const std::array<int, 4>& slots) const;
  void addToOverlay(std::uint32_t index, float x, float y, const PixelBox& reach);

  CellGeometry m_geometry;
  bool m_use_slots = false;
  Learn m_learn;
  // The first code points' without a look-up.
  std::array<bool, 256> m_known{};
  std::array<GlyphReach, 256> m_low;
  std::unordered_map<char32_t, GlyphReach> m_glyphs;
  int m_columns = 0, m_rows = 0;
  std::array<int, 2> m_first = {0, 0};
  std::vector<std::uint32_t> m_writers;
  std::vector<std::uint32_t> m_spills;
  std::vector<std::uint32_t> m_overlay;
  // By slot: the frame number of the last frame an overlay cell met it in.
  std::vector<std::uint32_t> m_marks;
  std::uint32_t m_frame = 0;
  std::uint64_t m_grid_cells = 0, m_hidden_cells = 0, m_dropped_cells = 0;
};

}  // namespace qw
