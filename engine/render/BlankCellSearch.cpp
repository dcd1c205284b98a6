/*
 * Works out which cells of a frame need no painting because they would only put the clear colour
 * on pixels that still have it. search() walks the cells in list order and keeps a bitmap of the
 * pixels that earlier cells may have inked, with a coarser block map over it. inkedIn() both marks
 * and tests those maps, and they are rebuilt for each frame searched.
 */
#include "render/BlankCellSearch.h"

#include <cmath>

#include "render/GlyphCache.h"
#include "render/TileAtlas.h"

namespace qw {

namespace {

// Frames with fewer than one blank cell in this many are painted as they are.
const std::size_t MIN_BLANK_SHARE = 8;

}  // namespace

bool BlankCellSearch::inkedIn(const PixelBox& box, bool mark) {
  const int x0 = std::max(static_cast<int>(std::floor(box.x0)), 0);
  const int x1 = std::min(static_cast<int>(std::ceil(box.x1)), m_width);
  const int y0 = std::max(static_cast<int>(std::floor(box.y0)), 0);
  const int y1 = std::min(static_cast<int>(std::ceil(box.y1)), m_height);
  if (x0 >= x1 || y0 >= y1)
    return false;
  bool any = false;
  for (int by = y0 / INK_BLOCK; by <= (y1 - 1) / INK_BLOCK; by++) {
    std::uint8_t* p_row = &m_inked_blocks[static_cast<std::size_t>(by * m_block_columns)];
    for (int bx = x0 / INK_BLOCK; bx <= (x1 - 1) / INK_BLOCK; bx++) {
      if (mark)
        p_row[bx] = 1;
      any = any || p_row[bx] != 0;
    }
  }
  // A block with no mark has no inked pixel, so the bit scan is needed only when some block is
  // marked.
  if (!mark && !any)
    return false;
  for (int y = y0; y < y1; y++) {
    std::uint64_t* p_row = &m_inked[static_cast<std::size_t>(y * m_inked_words)];
    for (int x = x0; x < x1;) {
      const int bit = x % 64;
      const int bits = std::min(64 - bit, x1 - x);
      // A full word is handled apart because shifting by 64 is undefined. For x 60 to 70 the first
      // mask takes bits 60 to 63, the second bits 0 to 5 of the next word.
      const std::uint64_t mask = (bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1)
                                 << bit;
      std::uint64_t& word = p_row[x / 64];
      if (mark)
        word |= mask;
      else if ((word & mask) != 0)
        return true;
      x += bits;
    }
  }
  return false;
}

bool BlankCellSearch::search(PaintContext& context, const std::vector<Cell>& cells,
                             Color clear_color) {
  const FrameGeometry& f = context.frame;
  GlyphCache& glyphs = *context.p_glyphs;
  m_cells.clear();
  m_blank_rectangles.clear();
  std::size_t blanks = 0;
  for (const Cell& cell : cells)
    blanks += cell.background == clear_color && !glyphs.quad(cell.ch).visible;
  // With 80 cells, 9 blanks give 72 and end the search with both lists empty; 10 blanks go on.
  if (blanks * MIN_BLANK_SHARE < cells.size())
    return false;
  m_width = static_cast<int>(f.window_px.x1);
  m_height = static_cast<int>(f.window_px.y1);
  // Rounds up to whole words: a width of 800 takes 13.
  m_inked_words = (m_width + 63) / 64;
  m_inked.assign(static_cast<std::size_t>(m_inked_words) * static_cast<std::size_t>(m_height), 0);
  m_block_columns = m_width / INK_BLOCK + 1;
  m_inked_blocks.assign(static_cast<std::size_t>(m_block_columns) *
                            static_cast<std::size_t>(f.window_px.y1 / INK_BLOCK + 1),
                        0);
  TileAtlas& atlas = *context.p_atlas;
  const bool has_probe = atlas.prepare(context.geometry, *context.p_font);
  RenderCounters& counters = *context.p_counters;
  for (const Cell& cell : cells) {
    const float x = cell.position.getX() * f.cell_w;
    const float y = cell.position.getY() * f.cell_h;
    const GlyphQuad& q = glyphs.quad(cell.ch);
    if (!std::isfinite(x) || !std::isfinite(y) || !f.reachesWindow(x, y, q.reach)) {
      counters.cells_dropped++;
      continue;
    }
    const bool whole = isPixelAligned(x) && isPixelAligned(y);
    PixelBox cover;
    if (whole) {
      // Moved by whole pixels, the rectangle covers as many whole pixels.
      const PixelBox& o = f.origin_cover;
      cover = {x + o.x0, y + o.y0, x + o.x1, y + o.y1};
    } else {
      cover = context.geometry.rectangleCover(Vector(x, y));
      // Off the pixel grid, a pixel of margin on each side keeps the test on the cautious side.
      cover = {cover.x0 - 1, cover.y0 - 1, cover.x1 + 1, cover.y1 + 1};
    }
    // A blank cell matters only where it wipes out earlier ink. Its own area is not unmarked, so
    // later cells there still count as over ink.
    if (!q.visible && cell.background == clear_color) {
      if (inkedIn(cover, false)) {
        m_cells.push_back(cell);
        m_blank_rectangles.push_back(0);
      } else {
        counters.cells_left_blank++;
      }
      continue;
    }
    m_cells.push_back(cell);
    // 1 means the background rectangle would change nothing and only the glyph matters. Tested
    // before the glyph's own ink is marked, which would otherwise hide that.
    m_blank_rectangles.push_back(cell.background == clear_color && !inkedIn(cover, false));
    if (cell.background != clear_color)
      inkedIn(cover, true);
    if (!q.visible)
      continue;
    if (whole && has_probe) {
      glyphs.staysInCell(cell.ch, atlas);
      const PixelBox& ink = glyphs.inkBox(cell.ch);
      inkedIn({x + ink.x0, y + ink.y0, x + ink.x1, y + ink.y1}, true);
    } else {
      inkedIn({x + q.left - 1, y + q.top - 1, x + q.right + 1, y + q.bottom + 1}, true);
    }
  }
  return true;
}

}  // namespace qw
