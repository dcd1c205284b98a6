#include "Renderer.h"

#include <SFML/Graphics.hpp>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include <qw/DisplayManager.h>

namespace qw {

Vector cellRectangleOffset() {
  return Vector(-charWidth() / 10, charHeight() / 5);
}

namespace {

// The text class pads each glyph quad by one pixel on every side (the font
// leaves transparent texels around each glyph in the page texture).
const float GLYPH_PADDING = 1.f;

// One character's glyph quad as a one-character bold text lays it out with its
// origin at the text position (pen at x 0, baseline at y = character size), and
// its texture rectangle in page pixels. Whitespace has no quad.
struct GlyphQuad {
  bool cached = false;
  bool visible = false;
  float left = 0, top = 0, right = 0, bottom = 0;
  float u1 = 0, v1 = 0, u2 = 0, v2 = 0;
  // Everything a cell with this glyph may paint (its rectangle and quad),
  // relative to the cell's pixel origin, and whether the quad fits a tile's
  // slot in the atlas.
  float reach_x0 = 0, reach_y0 = 0, reach_x1 = 0, reach_y1 = 0;
  bool fits_slot = true;
};

sf::Color toSfmlColor(Color color) {
  return DisplayManager::getInstance().mapQuillwingColorToSFMLColor(color);
}

sf::Vertex vertex(float x, float y, sf::Color color, float u, float v) {
  return sf::Vertex{sf::Vector2f(x, y), color, sf::Vector2f(u, v)};
}

// A rectangle in window pixels, [x0, x1) x [y0, y1): it covers the pixels
// whose centres lie inside.
struct PixelBox {
  float x0, y0, x1, y1;

  bool isEmpty() const { return x0 >= x1 || y0 >= y1; }
  bool meets(const PixelBox& o) const {
    return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1 && !isEmpty() && !o.isEmpty();
  }
  PixelBox within(const PixelBox& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
};

// Replaces `pieces` by what of them lies outside `cut` (at most four boxes
// each: full-width bands above and below, and the parts left and right of it).
void subtractBox(std::vector<PixelBox>& pieces, const PixelBox& cut, std::vector<PixelBox>& out) {
  out.clear();
  for (const PixelBox& p : pieces) {
    if (!p.meets(cut)) {
      out.push_back(p);
      continue;
    }
    if (cut.y0 > p.y0)
      out.push_back({p.x0, p.y0, p.x1, cut.y0});
    if (cut.y1 < p.y1)
      out.push_back({p.x0, cut.y1, p.x1, p.y1});
    const float y0 = std::max(p.y0, cut.y0);
    const float y1 = std::min(p.y1, cut.y1);
    if (cut.x0 > p.x0)
      out.push_back({p.x0, y0, cut.x0, y1});
    if (cut.x1 < p.x1)
      out.push_back({cut.x1, y0, p.x1, y1});
  }
  pieces.swap(out);
}

// The first pixel edge at or after the pixel centres a rectangle edge at `v`
// takes in: the pixels from there on have their centres at or beyond `v`.
float coveredFrom(float v) {
  return std::ceil(v - 0.5f);
}

// A whole number of pixels (and not absurdly far off screen).
bool isPixelAligned(float v) {
  return std::fabs(v) < 1e6f && static_cast<float>(static_cast<int>(v)) == v;
}

// floor(v) for v well inside the range of int, without a call to floorf.
int floorToInt(float v) {
  const int t = static_cast<int>(v);
  return static_cast<float>(t) > v ? t - 1 : t;
}

// How many leading cells `a` and `b` have in common.
std::size_t sharedPrefix(const std::vector<Cell>& a, const std::vector<Cell>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i < n && a[i] == b[i])
    i++;
  return i;
}

// Leading cells two frames in a row must share before their image is kept.
const std::size_t MIN_RETAINED_CELLS = 1024;

// Whole cells in a row below which copying tiles costs more than batching.
const std::size_t MIN_TILE_RUN = 256;
// Frames with fewer than one blank cell in this many are painted as they are.
const std::size_t MIN_BLANK_SHARE = 8;
// Cells the copy over the run's box may cover per cell of the run before
// copying by runs in rows costs less.
const float MAX_TILE_SPREAD = 2;

// Repeats of the frame on screen left unshown before it is shown again.
const int MAX_UNSHOWN_REPEATS = 29;

unsigned int glyphCharacterSize() {
  // The smaller cell side, doubled; charHeight() when they are equal.
  const float smaller = charWidth() < charHeight() ? charWidth() : charHeight();
  return static_cast<unsigned int>(2 * smaller);
}

// Tiles of the atlas: one per character byte, glyph colour and background
// colour, in rows of TILES_PER_ROW. (Where a tile lies changes how the glyph's
// texture is sampled in the last bit; this layout samples as the window does.)
const int TILE_COLORS = 8;
const int TILE_COUNT = 256 * TILE_COLORS * TILE_COLORS;
const int TILES_PER_ROW = 128;
// Each tile sits in a slot of twice the cell's size, TILE_MARGIN cells in from
// the slot's corner, so that a glyph reaching out of its cell when the tile is
// drawn paints only its own slot.
const float TILE_MARGIN_X = 0.5f;
const float TILE_MARGIN_Y = 0.5f;

// Copies, for every pixel of the quad drawn, the tile of the grid cell whose
// background rectangle holds the pixel; pixels of empty grid cells are left
// as they are (see EMPTY_SHOWS_THROUGH). Texture coordinates are window pixels measured in cells
// from the first pixel of cell (0, 0)'s rectangle, so that their whole part is the cell and their
// fraction the place in its tile. A grid texel holds the column and row of the tile's slot in the
// atlas. The atlas was rendered to, so its rows are stored bottom up.
const char* const TILE_VERTEX_SHADER = R"(
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  gl_TexCoord[0] = gl_MultiTexCoord0;
}
)";
// EMPTY_SHOWS_THROUGH: cells no tile is set for (alpha 0 in the grid) are
// left as they are. Without it (the copy over every cell of the grid, on a
// back buffer holding only the clear colour, or to be cleared) each grid
// texel holds a tile's slot, that of a space on the clear colour where no
// cell is set: a choice in the shader would cost as much as the copy.
const char* const TILE_FRAGMENT_SHADER = R"(
uniform sampler2D grid;
uniform sampler2D atlas;
uniform vec2 grid_scale;
uniform vec2 slot_scale;
uniform vec2 tile_start;
uniform vec2 cell_scale;
void main() {
  vec2 cell = gl_TexCoord[0].xy;
  vec4 slot = texture2D(grid, cell * grid_scale);
#ifdef EMPTY_SHOWS_THROUGH
  if (slot.a < 0.5)
    discard;
#endif
  vec2 place = slot.rg * slot_scale + tile_start + fract(cell) * cell_scale;
  gl_FragColor = texture2D(atlas, vec2(place.x, 1.0 - place.y));
}
)";

// Sizes a texture or a render texture, whose calls differ between versions.
template <typename T>
bool makeTexture(T& texture, unsigned int width, unsigned int height) {
#if SFML_VERSION_MAJOR >= 3
  return texture.resize(sf::Vector2u(width, height));
#else
  return texture.create(width, height);
#endif
}

// A glyph's bounds: left, top, width, height.
std::array<float, 4> boundsOf(const sf::Glyph& glyph) {
#if SFML_VERSION_MAJOR >= 3
  return {glyph.bounds.position.x, glyph.bounds.position.y, glyph.bounds.size.x,
          glyph.bounds.size.y};
#else
  return {glyph.bounds.left, glyph.bounds.top, glyph.bounds.width, glyph.bounds.height};
#endif
}

std::array<int, 4> textureRectOf(const sf::Glyph& glyph) {
#if SFML_VERSION_MAJOR >= 3
  return {glyph.textureRect.position.x, glyph.textureRect.position.y, glyph.textureRect.size.x,
          glyph.textureRect.size.y};
#else
  return {glyph.textureRect.left, glyph.textureRect.top, glyph.textureRect.width,
          glyph.textureRect.height};
#endif
}

// How a cell is painted.
enum class Way { DROPPED, TILE, BATCH, ALONE };

}  // namespace

