#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/PaintContext.h"
#include "render/SpillPainter.h"

namespace qw {

class CellBatch;
class TileAtlas;

// A run of cells on whole cells of the grid whose looks are tiles of the
// atlas, copied into the window with one draw: a shader copies, for every
// pixel covered, the tile of the grid cell whose background rectangle holds
// the pixel. The last cell set in a grid cell wins, as it would drawn in turn;
// what glyphs paint outside their own cells is drawn after by the spill
// painter.
// Invariants: every cell added is on the grid, its glyph fits a slot and its
// tile looks as its glyph drawn in the window (the ink probe said so); the
// grid texels of unset cells have alpha 0 between runs.
class TileRun {
 public:
  // Sizes the grid for the context's geometry (after the atlas is prepared).
  void prepare(const PaintContext& context);
  // At the start of each frame.
  void startFrame() { m_spills.reset(); }
  bool isEmpty() const { return m_cells.empty(); }

  // Sets the cells in the grid of tiles to copy (giving their tiles slots).
  void add(TileAtlas& atlas, const Cell* p_begin, const Cell* p_end);
  // Copies the tiles of the run into the window and empties it; fewer cells
  // than a grid upload is worth go to `batch` instead.
  void flush(PaintContext& context, CellBatch& batch);

 private:
  PixelBox tileBox(const PaintContext& context) const;

  int m_columns = 0;
  std::vector<const Cell*> m_cells;          // of the run, in order
  std::vector<std::array<int, 2>> m_places;  // each cell's column, row
  std::vector<std::uint8_t> m_grid_pixels;   // RGBA per cell: its tile's slot, 255 when set
  std::vector<std::size_t> m_grid_set;       // cells set in m_grid_pixels
  std::vector<std::size_t> m_slot_writers;   // by grid cell: the last cell of the run set there
  std::vector<std::size_t> m_sorted_slots;   // m_grid_set in order, to find runs in rows
  std::vector<RunCell> m_small_run;          // a run handed to the batch
  const std::uint8_t* m_p_ready = nullptr;   // the atlas's flags by tile: drawn or queued
  std::vector<PixelBox> m_edges, m_spare;    // the window outside the grid
  SpillPainter m_spills;
};

}  // namespace qw
