#pragma once

#include <cstdint>

namespace qw {

// What the renderer did, counted since the window opened: the path each cell
// took and what became of each frame. For tests of the renderer's decisions
// and for benchmarks; reading them costs nothing.
struct RenderCounters {
  // Cells by the way they were painted.
  std::uint64_t cells_tiled = 0;     // written in the grid of tiles
  std::uint64_t cells_hidden = 0;    // of those, written over in the grid by a later cell
  std::uint64_t cells_batched = 0;   // in the overlay, at whole pixels
  std::uint64_t cells_alone = 0;     // in the overlay, off the pixel grid, drawn one by one
  std::uint64_t cells_dropped = 0;   // all their pixels miss the window
  std::uint64_t spill_pieces = 0;    // pieces of grid glyphs drawn in other slots
  std::uint64_t spills_blended = 0;  // of those, blended into the picture on the CPU
  // The grid's picture.
  std::uint64_t slots_composed = 0;   // slots whose tile changed in the picture
  std::uint64_t rows_uploaded = 0;    // pixel rows of the picture uploaded
  std::uint64_t pictures_copied = 0;  // pictures drawn as copies of texels (PictureTexture)
  // Frames.
  std::uint64_t frames_painted = 0;   // painted into the back buffer
  std::uint64_t frames_repeated = 0;  // the frame on screen again: neither painted nor shown
  std::uint64_t frames_shown = 0;     // shown in the window
  std::uint64_t frames_put = 0;       // of those, put as the grid's picture (no back buffer)
  std::uint64_t clears_left_out = 0;  // clears not done: the grid painted every pixel
  // Tiles.
  std::uint64_t tiles_drawn = 0;   // drawn into the atlas (new, or again after it grew)
  std::uint64_t tile_forgets = 0;  // times every tile was forgotten to make room
};

}  // namespace qw