struct Renderer::Impl {
  sf::RenderWindow* p_window = nullptr;
  const sf::Font* p_font = nullptr;
  // Glyph quads by character byte; size and style never change, and the
  // texture rectangles stay valid when the font's page texture grows.
  std::array<GlyphQuad, 256> glyphs;
  // Working storage of drawBatch(), kept between frames.
  std::vector<sf::Vertex> vertices;
  std::vector<PixelBox> covers;                    // each cell's background rectangle
  std::vector<std::vector<std::size_t>> buckets;   // cells whose rectangle meets a square
  std::vector<std::vector<std::size_t>*> touched;  // buckets to empty after the batch
  std::vector<PixelBox> pieces, spare;             // what is left of a glyph quad
  std::vector<const Cell*> kept_cells;             // the cells of the run being collected
  std::vector<std::array<int, 2>> kept_places;     // of a run of tiles: each cell's column, row
  std::vector<std::size_t> spilling;               // see drawSpills
  int grid_columns = 0, grid_rows = 0;             // of the bucket grid
  static constexpr int BUCKET = 16;
  // Cells off the pixel grid are drawn one by one (see drawAlone): the
  // placements give the transforms a rectangle shape and a text at the cell
  // would have, the arrays their vertices in local coordinates.
  sf::Transformable rectangle_place, text_place;
  std::array<sf::Vertex, 6> rectangle_fan;
  std::array<sf::Vertex, 6> glyph_triangles;

  // Working storage of withoutBlankCells(), kept between frames.
  std::vector<Cell> visible_cells;
  // By cell of visible_cells: its rectangle paints the clear colour over the
  // clear colour only, so it may be left out.
  std::vector<std::uint8_t> blank_rectangles;
  std::vector<std::uint64_t> inked;  // by pixel, a bit in rows of words: may differ from the clear
  int inked_words = 0;               // words in a row
  // By square of INK_BLOCK pixels, in rows of ink_block_columns: whether any
  // pixel in it is inked.
  std::vector<std::uint8_t> inked_blocks;
  int ink_block_columns = 0;
  static constexpr int INK_BLOCK = 16;

  // The tiles (see flushTiles). Made on first use: textures need a display.
  bool tiles_tried = false;
  bool has_tiles = false;
  std::unique_ptr<sf::Shader> p_tile_shader;
  std::unique_ptr<sf::Shader> p_cover_shader;  // TILE_FRAGMENT_SHADER over every cell
  std::unique_ptr<sf::RenderTexture> p_atlas;
  std::vector<std::uint8_t> tile_ready;  // by tile: byte * 64 + colour * 8 + background
  std::unique_ptr<sf::Texture> p_grid;
  std::vector<std::uint8_t>
      grid_pixels;                    // RGBA per cell: its tile's slot column and row, 255 when set
  std::vector<std::size_t> grid_set;  // cells set in grid_pixels
  std::vector<std::size_t> sorted_slots;  // grid_set in order, to find runs in rows
  std::vector<std::size_t> slot_writers;  // by grid cell: the last cell of the run set there
  std::vector<int> new_tiles;             // tiles to draw before the next copy
  bool unready_set = false;               // a cell set in the grid has a tile not drawn yet
  std::unique_ptr<sf::RectangleShape> p_tile_rectangle;
  std::unique_ptr<sf::Text> p_tile_text;
  std::unique_ptr<sf::RenderTexture> p_probe;  // see staysInCell
  std::array<signed char, 256> stays_in_cell;  // by byte: 1 yes, 0 no, -1 not known yet
  std::array<PixelBox, 256> ink_boxes;         // by byte, where known: the lit pixels
  // By byte, where known: its tiles look other than its glyph drawn in the
  // window (see staysInCell), so its cells are batched.
  std::array<bool, 256> tile_differs{};
  // By byte: its glyph fits a slot, whether it stays in its cell is known and
  // its tiles look as it does, so a cell of it on whole cells of the grid is a
  // tile (see wayOf).
  std::array<bool, 256> sure_tile{};

  // The retained prefix (see paintRetainedPrefix). The back buffer holds
  // nothing but `clear_color` while `is_cleared`.
  bool is_cleared = false;
  Color clear_color = BLACK;
  // While `is_cleared`: the clear was left out (the back buffer still holds
  // the frame shown) and is due before anything but a draw over the whole
  // window is painted.
  bool clear_due = false;
  // Whether the first draw on the cleared back buffer painted every pixel of
  // the window: then the next frame likely does too, and the clear before it
  // is left out.
  bool covered_window = false;
  // Nothing was drawn into the window since the clear.
  bool nothing_drawn = false;

  // Does the clear left out, before anything else is drawn into the window.
  void settleClear() {
    if (clear_due)
      p_window->clear(toSfmlColor(clear_color));
    clear_due = false;
    nothing_drawn = false;
  }
  // The last frame's cells, if painted on a cleared back buffer.
  std::vector<Cell> previous;
  bool previous_on_clear = false;
  Color previous_clear = BLACK;
  // Leading cells whose look (painted on `retained_clear`, with the font page
  // at `retained_page` pixels) `p_retained_image` holds; empty when none.
  std::vector<Cell> retained;
  Color retained_clear = BLACK;
  sf::Vector2u retained_page;
  std::unique_ptr<sf::Texture> p_retained_image;

  // What the back buffer holds since it was cleared (`painted_on_clear`: only
  // the cells of `painted`), and what the window shows (`is_shown_known`:
  // `shown` painted on `shown_clear`).
  bool painted_on_clear = false;
  std::vector<Cell> painted;
  bool is_shown_known = false;
  std::vector<Cell> shown;
  Color shown_clear = BLACK;
  int unshown_repeats = 0;

  // Textures belong to the window's OpenGL contexts: released with it.
  void releaseTiles() {
    p_tile_text.reset();
    p_tile_rectangle.reset();
    p_tile_shader.reset();
    p_cover_shader.reset();
    p_atlas.reset();
    p_grid.reset();
    p_probe.reset();
    stays_in_cell.fill(-1);
    sure_tile.fill(false);
    tiles_tried = false;
    has_tiles = false;
  }

  void reset() {
    glyphs = {};
    releaseTiles();
    previous_on_clear = false;
    previous.clear();
    retained.clear();
    p_retained_image.reset();
    is_cleared = false;
    clear_due = false;
    covered_window = false;
    nothing_drawn = false;
    painted_on_clear = false;
    painted.clear();
    is_shown_known = false;
    shown.clear();
    unshown_repeats = 0;
    tile_ready.assign(TILE_COUNT, 0);
    grid_set.clear();
    unready_set = false;
    new_tiles.clear();
  }

  const GlyphQuad& glyphQuad(char ch, unsigned int size) {
    GlyphQuad& quad = glyphs[static_cast<unsigned char>(ch)];
    if (!quad.cached)
      cacheGlyphQuad(quad, ch, size);
    return quad;
  }

  void cacheGlyphQuad(GlyphQuad& quad, char ch, unsigned int size) {
    loadGlyphQuad(quad, ch, size);
    const Vector offset = cellRectangleOffset();
    quad.reach_x0 = offset.getX();
    quad.reach_y0 = offset.getY();
    quad.reach_x1 = offset.getX() + charWidth();
    quad.reach_y1 = offset.getY() + charHeight();
    if (quad.visible) {
      quad.reach_x0 = std::min(quad.reach_x0, quad.left);
      quad.reach_y0 = std::min(quad.reach_y0, quad.top);
      quad.reach_x1 = std::max(quad.reach_x1, quad.right);
      quad.reach_y1 = std::max(quad.reach_y1, quad.bottom);
    }
    quad.fits_slot = fitsSlot(quad);
  }

  void loadGlyphQuad(GlyphQuad& quad, char ch, unsigned int size) {
    quad.cached = true;
    // The code point a one-character string built from `ch` holds.
    const std::uint32_t code = static_cast<std::uint32_t>(sf::String(ch)[0]);
    if (code == U' ' || code == U'\t' || code == U'\n' || code == U'\r')
      return;
    const sf::Glyph& glyph = p_font->getGlyph(code, size, true);
    const std::array<float, 4> b = boundsOf(glyph);
    const std::array<int, 4> t = textureRectOf(glyph);
    const float baseline = static_cast<float>(size);
    quad.visible = true;
    quad.left = b[0] - GLYPH_PADDING;
    quad.right = b[0] + b[2] + GLYPH_PADDING;
    quad.top = baseline + (b[1] - GLYPH_PADDING);
    quad.bottom = baseline + (b[1] + b[3] + GLYPH_PADDING);
    quad.u1 = static_cast<float>(t[0]) - GLYPH_PADDING;
    quad.v1 = static_cast<float>(t[1]) - GLYPH_PADDING;
    quad.u2 = static_cast<float>(t[0] + t[2]) + GLYPH_PADDING;
    quad.v2 = static_cast<float>(t[1] + t[3]) + GLYPH_PADDING;
  }

  // The pixels of the background rectangle of a cell at pixel position `p`.
  static PixelBox rectangleCover(const Vector& p) {
    const Vector offset = cellRectangleOffset();
    const float x0 = p.getX() + offset.getX();
    const float y0 = p.getY() + offset.getY();
    return {coveredFrom(x0), coveredFrom(y0), coveredFrom(x0 + charWidth()),
            coveredFrom(y0 + charHeight())};
  }

  PixelBox windowBox() const {
    return {0, 0, static_cast<float>(p_window->getSize().x),
            static_cast<float>(p_window->getSize().y)};
  }

  // Whether the glyph's ink, drawn at whole pixels, lies inside the cell's
  // background rectangle: then nothing but the cell's own rectangle and glyph
  // decides the look of those pixels, and the glyph changes no pixel outside
  // them. Found once per character by drawing it white on black and looking
  // for lit pixels around the rectangle (the filtered texture spreads ink past
  // the glyph's bounds); the box of its lit pixels is kept in ink_boxes.
  // Its tile of white on black is drawn into the atlas and copied beside it:
  // in some rows of the atlas the rasteriser samples a glyph's texture a bit
  // otherwise than in the window (one step in a channel, seen with glyphs of
  // some fonts loaded after their page texture grew); where the tile differs
  // from the glyph drawn in the probe, as in the window, tile_differs is set.
  bool staysInCell(char ch) {
    const signed char known = stays_in_cell[static_cast<unsigned char>(ch)];
    return known >= 0 ? known == 1 : probeInk(ch);
  }

  bool probeInk(char ch) {
    signed char& known = stays_in_cell[static_cast<unsigned char>(ch)];
    const float w = charWidth();
    const float h = charHeight();
    const int tile = static_cast<unsigned char>(ch) * TILE_COLORS * TILE_COLORS +
                     static_cast<int>(WHITE) * TILE_COLORS + static_cast<int>(BLACK);
    if (!tile_ready[static_cast<std::size_t>(tile)]) {
      tile_ready[static_cast<std::size_t>(tile)] = true;
      new_tiles.push_back(tile);
      renderNewTiles();
    }
    sf::Text& text = *p_tile_text;
    text.setString(sf::String(ch));
    text.setStyle(sf::Text::Bold);
    text.setCharacterSize(glyphCharacterSize());
    text.setFillColor(sf::Color::White);
    text.setPosition(sf::Vector2f(w, h));
    p_probe->clear(sf::Color::Black);
    p_probe->draw(text, sf::RenderStates::Default);
    const int slot_w = static_cast<int>(2 * w), slot_h = static_cast<int>(2 * h);
    const sf::Vector2i slot((tile % TILES_PER_ROW) * slot_w, (tile / TILES_PER_ROW) * slot_h);
#if SFML_VERSION_MAJOR >= 3
    sf::Sprite copy(p_atlas->getTexture(), sf::IntRect(slot, sf::Vector2i(slot_w, slot_h)));
#else
    sf::Sprite copy(p_atlas->getTexture(), sf::IntRect(slot.x, slot.y, slot_w, slot_h));
#endif
    copy.setPosition(sf::Vector2f(4 * w, 0));
    p_probe->draw(copy, sf::RenderStates(sf::BlendNone));
    p_probe->display();
    const sf::Image image = p_probe->getTexture().copyToImage();
#if SFML_VERSION_MAJOR >= 3
    const auto pixel_at = [&](unsigned int x, unsigned int y) {
      return image.getPixel(sf::Vector2u(x, y));
    };
#else
    const auto pixel_at = [&](unsigned int x, unsigned int y) { return image.getPixel(x, y); };
#endif
    const PixelBox cover = rectangleCover(Vector(w, h));
    bool& differs = tile_differs[static_cast<unsigned char>(ch)];
    differs = false;
    // The tile's pixels the copy takes: its rectangle's, TILE_MARGIN cells into the slot.
    const unsigned int tile_x = static_cast<unsigned int>(4 * w + TILE_MARGIN_X * w);
    const unsigned int tile_y = static_cast<unsigned int>(TILE_MARGIN_Y * h);
    for (unsigned int y = 0; y < static_cast<unsigned int>(h); y++)
      for (unsigned int x = 0; x < static_cast<unsigned int>(w); x++)
        differs = differs || pixel_at(static_cast<unsigned int>(cover.x0) + x,
                                      static_cast<unsigned int>(cover.y0) + y) !=
                                 pixel_at(tile_x + x, tile_y + y);
    PixelBox& ink = ink_boxes[static_cast<unsigned char>(ch)];
    ink = {0, 0, 0, 0};
    bool spills = false;
    for (unsigned int y = 0; y < image.getSize().y; y++) {
      for (unsigned int x = 0; x < static_cast<unsigned int>(4 * w); x++) {
        const sf::Color pixel = pixel_at(x, y);
        if (pixel.r == 0 && pixel.g == 0 && pixel.b == 0)
          continue;
        // The ink box, relative to the cell's pixel origin.
        const PixelBox lit = {static_cast<float>(x) - w, static_cast<float>(y) - h,
                              static_cast<float>(x) + 1 - w, static_cast<float>(y) + 1 - h};
        ink = ink.isEmpty() ? lit
                            : PixelBox{std::min(ink.x0, lit.x0), std::min(ink.y0, lit.y0),
                                       std::max(ink.x1, lit.x1), std::max(ink.y1, lit.y1)};
        const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
        spills = spills || !(cx > cover.x0 && cx < cover.x1 && cy > cover.y0 && cy < cover.y1);
      }
    }
    known = spills ? 0 : 1;
    return !spills;
  }

  // Whether the glyph, drawn in a tile's slot of the atlas, stays inside the
  // slot.
  bool fitsSlot(const GlyphQuad& q) const {
    if (!q.visible)
      return true;
    const PixelBox cover = rectangleCover(Vector(0, 0));
    const float left = cover.x0 - TILE_MARGIN_X * charWidth();
    const float top = cover.y0 - TILE_MARGIN_Y * charHeight();
    return q.left >= left && q.right <= left + 2 * charWidth() && q.top >= top &&
           q.bottom <= top + 2 * charHeight();
  }

  // The cell size, the window, the first pixel of cell (0, 0)'s rectangle,
  // the glyphs' character size, the grid in cells and the window colours, for
  // the frame being painted.
  float cell_w = 8, cell_h = 16;
  PixelBox window_px = {0, 0, 0, 0};
  PixelBox origin_cover = {0, 0, 0, 0};
  unsigned int glyph_size = 16;
  int tile_columns = 0, tile_rows = 0;
  std::array<sf::Color, TILE_COLORS> colors;

  void takeFrameGeometry() {
    cell_w = charWidth();
    cell_h = charHeight();
    window_px = windowBox();
    origin_cover = rectangleCover(Vector(0, 0));
    glyph_size = glyphCharacterSize();
    tile_columns = grid_columns_of_tiles();
    tile_rows = grid_rows_of_tiles();
    for (std::size_t k = 0; k < colors.size(); k++)
      colors[k] = toSfmlColor(static_cast<Color>(k));
    spill_known.fill(false);
    // Every cell on the grid is in reach of the window and at whole pixels
    // when the first and the last are: reach boxes hold the cell's rectangle
    // and a pixel around it, and grow with the cell's place.
    const Vector offset = cellRectangleOffset();
    const float last_x = static_cast<float>(tile_columns - 1) * cell_w;
    const float last_y = static_cast<float>(tile_rows - 1) * cell_h;
    grid_in_reach =
        tiles_tried && has_tiles && tile_columns > 0 && tile_rows > 0 && last_x + cell_w < 1e6f &&
        last_y + cell_h < 1e6f &&
        PixelBox{offset.getX() - 1, offset.getY() - 1, offset.getX() + cell_w + 1,
                 offset.getY() + cell_h + 1}
            .meets(window_px) &&
        PixelBox{last_x + offset.getX() - 1, last_y + offset.getY() - 1,
                 last_x + (offset.getX() + cell_w) + 1, last_y + (offset.getY() + cell_h) + 1}
            .meets(window_px);
  }
  bool grid_in_reach = false;

  // By byte, for this frame: the columns and rows (first, last) a glyph's
  // ink reaches, relative to its cell on the grid (see spillReach).
  std::array<bool, 256> spill_known;
  std::array<std::array<int, 4>, 256> spill_reach;

  // The cells (relative to its own, first and last column, then row) the ink of
  // a glyph of a cell on the grid reaches. Cell sides and ink box are whole
  // pixels, so this is what the ink box of a cell at any place gives.
  const std::array<int, 4>& spillReach(char ch) {
    const unsigned char byte = static_cast<unsigned char>(ch);
    if (!spill_known[byte]) {
      const PixelBox& lit = ink_boxes[byte];
      const PixelBox& o = origin_cover;
      spill_reach[byte] = {
          floorToInt((lit.x0 - o.x0) / cell_w), floorToInt((lit.x1 - 1 - o.x0) / cell_w),
          floorToInt((lit.y0 - o.y0) / cell_h), floorToInt((lit.y1 - 1 - o.y0) / cell_h)};
      spill_known[byte] = true;
    }
    return spill_reach[byte];
  }

  sf::Color frameColor(Color color) const {
    const unsigned int k = static_cast<unsigned int>(color);
    return k < colors.size() ? colors[k] : toSfmlColor(color);
  }

  // How the cell at `column`, `row` (its position) is painted.
  // Whether a cell with glyph `q` at pixel position (x, y) may paint a pixel
  // of the window (with a pixel to spare for rounding).
  bool reachesWindow(float x, float y, const GlyphQuad& q) const {
    const PixelBox reach = {x + q.reach_x0 - 1, y + q.reach_y0 - 1, x + q.reach_x1 + 1,
                            y + q.reach_y1 + 1};
    return reach.meets(window_px);
  }

  Way wayOf(const Cell& cell, float column, float row) {
    if (grid_in_reach && isSureTile(cell.ch, column, row))
      return Way::TILE;
    const float x = column * cell_w;
    const float y = row * cell_h;
    if (!std::isfinite(x) || !std::isfinite(y))
      return Way::DROPPED;
    const GlyphQuad& q = glyphQuad(cell.ch, glyph_size);
    if (!reachesWindow(x, y, q))
      return Way::DROPPED;
    if (!isPixelAligned(x) || !isPixelAligned(y))
      return Way::ALONE;
    if (q.fits_slot && column >= 0 && row >= 0 && column < static_cast<float>(tile_columns) &&
        row < static_cast<float>(tile_rows) &&
        static_cast<float>(static_cast<int>(column)) == column &&
        static_cast<float>(static_cast<int>(row)) == row && prepareTiles()) {
      staysInCell(cell.ch);  // found out now, before the run draws anything
      if (!tile_differs[static_cast<unsigned char>(cell.ch)]) {
        sure_tile[static_cast<unsigned char>(cell.ch)] = true;
        return Way::TILE;
      }
    }
    return Way::BATCH;
  }

  // Whether a cell of `ch` at `column`, `row` is on whole cells of the grid
  // with a glyph known to be a tile (NaN fails the comparisons); while
  // grid_in_reach, such a cell is a tile.
  bool isSureTile(char ch, float column, float row) const {
    return sure_tile[static_cast<unsigned char>(ch)] && column >= 0 && row >= 0 &&
           column < static_cast<float>(tile_columns) && row < static_cast<float>(tile_rows) &&
           static_cast<float>(static_cast<int>(column)) == column &&
           static_cast<float>(static_cast<int>(row)) == row;
  }

  // Sets in the grid, as addTile does one by one, the cells from `p_begin` on
  // that are tiles for sure; returns the first that is not. Counts them
  // first, then sets them working on local copies of the run's state.
  const Cell* addSureTiles(const Cell* p_begin, const Cell* p_end) {
    if (!grid_in_reach)
      return p_begin;
    const Cell* p_stop = p_begin;
    while (p_stop != p_end &&
           isSureTile(p_stop->ch, p_stop->position.getX(), p_stop->position.getY()))
      ++p_stop;
    const std::size_t n = static_cast<std::size_t>(p_stop - p_begin);
    if (n == 0)
      return p_begin;
    const std::size_t kept0 = kept_cells.size();
    const std::size_t set0 = grid_set.size();
    kept_cells.resize(kept0 + n);
    kept_places.resize(kept0 + n);
    grid_set.resize(set0 + n);
    const Cell** const p_kept = kept_cells.data() + kept0;
    std::array<int, 2>* const p_places = kept_places.data() + kept0;
    std::size_t* const p_set = grid_set.data() + set0;
    const int columns = tile_columns;
    std::uint8_t* const p_grid_pixels = grid_pixels.data();
    std::size_t* const p_writers = slot_writers.data();
    const std::uint8_t* const p_ready = tile_ready.data();
    unsigned int unready = unready_set ? 1 : 0;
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
      const unsigned int tile = static_cast<unsigned int>(
          static_cast<unsigned char>(cell.ch) * TILE_COLORS * TILE_COLORS +
          static_cast<int>(cell.color) * TILE_COLORS + static_cast<int>(cell.background));
      unready |= p_ready[tile] ^ 1u;
      p_pixel[0] = static_cast<std::uint8_t>(tile % TILES_PER_ROW);
      p_pixel[1] = static_cast<std::uint8_t>(tile / TILES_PER_ROW);
      p_pixel[3] = 255;
    }
    grid_set.resize(set0 + set);
    unready_set = unready != 0;
    return p_stop;
  }

  static int grid_columns_of_tiles() {
    return DisplayManager::getInstance().getHorizontal();
  }
  static int grid_rows_of_tiles() {
    return DisplayManager::getInstance().getVertical();
  }

  // Makes the shader, the atlas and the grid texture once; false when any is
  // missing (then such cells go into batches).
  bool prepareTiles() {
    return tiles_tried ? has_tiles : makeTiles();
  }

  bool makeTiles() {
    tiles_tried = true;
    const float w = charWidth();
    const float h = charHeight();
    if (!sf::Shader::isAvailable() || std::floor(w) != w || std::floor(h) != h)
      return false;
    const unsigned int columns = static_cast<unsigned int>(grid_columns_of_tiles());
    const unsigned int rows = static_cast<unsigned int>(grid_rows_of_tiles());
    const unsigned int atlas_width = static_cast<unsigned int>(TILES_PER_ROW * 2 * w);
    const unsigned int atlas_height = static_cast<unsigned int>(TILE_COUNT / TILES_PER_ROW * 2 * h);
    p_tile_shader = std::make_unique<sf::Shader>();
    p_cover_shader = std::make_unique<sf::Shader>();
    p_atlas = std::make_unique<sf::RenderTexture>();
    p_grid = std::make_unique<sf::Texture>();
    p_probe = std::make_unique<sf::RenderTexture>();
    const std::string empty_shows_through =
        std::string("#define EMPTY_SHOWS_THROUGH\n") + TILE_FRAGMENT_SHADER;
    if (!p_tile_shader->loadFromMemory(TILE_VERTEX_SHADER, empty_shows_through) ||
        !p_cover_shader->loadFromMemory(TILE_VERTEX_SHADER, TILE_FRAGMENT_SHADER) ||
        !makeTexture(*p_probe, static_cast<unsigned int>(6 * w),
                     static_cast<unsigned int>(3 * h)) ||
        !makeTexture(*p_atlas, atlas_width, atlas_height) || !makeTexture(*p_grid, columns, rows)) {
      releaseTiles();
      return false;
    }
    sf::Texture& grid = *p_grid;
    sf::RenderTexture& atlas = *p_atlas;
    grid_pixels.assign(static_cast<std::size_t>(columns) * rows * 4, 0);
    slot_writers.assign(static_cast<std::size_t>(columns) * rows, 0);
    grid.update(grid_pixels.data());
    for (sf::Shader* p_shader : {p_tile_shader.get(), p_cover_shader.get()}) {
      sf::Shader& tile_shader = *p_shader;
      tile_shader.setUniform("grid", grid);
      tile_shader.setUniform("atlas", atlas.getTexture());
      const sf::Glsl::Vec2 atlas_size(static_cast<float>(atlas_width),
                                      static_cast<float>(atlas_height));
      tile_shader.setUniform("grid_scale", sf::Glsl::Vec2(1.f / static_cast<float>(columns),
                                                          1.f / static_cast<float>(rows)));
      tile_shader.setUniform(
          "slot_scale", sf::Glsl::Vec2(255 * 2 * w / atlas_size.x, 255 * 2 * h / atlas_size.y));
      tile_shader.setUniform("tile_start", sf::Glsl::Vec2(TILE_MARGIN_X * w / atlas_size.x,
                                                          TILE_MARGIN_Y * h / atlas_size.y));
      tile_shader.setUniform("cell_scale", sf::Glsl::Vec2(w / atlas_size.x, h / atlas_size.y));
    }
    p_tile_rectangle = std::make_unique<sf::RectangleShape>(sf::Vector2f(0, 0));
#if SFML_VERSION_MAJOR >= 3
    p_tile_text = std::make_unique<sf::Text>(*p_font, "", 30);
#else
    p_tile_text = std::make_unique<sf::Text>(std::string(""), *p_font, 30);
#endif
    has_tiles = true;
    return true;
  }

  // Sets the cell in the grid of tiles to copy.
  void addTile(const Cell& cell, int column, int row) {
    kept_cells.push_back(&cell);
    // Field by field: a pair built on the stack would be read back whole, which stalls.
    std::array<int, 2>& place = kept_places.emplace_back();
    place[0] = column;
    place[1] = row;
    const std::size_t slot = static_cast<std::size_t>(row * tile_columns + column);
    slot_writers[slot] = kept_cells.size() - 1;
    std::uint8_t* p_pixel = &grid_pixels[slot * 4];
    if (p_pixel[3] == 0)
      grid_set.push_back(slot);
    const int tile = static_cast<unsigned char>(cell.ch) * TILE_COLORS * TILE_COLORS +
                     static_cast<int>(cell.color) * TILE_COLORS + static_cast<int>(cell.background);
    unready_set = unready_set || tile_ready[static_cast<std::size_t>(tile)] == 0;
    p_pixel[0] = static_cast<std::uint8_t>(tile % TILES_PER_ROW);
    p_pixel[1] = static_cast<std::uint8_t>(tile / TILES_PER_ROW);
    p_pixel[3] = 255;
  }

  // The pixels the rectangles of the set cells cover.
  PixelBox tileBox() const {
    int tile_c0 = kept_places[0][0], tile_c1 = tile_c0;
    int tile_r0 = kept_places[0][1], tile_r1 = tile_r0;
    for (const std::array<int, 2>& place : kept_places) {
      tile_c0 = std::min(tile_c0, place[0]);
      tile_c1 = std::max(tile_c1, place[0]);
      tile_r0 = std::min(tile_r0, place[1]);
      tile_r1 = std::max(tile_r1, place[1]);
    }
    const float x0 = origin_cover.x0 + static_cast<float>(tile_c0) * cell_w;
    const float y0 = origin_cover.y0 + static_cast<float>(tile_r0) * cell_h;
    const float x1 = origin_cover.x0 + static_cast<float>(tile_c1) * cell_w + cell_w;
    const float y1 = origin_cover.y0 + static_cast<float>(tile_r1) * cell_h + cell_h;
    return PixelBox{x0, y0, x1, y1}.within(window_px);
  }

  // Draws each new tile into the atlas the literal way: the cell's rectangle
  // shape, then its one-character bold text, placed so that the rectangle
  // covers the tile's pixels at the same fractions of a pixel as in the window.
  void renderNewTiles() {
    if (new_tiles.empty())
      return;
    const float w = charWidth();
    const float h = charHeight();
    const Vector offset = cellRectangleOffset();
    const PixelBox cover = rectangleCover(Vector(0, 0));
    sf::RenderTexture& atlas = *p_atlas;
    sf::RectangleShape& rectangle = *p_tile_rectangle;
    sf::Text& text = *p_tile_text;
    for (int tile : new_tiles) {
      const int ch = tile / (TILE_COLORS * TILE_COLORS);
      const Color color = Color(tile / TILE_COLORS % TILE_COLORS);
      const Color background = Color(tile % TILE_COLORS);
      // The pixel origin of a cell whose rectangle covers this tile.
      const float x =
          static_cast<float>(tile % TILES_PER_ROW) * 2 * w + TILE_MARGIN_X * w - cover.x0;
      const float y =
          static_cast<float>(tile / TILES_PER_ROW) * 2 * h + TILE_MARGIN_Y * h - cover.y0;
      rectangle.setSize(sf::Vector2f(w, h));
      rectangle.setFillColor(toSfmlColor(background));
      rectangle.setPosition(sf::Vector2f(x + offset.getX(), y + offset.getY()));
      atlas.draw(rectangle, sf::RenderStates::Default);
      text.setString(sf::String(static_cast<char>(ch)));
      text.setStyle(sf::Text::Bold);
      text.setCharacterSize(glyphCharacterSize());
      text.setFillColor(toSfmlColor(color));
      text.setPosition(sf::Vector2f(x, y));
      atlas.draw(text, sf::RenderStates::Default);
    }
    atlas.display();
    new_tiles.clear();
  }

  // Copies the tiles of the cells set in the grid into the window, with one
  // draw over the pixels their rectangles cover, and empties the grid.
  void flushTiles() {
    if (grid_set.empty())
      return;
    if (kept_cells.size() < MIN_TILE_RUN) {
      // Fewer cells than a grid upload is worth: batch them.
      for (std::size_t slot : grid_set)
        grid_pixels[slot * 4 + 3] = 0;
      grid_set.clear();
      unready_set = false;
      drawBatch(kept_cells.data(), kept_cells.data() + kept_cells.size());
      return;
    }
    // The copy costs by the pixels it covers: cells spread thinly over the
    // box they span are copied by runs of set cells in each row instead.
    const PixelBox tile_box = tileBox();
    const float box_cells =
        (tile_box.x1 - tile_box.x0) * (tile_box.y1 - tile_box.y0) / (cell_w * cell_h);
    const bool by_rows = static_cast<float>(grid_set.size()) * MAX_TILE_SPREAD < box_cells;
    // First on a cleared back buffer, the copy paints every cell of the grid
    // (a space on the clear colour where none is set), and the rest of the
    // window gets the clear colour: that spares the clear.
    const bool whole_window = is_cleared && nothing_drawn && !by_rows;
    const int space_tile = ' ' * TILE_COLORS * TILE_COLORS + static_cast<int>(clear_color);
    const auto ready = [&](int tile) {
      if (!tile_ready[static_cast<std::size_t>(tile)]) {
        tile_ready[static_cast<std::size_t>(tile)] = 1;
        new_tiles.push_back(tile);
      }
    };
    if (unready_set) {
      for (std::size_t slot : grid_set) {
        const std::uint8_t* p_pixel = &grid_pixels[slot * 4];
        ready(p_pixel[0] + p_pixel[1] * TILES_PER_ROW);
      }
      unready_set = false;
    }
    // grid_set holds each set cell once: when it holds them all, none is empty.
    if (whole_window && grid_set.size() * 4 < grid_pixels.size()) {
      ready(space_tile);
      for (std::size_t k = 3; k < grid_pixels.size(); k += 4) {
        if (grid_pixels[k] == 0) {
          grid_pixels[k - 3] = static_cast<std::uint8_t>(space_tile % TILES_PER_ROW);
          grid_pixels[k - 2] = static_cast<std::uint8_t>(space_tile / TILES_PER_ROW);
        }
      }
    }
    renderNewTiles();
    p_grid->update(grid_pixels.data());
    const PixelBox grid_area =
        PixelBox{origin_cover.x0, origin_cover.y0,
                 origin_cover.x0 + static_cast<float>(grid_columns_of_tiles()) * cell_w,
                 origin_cover.y0 + static_cast<float>(grid_rows_of_tiles()) * cell_h}
            .within(window_px);
    const PixelBox origin = rectangleCover(Vector(0, 0));
    // Texture coordinates: window pixels in cells from cell (0, 0)'s rectangle.
    const auto u = [&](float x) { return (x - origin.x0) / charWidth(); };
    const auto v = [&](float y) { return (y - origin.y0) / charHeight(); };
    const auto add_copy = [&](const PixelBox& b) {
      if (b.isEmpty())
        return;
      const sf::Color white = sf::Color::White;
      vertices.insert(
          vertices.end(),
          {vertex(b.x0, b.y0, white, u(b.x0), v(b.y0)), vertex(b.x1, b.y0, white, u(b.x1), v(b.y0)),
           vertex(b.x0, b.y1, white, u(b.x0), v(b.y1)), vertex(b.x0, b.y1, white, u(b.x0), v(b.y1)),
           vertex(b.x1, b.y0, white, u(b.x1), v(b.y0)),
           vertex(b.x1, b.y1, white, u(b.x1), v(b.y1))});
    };
    vertices.clear();
    if (by_rows) {
      sorted_slots.assign(grid_set.begin(), grid_set.end());
      std::sort(sorted_slots.begin(), sorted_slots.end());
      const std::size_t columns = static_cast<std::size_t>(grid_columns_of_tiles());
      for (std::size_t k = 0; k < sorted_slots.size();) {
        const std::size_t first = sorted_slots[k];
        std::size_t last = first;
        for (k++; k < sorted_slots.size() && sorted_slots[k] == last + 1 &&
                  sorted_slots[k] % columns != 0;
             k++)
          last = sorted_slots[k];
        const float x0 = origin.x0 + static_cast<float>(first % columns) * cell_w;
        const float y0 = origin.y0 + static_cast<float>(first / columns) * cell_h;
        const PixelBox run = {x0, y0, x0 + static_cast<float>(last - first + 1) * cell_w,
                              y0 + cell_h};
        add_copy(run.within(window_px));
      }
    } else {
      add_copy(whole_window ? grid_area : tile_box);
    }
    sf::RenderStates states(sf::BlendNone);
    if (whole_window) {
      states.shader = p_cover_shader.get();
      clear_due = false;
      covered_window = true;
    } else {
      settleClear();
      states.shader = p_tile_shader.get();
    }
    p_window->draw(vertices.data(), vertices.size(), sf::PrimitiveType::Triangles, states);
    nothing_drawn = false;
    vertices.clear();
    if (whole_window) {
      // The window's edges outside the grid, drawn with the spills: textured
      // with the font page's opaque white texels (as drawBatch's rectangles),
      // the clear colour covers what is there as it is.
      pieces.assign(1, window_px);
      subtractBox(pieces, grid_area, spare);
      for (const PixelBox& piece : pieces)
        addQuad(piece, frameColor(clear_color), piece, PixelBox{1, 1, 1, 1});
    }
    drawSpills();
    for (std::size_t slot : grid_set)
      grid_pixels[slot * 4 + 3] = 0;
    grid_set.clear();
  }

  // Draws what the glyphs of the run's tiles paint outside their own cells'
  // rectangles, in order, except where the rectangle of a later cell of the
  // run covers it: the rectangles of cells on the grid are its cells' slots,
  // so a piece of a glyph over a slot survives when that slot's last cell
  // came earlier, or the slot holds none. Adds to the quads in `vertices`,
  // which are drawn first.
  void drawSpills() {
    const float w = cell_w;
    const float h = cell_h;
    const unsigned int size = glyph_size;
    const int columns = tile_columns;
    const int rows = tile_rows;
    const PixelBox& origin = origin_cover;
    const PixelBox& window_box = window_px;
    // The cells the window's pixels lie in (those of an ink box cut to the
    // window lie within them).
    const int window_c0 = floorToInt((window_box.x0 - origin.x0) / w);
    const int window_c1 = floorToInt((window_box.x1 - 1 - origin.x0) / w);
    const int window_r0 = floorToInt((window_box.y0 - origin.y0) / h);
    const int window_r1 = floorToInt((window_box.y1 - 1 - origin.y0) / h);
    // When the run set every cell of the grid once, in order, a cell's
    // rectangle is covered later exactly where a cell after it in the grid
    // lies: a glyph reaching only into cells after its own, all on the grid,
    // leaves nothing to draw.
    const std::size_t count = kept_cells.size();
    bool in_order = grid_set.size() == static_cast<std::size_t>(columns) * rows;
    for (std::size_t i = 1; i < count && in_order; i++)
      in_order = kept_places[i][1] * columns + kept_places[i][0] >
                 kept_places[i - 1][1] * columns + kept_places[i - 1][0];
    // The cells whose glyphs may draw outside their own, listed without a
    // branch per cell (which glyph reaches out is as good as random).
    spilling.resize(count);
    std::size_t spilling_count = 0;
    for (std::size_t i = 0; i < count; i++) {
      spilling[spilling_count] = i;
      const char ch = kept_cells[i]->ch;
      const std::array<int, 4>& reach = spillReach(ch);
      const bool forward_only = reach[2] > 0 || (reach[2] == 0 && reach[0] >= 0);
      const int column = kept_places[i][0];
      const int row = kept_places[i][1];
      const bool covered_later = in_order & forward_only & (column + reach[0] >= 0) &
                                 (column + reach[1] < columns) & (row + reach[3] < rows);
      spilling_count += (staysInCell(ch) | covered_later) ? 0 : 1;
    }
    for (std::size_t k = 0; k < spilling_count; k++) {
      const std::size_t i = spilling[k];
      const Cell& cell = *kept_cells[i];
      const int own_column = kept_places[i][0];
      const int own_row = kept_places[i][1];
      const std::array<int, 4>& reach = spillReach(cell.ch);
      const int c0 = std::max(own_column + reach[0], window_c0);
      const int c1 = std::min(own_column + reach[1], window_c1);
      const int r0 = std::max(own_row + reach[2], window_r0);
      const int r1 = std::min(own_row + reach[3], window_r1);
      for (int r = r0; r <= r1; r++) {
        for (int c = c0; c <= c1; c++) {
          if (c == own_column && r == own_row)
            continue;
          if (c >= 0 && c < columns && r >= 0 && r < rows) {
            const std::size_t slot = static_cast<std::size_t>(r * columns + c);
            if (grid_pixels[slot * 4 + 3] != 0 && slot_writers[slot] > i)
              continue;
          }
          // The ink cut to the window and to the cell (empty when the ink
          // misses the window).
          const GlyphQuad& q = glyphQuad(cell.ch, size);
          const float px = static_cast<float>(own_column) * w;
          const float py = static_cast<float>(own_row) * h;
          const PixelBox whole = {px + q.left, py + q.top, px + q.right, py + q.bottom};
          const PixelBox& lit = ink_boxes[static_cast<unsigned char>(cell.ch)];
          const PixelBox ink =
              PixelBox{px + lit.x0, py + lit.y0, px + lit.x1, py + lit.y1}.within(window_box);
          const float x0 = origin.x0 + static_cast<float>(c) * w;
          const float y0 = origin.y0 + static_cast<float>(r) * h;
          addQuad(PixelBox{x0, y0, x0 + w, y0 + h}.within(ink), frameColor(cell.color), whole,
                  PixelBox{q.u1, q.v1, q.u2, q.v2});
        }
      }
    }
    if (vertices.empty())
      return;
    settleClear();
    sf::RenderStates states;
    states.texture = &p_font->getTexture(size);
    p_window->draw(vertices.data(), vertices.size(), sf::PrimitiveType::Triangles, states);
  }

  // Whether the cell's rectangle may be left out (see withoutBlankCells).
  bool hasBlankRectangle(const Cell* p_cell) const {
    const std::less<const Cell*> before;
    if (visible_cells.empty() || before(p_cell, visible_cells.data()) ||
        !before(p_cell, visible_cells.data() + visible_cells.size()))
      return false;
    return blank_rectangles[static_cast<std::size_t>(p_cell - visible_cells.data())] != 0;
  }

  // Paints cells at whole-pixel positions with one draw call over the font's
  // page texture, looking exactly as if each cell's background rectangle and
  // then its glyph were drawn in turn.
  //
  // Drawn in turn, the rectangle of a cell covers the parts of earlier glyphs
  // that reach into it (a bold glyph may be wider than its cell). The batch
  // instead draws all rectangles first, merging runs of adjacent ones of one
  // colour, then every glyph in order with the parts removed that a later
  // rectangle of the batch covers. A glyph quad keeps its texture mapping and
  // is only cut along pixel edges, so each pixel left of it samples the
  // texture at the same point as before.
  void drawBatch(const Cell* const* p_begin, const Cell* const* p_end) {
    const std::size_t count = static_cast<std::size_t>(p_end - p_begin);
    if (count == 0)
      return;
    const unsigned int size = glyphCharacterSize();
    // Load new glyphs before building: that may grow and re-upload the page.
    for (const Cell* const* p_c = p_begin; p_c != p_end; ++p_c)
      glyphQuad((*p_c)->ch, size);

    // Everything is cut to the window: primitives reaching out of it send the
    // whole draw call down the renderer's slow clipping path.
    const PixelBox window_box = windowBox();

    grid_columns = static_cast<int>(p_window->getSize().x + BUCKET - 1) / BUCKET;
    grid_rows = static_cast<int>(p_window->getSize().y + BUCKET - 1) / BUCKET;
    buckets.resize(static_cast<std::size_t>(grid_columns * grid_rows));

    // The pixels each background rectangle covers. At whole-pixel positions
    // its edges lie three tenths of a pixel away from the nearest centres.
    covers.resize(count);
    for (std::size_t i = 0; i < count; i++) {
      covers[i] = hasBlankRectangle(p_begin[i])
                      ? PixelBox{0, 0, 0, 0}
                      : rectangleCover(spacesToPixels(p_begin[i]->position)).within(window_box);
      if (!covers[i].isEmpty())
        forEachBucket(covers[i], [&](std::vector<std::size_t>& bucket) {
          if (bucket.empty())
            touched.push_back(&bucket);
          bucket.push_back(i);
        });
    }

    vertices.clear();
    for (std::size_t i = 0; i < count;) {
      PixelBox span = covers[i];
      const Color color = p_begin[i]->background;
      for (i++; i < count && !span.isEmpty() && !covers[i].isEmpty() &&
                p_begin[i]->background == color && covers[i].y0 == span.y0 &&
                covers[i].y1 == span.y1 && covers[i].x0 == span.x1;
           i++)
        span.x1 = covers[i].x1;
      addQuad(span, toSfmlColor(color), span, PixelBox{1, 1, 1, 1});
    }

    for (std::size_t i = 0; i < count; i++) {
      const Cell& cell = *p_begin[i];
      const GlyphQuad& q = glyphQuad(cell.ch, size);
      if (!q.visible)
        continue;
      const Vector p = spacesToPixels(cell.position);
      const PixelBox whole = {p.getX() + q.left, p.getY() + q.top, p.getX() + q.right,
                              p.getY() + q.bottom};
      pieces.assign(1, whole.within(window_box));
      if (pieces[0].isEmpty())
        continue;
      // Every later rectangle of the batch meeting the glyph's box cuts it.
      forEachBucket(pieces[0], [&](std::vector<std::size_t>& bucket) {
        for (std::size_t k : bucket)
          if (k > i && !pieces.empty())
            subtractBox(pieces, covers[k], spare);
      });
      const sf::Color ink = toSfmlColor(cell.color);
      for (const PixelBox& piece : pieces)
        addQuad(piece, ink, whole, PixelBox{q.u1, q.v1, q.u2, q.v2});
    }
    for (std::vector<std::size_t>* p_bucket : touched)
      p_bucket->clear();
    touched.clear();

    settleClear();
    sf::RenderStates states;
    states.texture = &p_font->getTexture(size);
    p_window->draw(vertices.data(), vertices.size(), sf::PrimitiveType::Triangles, states);
  }

  // Appends the part `box` of the quad `whole` (whose corners map to the
  // corners of `texture`) as two triangles.
  void addQuad(const PixelBox& box, const sf::Color& color, const PixelBox& whole,
               const PixelBox& texture) {
    if (box.isEmpty())
      return;
    const auto u = [&](float x) {
      return texture.x0 + (texture.x1 - texture.x0) * (x - whole.x0) / (whole.x1 - whole.x0);
    };
    const auto v = [&](float y) {
      return texture.y0 + (texture.y1 - texture.y0) * (y - whole.y0) / (whole.y1 - whole.y0);
    };
    const sf::Vertex top_left = vertex(box.x0, box.y0, color, u(box.x0), v(box.y0));
    const sf::Vertex top_right = vertex(box.x1, box.y0, color, u(box.x1), v(box.y0));
    const sf::Vertex bottom_left = vertex(box.x0, box.y1, color, u(box.x0), v(box.y1));
    const sf::Vertex bottom_right = vertex(box.x1, box.y1, color, u(box.x1), v(box.y1));
    vertices.insert(vertices.end(),
                    {top_left, top_right, bottom_left, bottom_left, top_right, bottom_right});
  }

  // Calls f with every bucket of the grid of BUCKET-pixel squares over the
  // window that `box` (clamped to the window) touches. The box is a copy: f
  // may change what it was taken from.
  template <typename F>
  void forEachBucket(const PixelBox box, F f) {
    const auto clamp = [](float v, int n) {
      return std::min(std::max(static_cast<int>(std::floor(v / BUCKET)), 0), n - 1);
    };
    for (int by = clamp(box.y0, grid_rows); by <= clamp(box.y1, grid_rows); by++)
      for (int bx = clamp(box.x0, grid_columns); bx <= clamp(box.x1, grid_columns); bx++)
        f(buckets[static_cast<std::size_t>(by * grid_columns + bx)]);
  }

  // Paints one cell as a rectangle shape and then a one-character bold text
  // would: the same vertices in the same primitives under the same transforms
  // (the translation stays in the transform, where the renderer rounds it its
  // own way) and blending, so they are rasterised alike. The shapes' own
  // bookkeeping (string, geometry rebuild) is left out, and the rectangle is
  // textured with the opaque white square every font page keeps at its top
  // left corner (for underlines): sampled at its centre that leaves the fill
  // colour exactly as it is, and both draws share one texture, which spares
  // the renderer a texture switch per draw (most of the cost of a cell).
  void drawAlone(const Cell& cell) {
    const float cell_width = charWidth();
    const float cell_height = charHeight();
    const Vector p = spacesToPixels(cell.position);
    // Loading a new glyph may replace the page texture: take it after.
    const unsigned int size = glyphCharacterSize();
    const GlyphQuad& q = glyphQuad(cell.ch, size);
    const sf::Texture& page = p_font->getTexture(size);

    // A rectangle's fan: its centre, its four corners, the first corner again.
    const sf::Color fill = toSfmlColor(cell.background);
    const sf::Vector2f corners[4] = {sf::Vector2f(0, 0), sf::Vector2f(cell_width, 0),
                                     sf::Vector2f(cell_width, cell_height),
                                     sf::Vector2f(0, cell_height)};
    rectangle_fan[0] = vertex(cell_width / 2, cell_height / 2, fill, 1, 1);
    for (std::size_t k = 0; k < 5; k++)
      rectangle_fan[k + 1] = vertex(corners[k % 4].x, corners[k % 4].y, fill, 1, 1);
    const Vector offset = cellRectangleOffset();
    rectangle_place.setPosition(sf::Vector2f(p.getX() + offset.getX(), p.getY() + offset.getY()));
    settleClear();
    sf::RenderStates rectangle_states;
    rectangle_states.transform *= rectangle_place.getTransform();
    rectangle_states.texture = &page;
    p_window->draw(rectangle_fan.data(), rectangle_fan.size(), sf::PrimitiveType::TriangleFan,
                   rectangle_states);

    if (!q.visible)
      return;
    const sf::Color ink = toSfmlColor(cell.color);
    const sf::Vertex top_left = vertex(q.left, q.top, ink, q.u1, q.v1);
    const sf::Vertex top_right = vertex(q.right, q.top, ink, q.u2, q.v1);
    const sf::Vertex bottom_left = vertex(q.left, q.bottom, ink, q.u1, q.v2);
    const sf::Vertex bottom_right = vertex(q.right, q.bottom, ink, q.u2, q.v2);
    glyph_triangles = {top_left, top_right, bottom_left, bottom_left, top_right, bottom_right};
    text_place.setPosition(sf::Vector2f(p.getX(), p.getY()));
    sf::RenderStates text_states;
    text_states.transform *= text_place.getTransform();
    text_states.texture = &page;
    p_window->draw(glyph_triangles.data(), glyph_triangles.size(), sf::PrimitiveType::Triangles,
                   text_states);
  }

  // Paints the cells in order: runs of tiles and runs of batched cells each
  // with one draw, cells off the pixel grid alone between them; cells whose
  // pixels miss the window are left out before any of that.
  void paintCells(const Cell* p_begin, const Cell* p_end) {
    takeFrameGeometry();
    kept_cells.clear();
    kept_places.clear();
    Way run = Way::DROPPED;  // the way of the cells collected in kept_cells
    const auto finish_run = [&]() {
      if (run == Way::TILE)
        flushTiles();
      else if (run == Way::BATCH)
        drawBatch(kept_cells.data(), kept_cells.data() + kept_cells.size());
      kept_cells.clear();
      kept_places.clear();
    };
    for (const Cell* p_c = p_begin; p_c != p_end; ++p_c) {
      if (run == Way::TILE) {
        p_c = addSureTiles(p_c, p_end);
        if (p_c == p_end)
          break;
      }
      const float column = p_c->position.getX();
      const float row = p_c->position.getY();
      const Way way = wayOf(*p_c, column, row);
      if (way == Way::DROPPED)
        continue;
      if (way != run) {
        finish_run();
        run = way;
      }
      if (way == Way::TILE)
        addTile(*p_c, static_cast<int>(column), static_cast<int>(row));
      else if (way == Way::BATCH)
        kept_cells.push_back(p_c);
      else
        drawAlone(*p_c);
    }
    finish_run();
  }

  // Marks the pixels of `box` (within the window) as inked, or tells whether
  // any of them is.
  bool inkedIn(const PixelBox& box, bool mark) {
    const int x0 = std::max(static_cast<int>(std::floor(box.x0)), 0);
    const int x1 = std::min(static_cast<int>(std::ceil(box.x1)), static_cast<int>(window_px.x1));
    const int y0 = std::max(static_cast<int>(std::floor(box.y0)), 0);
    const int y1 = std::min(static_cast<int>(std::ceil(box.y1)), static_cast<int>(window_px.y1));
    if (x0 >= x1 || y0 >= y1)
      return false;
    // The squares of INK_BLOCK pixels first: most spaces meet no ink at all.
    bool any = false;
    for (int by = y0 / INK_BLOCK; by <= (y1 - 1) / INK_BLOCK; by++) {
      std::uint8_t* p_row = &inked_blocks[static_cast<std::size_t>(by * ink_block_columns)];
      for (int bx = x0 / INK_BLOCK; bx <= (x1 - 1) / INK_BLOCK; bx++) {
        if (mark)
          p_row[bx] = 1;
        any = any || p_row[bx] != 0;
      }
    }
    if (!mark && !any)
      return false;
    for (int y = y0; y < y1; y++) {
      std::uint64_t* p_row = &inked[static_cast<std::size_t>(y * inked_words)];
      for (int x = x0; x < x1;) {
        const int bit = x % 64;
        const int bits = std::min(64 - bit, x1 - x);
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

  // The cells of a frame painted on a back buffer cleared to `clear_color`
  // that may change a pixel of it. A cell without a glyph whose background is
  // the clear colour (most of a game's border and pictures are such spaces)
  // paints the clear colour over its rectangle: it is left out unless a cell
  // before it inked a pixel there (with its glyph, or a rectangle of another
  // colour); the same rectangle of a cell with a glyph is marked blank in
  // blank_rectangles. Cells whose pixels all miss the window are left out.
  const std::vector<Cell>& withoutBlankCells(const std::vector<Cell>& cells) {
    takeFrameGeometry();
    visible_cells.clear();
    blank_rectangles.clear();
    const unsigned int size = glyphCharacterSize();
    std::size_t blanks = 0;
    for (const Cell& cell : cells)
      blanks += cell.background == clear_color && !glyphQuad(cell.ch, size).visible;
    if (blanks * MIN_BLANK_SHARE < cells.size())
      return cells;  // not worth the search
    inked_words = (static_cast<int>(window_px.x1) + 63) / 64;
    inked.assign(static_cast<std::size_t>(inked_words) * static_cast<std::size_t>(window_px.y1), 0);
    ink_block_columns = static_cast<int>(window_px.x1) / INK_BLOCK + 1;
    inked_blocks.assign(static_cast<std::size_t>(ink_block_columns) *
                            static_cast<std::size_t>(window_px.y1 / INK_BLOCK + 1),
                        0);
    const bool has_probe = prepareTiles();
    for (const Cell& cell : cells) {
      const float x = cell.position.getX() * cell_w;
      const float y = cell.position.getY() * cell_h;
      if (!std::isfinite(x) || !std::isfinite(y))
        continue;
      const GlyphQuad& q = glyphQuad(cell.ch, size);
      if (!reachesWindow(x, y, q))
        continue;
      const bool whole = isPixelAligned(x) && isPixelAligned(y);
      PixelBox cover;
      if (whole) {
        // Moved by whole pixels, the rectangle covers as many whole pixels.
        cover = {x + origin_cover.x0, y + origin_cover.y0, x + origin_cover.x1,
                 y + origin_cover.y1};
      } else {
        cover = rectangleCover(Vector(x, y));
        cover = {cover.x0 - 1, cover.y0 - 1, cover.x1 + 1, cover.y1 + 1};
      }
      if (!q.visible && cell.background == clear_color) {
        if (inkedIn(cover, false)) {
          visible_cells.push_back(cell);
          blank_rectangles.push_back(0);
        }
        continue;
      }
      visible_cells.push_back(cell);
      blank_rectangles.push_back(cell.background == clear_color && !inkedIn(cover, false));
      if (cell.background != clear_color)
        inkedIn(cover, true);
      if (!q.visible)
        continue;
      if (whole && has_probe) {
        staysInCell(cell.ch);
        const PixelBox& ink = ink_boxes[static_cast<unsigned char>(cell.ch)];
        inkedIn({x + ink.x0, y + ink.y0, x + ink.x1, y + ink.y1}, true);
      } else {
        inkedIn({x + q.left - 1, y + q.top - 1, x + q.right + 1, y + q.bottom + 1}, true);
      }
    }
    return visible_cells;
  }

  // A window-sized texture for the kept image; null (and no image kept) when
  // none can be made.
  sf::Texture* retainedImage() {
    if (p_retained_image == nullptr)
      p_retained_image = std::make_unique<sf::Texture>();
    if (p_retained_image->getSize() != p_window->getSize() &&
        !makeTexture(*p_retained_image, p_window->getSize().x, p_window->getSize().y)) {
      retained.clear();
      return nullptr;
    }
    return p_retained_image.get();
  }

  // Games paint the same background first every frame. When the frame starts
  // with the cells of the kept image, on the same clear colour and font page,
  // the image is copied over the whole window instead (texel for pixel, no
  // blending: the very pixels painting them gave). Otherwise, when the frame
  // shares at least MIN_RETAINED_CELLS leading cells with the last one, those
  // are painted and the back buffer is kept as the new image. Needs a back
  // buffer holding only the clear colour; returns how many leading cells are
  // painted.
  std::size_t paintRetainedPrefix(const std::vector<Cell>& cells) {
    const sf::Vector2u page = p_font->getTexture(glyphCharacterSize()).getSize();
    std::size_t painted_cells = 0;
    if (!retained.empty() && retained_clear == clear_color && retained_page == page &&
        cells.size() >= retained.size() &&
        std::equal(retained.begin(), retained.end(), cells.begin())) {
      // Paints every pixel: the clear is not needed.
      p_window->draw(sf::Sprite(*p_retained_image), sf::RenderStates(sf::BlendNone));
      clear_due = false;
      covered_window = nothing_drawn;
      nothing_drawn = false;
      painted_cells = retained.size();
    } else if (previous_on_clear && previous_clear == clear_color) {
      const std::size_t shared = sharedPrefix(cells, previous);
      sf::Texture* p_image = shared >= MIN_RETAINED_CELLS ? retainedImage() : nullptr;
      if (p_image != nullptr) {
        paintCells(cells.data(), cells.data() + shared);
        settleClear();
        p_image->update(*p_window);
        retained.assign(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(shared));
        retained_clear = clear_color;
        retained_page = p_font->getTexture(glyphCharacterSize()).getSize();
        painted_cells = shared;
      }
    }
    return painted_cells;
  }
};

Renderer::Renderer() : m_p_impl(new Impl) {}

Renderer::~Renderer() = default;

void Renderer::attach(sf::RenderWindow& window, const sf::Font& font) {
  m_p_impl->reset();
  m_p_impl->p_window = &window;
  m_p_impl->p_font = &font;
}

void Renderer::detach() {
  Impl& impl = *m_p_impl;
  impl.reset();
  impl.p_window = nullptr;
  impl.p_font = nullptr;
}

void Renderer::paint(const std::vector<Cell>& cells) {
  Impl& impl = *m_p_impl;
  if (impl.p_window == nullptr || cells.empty())
    return;  // the back buffer and the last frame stay as they are
  const std::vector<Cell>& kept = impl.is_cleared ? impl.withoutBlankCells(cells) : cells;
  const std::size_t first = impl.is_cleared ? impl.paintRetainedPrefix(kept) : 0;
  impl.paintCells(kept.data() + first, kept.data() + kept.size());
  impl.previous_on_clear = impl.is_cleared;
  impl.previous_clear = impl.clear_color;
  impl.is_cleared = false;
  impl.previous = kept;
  impl.painted.insert(impl.painted.end(), cells.begin(), cells.end());
}

void Renderer::clear(Color color) {
  Impl& impl = *m_p_impl;
  if (impl.p_window == nullptr)
    return;
  // A frame whose first draw painted the whole window is likely followed by
  // another: its clear is left out until something else is drawn first.
  impl.clear_due = impl.covered_window;
  if (!impl.clear_due)
    impl.p_window->clear(toSfmlColor(color));
  impl.covered_window = false;
  impl.nothing_drawn = true;
  impl.is_cleared = true;
  impl.clear_color = color;
  impl.painted_on_clear = true;
  impl.painted.clear();
}

void Renderer::settle() {
  Impl& impl = *m_p_impl;
  if (impl.p_window != nullptr && impl.clear_due) {
    impl.settleClear();
    impl.nothing_drawn = true;
  }
}

void Renderer::shown() {
  Impl& impl = *m_p_impl;
  impl.is_shown_known = impl.painted_on_clear;
  impl.shown.swap(impl.painted);
  impl.shown_clear = impl.clear_color;
  impl.painted.clear();
  impl.painted_on_clear = false;
}

bool Renderer::repeatsShown(const std::vector<Cell>& cells, Color color) {
  Impl& impl = *m_p_impl;
  const bool repeats = impl.is_shown_known && impl.painted_on_clear && impl.painted.empty() &&
                       impl.is_cleared && impl.clear_color == color && impl.shown_clear == color &&
                       cells == impl.shown;
  if (!repeats || impl.unshown_repeats >= MAX_UNSHOWN_REPEATS) {
    impl.unshown_repeats = 0;
    return false;
  }
  impl.unshown_repeats++;
  return true;
}

}  // namespace qw
