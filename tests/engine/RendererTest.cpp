// Tests of the renderer's decisions: where the cell grid puts each cell of a
// frame (no window needed), and, on a window of its own without the display
// manager, the path each cell takes, which frames are painted, shown or
// repeated, and which clears are left out, read from its counters and, where a
// decision changes pixels, from the back buffer. Needs an X server: run under
// xvfb-run.

#include <gtest/gtest.h>

#include <SFML/Graphics.hpp>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "DisplayCompat.h"
#include "DisplayPlatform.h"
#include "SfmlTestSupport.h"
#include "TestSupport.h"
#include "render/CellGrid.h"
#include "render/FrameImage.h"
#include "render/GlyphCache.h"
#include "render/GraphicsCompat.h"
#include "render/InkBlend.h"
#include "render/PictureTexture.h"
#include "render/Renderer.h"
#include "render/TileAtlas.h"

namespace {

using qw::Cell;
using qw::Color;
using qw::RenderCounters;
using qw::Vector;

Cell cell(float x, float y, char ch, Color color = qw::WHITE, Color background = qw::BLACK) {
  return Cell{Vector(x, y), static_cast<unsigned char>(ch), qw::toRgb(color),
              qw::toRgb(background)};
}

// Every cell of the 128 x 48 grid, glyphs in varied colours; `shift` gives
// other characters.
std::vector<Cell> fullScreen(int shift = 0) {
  std::vector<Cell> cells;
  for (int y = 0; y < 48; y++)
    for (int x = 0; x < 128; x++)
      cells.push_back(cell(static_cast<float>(x), static_cast<float>(y),
                           static_cast<char>(33 + (7 * x + 13 * y + shift) % 94),
                           Color(1 + (x + y) % 7)));
  return cells;
}

// `count` cells in rows from (x, y), `ch` on `background`.
std::vector<Cell> block(int count, float x, float y, char ch, Color background = qw::BLACK) {
  std::vector<Cell> cells;
  for (int i = 0; i < count; i++)
    cells.push_back(cell(x + static_cast<float>(i % 100), y + static_cast<float>(i / 100), ch,
                         qw::YELLOW, background));
  return cells;
}

RenderCounters since(const RenderCounters& before, const RenderCounters& now) {
  RenderCounters d;
  d.cells_tiled = now.cells_tiled - before.cells_tiled;
  d.cells_hidden = now.cells_hidden - before.cells_hidden;
  d.cells_batched = now.cells_batched - before.cells_batched;
  d.cells_alone = now.cells_alone - before.cells_alone;
  d.cells_dropped = now.cells_dropped - before.cells_dropped;
  d.spill_pieces = now.spill_pieces - before.spill_pieces;
  d.spills_blended = now.spills_blended - before.spills_blended;
  d.slots_composed = now.slots_composed - before.slots_composed;
  d.rows_uploaded = now.rows_uploaded - before.rows_uploaded;
  d.pictures_copied = now.pictures_copied - before.pictures_copied;
  d.frames_painted = now.frames_painted - before.frames_painted;
  d.frames_repeated = now.frames_repeated - before.frames_repeated;
  d.frames_shown = now.frames_shown - before.frames_shown;
  d.frames_put = now.frames_put - before.frames_put;
  d.clears_left_out = now.clears_left_out - before.clears_left_out;
  d.tiles_drawn = now.tiles_drawn - before.tiles_drawn;
  d.tile_forgets = now.tile_forgets - before.tile_forgets;
  return d;
}

// The grid's decisions, with glyphs of three kinds: 'T' tiles and its ink
// stays in its slot, 'S' tiles and its ink reaches into the slot on its right,
// 'N' does not tile. Each reaches its cell's rectangle and the glyph box.
class CellGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_grid.reset(qw::CellGeometry(), true, [](char32_t ch) {
      qw::GlyphReach g;
      g.tiles = ch != 'N';
      g.reach = {-0.8f, 0, 9, 19.2f};
      if (ch == 'S')
        g.slots = {0, 1, 0, 0};
      return g;
    });
  }
  // The index of the cell written last in the slot of cell (x, y).
  std::uint32_t writer(int x, int y) const {
    const std::array<int, 2> first = m_grid.firstSlot();
    return m_grid.writers().at(
        static_cast<std::size_t>((y - first[1]) * m_grid.slotColumns() + (x - first[0])));
  }
  qw::CellGrid m_grid;
};

TEST_F(CellGridTest, SlotsCoverTheWindowOneColumnAndRowWiderThanTheCells) {
  EXPECT_EQ(m_grid.firstSlot(), (std::array<int, 2>{0, -1}));
  EXPECT_EQ(m_grid.slotColumns(), 129);
  EXPECT_EQ(m_grid.slotRows(), 49);
}

TEST_F(CellGridTest, CellsGoToTheGridLastWriteWinningOrToTheOverlay) {
  const std::uint32_t E = qw::CellGrid::EMPTY;
  const float nan = std::nanf("");
  struct Written {
    int x, y;
    std::uint32_t writer;
  };
  struct Case {
    const char* what;
    std::vector<Cell> cells;
    std::vector<Written> slots;
    std::vector<std::uint32_t> overlay, spills;
    std::uint64_t hidden, dropped;
  };
  const Case cases[] = {
      {"last write wins",
       {cell(5, 5, 'T'), cell(5, 5, 'T'), cell(6, 5, 'T')},
       {{5, 5, 1}, {6, 5, 2}, {4, 5, E}},
       {},
       {},
       1,
       0},
      {"off the cell grid: the overlay",
       {cell(5.5f, 5, 'T'), cell(5, 6.25f, 'T')},
       {{5, 5, E}},
       {0, 1},
       {},
       0,
       0},
      {"not tiling: the overlay",
       {cell(3, 3, 'N'), cell(6, 6, 'T')},
       {{3, 3, E}, {6, 6, 1}},
       {0},
       {},
       0,
       0},
      {"meeting an earlier overlay cell: the overlay",
       {cell(5.5f, 5, 'T'), cell(6, 5, 'T'), cell(20, 5, 'T'), cell(5, 5, 'T')},
       {{6, 5, E}, {20, 5, 2}, {5, 5, E}},
       {0, 1, 3},
       {},
       0,
       0},
      {"under an overlay cell drawn later: the grid",
       {cell(6, 5, 'T'), cell(5.5f, 5, 'T')},
       {{6, 5, 0}},
       {1},
       {},
       0,
       0},
      {"ink reaching an overlay cell: the overlay",
       {cell(10.25f, 5, 'N'), cell(9, 5, 'S'), cell(9, 9, 'S')},
       {{9, 5, E}, {9, 9, 2}},
       {0, 1},
       {2},
       0,
       0},
      {"spills listed in order, written over or not",
       {cell(5, 5, 'S'), cell(5, 5, 'T'), cell(7, 7, 'S')},
       {{5, 5, 1}, {7, 7, 2}},
       {},
       {0, 2},
       1,
       0},
      {"the slots of column 128 and row -1; not column -1",
       {cell(128, 0, 'T'), cell(0, -1, 'T'), cell(-1, 0, 'T'), cell(0, 47, 'T')},
       {{128, 0, 0}, {0, -1, 1}, {0, 47, 3}},
       {2},
       {},
       0,
       0},
      {"missing the window: dropped",
       {cell(200, 5, 'T'), cell(nan, 0, 'T'), cell(5, -3, 'T'), cell(-2, 5, 'S'),
        cell(1e30f, 5, 'T'), cell(5, 49, 'T')},
       {},
       {},
       {},
       0,
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_grid.sort(c.cells);
    for (const Written& w : c.slots)
      EXPECT_EQ(writer(w.x, w.y), w.writer) << w.x << ", " << w.y;
    EXPECT_EQ(m_grid.overlay(), c.overlay);
    EXPECT_EQ(m_grid.spills(), c.spills);
    EXPECT_EQ(m_grid.hiddenCells(), c.hidden);
    EXPECT_EQ(m_grid.droppedCells(), c.dropped);
    EXPECT_EQ(m_grid.gridCells() + c.overlay.size() + c.dropped, c.cells.size());
  }
}

// Without slots (no atlas) every cell reaching the window is in the overlay.
TEST(CellGridWithoutSlots, PutsEveryCellInTheOverlay) {
  qw::CellGrid grid;
  grid.reset(qw::CellGeometry(), false, [](char32_t) {
    qw::GlyphReach g;
    g.tiles = true;
    g.reach = {-0.8f, 0, 9, 19.2f};
    return g;
  });
  grid.sort({cell(1, 1, 'a'), cell(300, 1, 'b'), cell(2, 2, 'c')});
  EXPECT_EQ(grid.overlay(), (std::vector<std::uint32_t>{0, 2}));
  EXPECT_EQ(grid.gridCells(), 0u);
  EXPECT_EQ(grid.droppedCells(), 1u);
}

// A window of 1024 x 768 pixels with the renderer attached, 8 x 16 cells.
class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_p_window = qw::makeWindow(sf::Vector2u(1024, 768), "RendererTest");
    ASSERT_TRUE(m_p_window->isOpen()) << "needs an X server (xvfb-run)";
    qw::DisplayPlatform::keepGlDriverLoaded();  // as the display manager does, for the leak check
    ASSERT_TRUE(qwtest::loadFont(m_font, qwtest::fontPath()));
    m_renderer.attach(*m_p_window, m_font, qw::CellGeometry());
  }
  void TearDown() override { m_renderer.detach(); }

  // The back buffer as painted so far.
  sf::Image backBuffer() {
    m_renderer.settle();
    sf::Texture texture;
    EXPECT_TRUE(qw::makeTexture(texture, m_p_window->getSize()));
    texture.update(*m_p_window);
    return texture.copyToImage();
  }
  const RenderCounters& counters() const { return m_renderer.getCounters(); }

  std::unique_ptr<sf::RenderWindow> m_p_window;
  sf::Font m_font;
  qw::Renderer m_renderer;
};

// Each frame is painted on a freshly cleared back buffer.
TEST_F(RendererTest, CellsTakeTheWayTheirPlaceAndLookAllow) {
  qw::RenderOptions no_tiles;
  no_tiles.tiles = false;
  // Cells over one another: the last on a slot wins; one off the grid and
  // one on the grid over it, which joins the overlay.
  const std::vector<Cell> written_over = {cell(5, 5, 'W'), cell(5, 5, ' '), cell(7, 5, ' ')};
  const std::vector<Cell> over_overlay = {cell(5.5f, 5, 'A'), cell(6, 5, 'B'), cell(9, 9, 'C')};
  struct Case {
    const char* what;
    std::vector<Cell> cells;
    qw::RenderOptions options;
    std::uint64_t tiled, hidden, batched, alone, dropped;
  };
  const Case cases[] = {
      {"a full screen on the grid", fullScreen(), {}, 6144, 0, 0, 0, 0},
      {"a short run on the grid", block(100, 3, 3, 'A'), {}, 100, 0, 0, 0, 0},
      {"whole pixels between cells", block(300, 3.125f, 3, 'A'), {}, 0, 0, 300, 0, 0},
      {"off the pixel grid", block(50, 3.37f, 3.61f, 'A'), {}, 0, 0, 0, 50, 0},
      {"outside the window", block(40, 200, 100, 'A'), {}, 0, 0, 0, 0, 40},
      {"spaces", block(300, 0, 0, ' '), {}, 300, 0, 0, 0, 0},
      {"written over", written_over, {}, 3, 1, 0, 0, 0},
      {"on the grid over an overlay cell", over_overlay, {}, 1, 0, 2, 0, 0},
      {"tiles off", fullScreen(), no_tiles, 0, 0, 6144, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_renderer.setOptions(c.options);
    m_renderer.clear(qw::BLACK);
    const RenderCounters before = counters();
    m_renderer.paint(c.cells);
    const RenderCounters d = since(before, counters());
    EXPECT_EQ(d.cells_tiled, c.tiled);
    EXPECT_EQ(d.cells_hidden, c.hidden);
    EXPECT_EQ(d.cells_batched, c.batched);
    EXPECT_EQ(d.cells_alone, c.alone);
    EXPECT_EQ(d.cells_dropped, c.dropped);
    EXPECT_EQ(d.frames_painted, 1u);
  }
}

// A glyph tiles where its quad fits a tile's slot in the atlas (the cell
// twice over, the cell's rectangle in the middle): with cells 16 pixels wide
// and 8 tall (glyphs of 16 pixels) a capital reaches below its slot and goes
// to the overlay, while a dash and a space still tile.
TEST_F(RendererTest, OnlyGlyphsFittingATileSlotTile) {
  qw::CellGeometry wide;
  wide.columns = 64;
  wide.rows = 96;
  m_renderer.detach();
  m_renderer.attach(*m_p_window, m_font, wide);
  struct Case {
    char ch;
    std::uint64_t tiled, batched;
  };
  for (const Case& c : {Case{'W', 0, 1}, Case{'-', 1, 0}, Case{' ', 1, 0}}) {
    SCOPED_TRACE(std::string(1, c.ch));
    m_renderer.clear(qw::BLACK);
    const RenderCounters before = counters();
    m_renderer.paint({cell(10, 10, c.ch)});
    EXPECT_EQ(since(before, counters()).cells_tiled, c.tiled);
    EXPECT_EQ(since(before, counters()).cells_batched, c.batched);
  }
}

// The glyphs of the shipped font whose ink leaves their slot have it drawn in
// the slots beside them only where those slots' writers came earlier.
TEST_F(RendererTest, InkLeavingItsSlotIsDrawnOverEarlierNeighboursOnly) {
  // Find a glyph whose ink reaches out of its slot: drawn alone, its pieces
  // are drawn in the slots it reaches.
  char spilling = 0;
  std::uint64_t pieces = 0;
  for (char c = 33; c < 127 && spilling == 0; c++) {
    m_renderer.clear(qw::BLACK);
    const RenderCounters before = counters();
    m_renderer.paint({cell(20, 20, c)});
    pieces = since(before, counters()).spill_pieces;
    if (pieces > 0)
      spilling = c;
  }
  ASSERT_NE(spilling, 0) << "no glyph of the font leaves its slot";
  // Neighbours written before it leave its pieces drawn; written after, none.
  std::vector<Cell> before_it, after_it;
  for (int dy = -1; dy <= 1; dy++)
    for (int dx = -1; dx <= 1; dx++)
      if (dx != 0 || dy != 0)
        before_it.push_back(cell(static_cast<float>(20 + dx), static_cast<float>(20 + dy), ' '));
  after_it = before_it;
  before_it.push_back(cell(20, 20, spilling));
  after_it.insert(after_it.begin(), cell(20, 20, spilling));
  m_renderer.clear(qw::BLACK);
  RenderCounters start = counters();
  m_renderer.paint(before_it);
  EXPECT_EQ(since(start, counters()).spill_pieces, pieces) << spilling;
  m_renderer.clear(qw::BLACK);
  start = counters();
  m_renderer.paint(after_it);
  EXPECT_EQ(since(start, counters()).spill_pieces, 0u) << spilling;
}

// Each tile is drawn once, when first used; the grid's picture is composed
// again only in the slots whose tile changed, and only the pixel rows holding
// them are uploaded. What the back buffer shows follows each change. (Spills
// drawn with GL: slots blended into are composed again, see
// SlotsHoldingBlendedInkAreComposedAgain.)
TEST_F(RendererTest, TilesAreDrawnOnceAndOnlyChangedSlotsAreComposedAndUploaded) {
  qw::RenderOptions gl_spills;
  gl_spills.cpu_spills = false;
  m_renderer.setOptions(gl_spills);
  const std::vector<Cell> screen = fullScreen();
  std::vector<Cell> changed = screen;
  changed[10 * 128 + 10] = cell(10, 10, ' ', qw::WHITE, qw::BLUE);  // a tile not used yet
  struct Step {
    const char* what;
    const std::vector<Cell>& cells;
    bool tiles_drawn;
    std::uint64_t composed, rows;
  };
  const Step steps[] = {
      {"the first frame: every slot", screen, true, 129 * 49, 768},
      {"the same frame", screen, false, 0, 0},
      {"one cell of a new look", changed, true, 1, 16},
      {"that cell back", screen, false, 1, 16},
  };
  // A pixel inside the changed cell's slot (its rectangle covers (79, 163) to
  // (87, 179)).
  const int x = 83, y = 166;
  sf::Color original;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    m_renderer.clear(qw::BLACK);
    const RenderCounters before = counters();
    m_renderer.paint(step.cells);
    const RenderCounters d = since(before, counters());
    EXPECT_EQ(d.tiles_drawn > 0, step.tiles_drawn);
    EXPECT_EQ(d.slots_composed, step.composed);
    EXPECT_EQ(d.rows_uploaded, step.rows);
    const sf::Color pixel = qwtest::pixel(backBuffer(), x, y);
    if (&step.cells == &changed)
      EXPECT_EQ(pixel, sf::Color::Blue);
    else if (&step == &steps[0])
      original = pixel;
    else
      EXPECT_EQ(pixel, original);
  }
  EXPECT_NE(original, sf::Color::Blue);
}

// A slot of the picture is composed again only when it gets another tile, or
// after forget() (the atlas gave its tiles' slots to other tiles).
TEST(FrameImageTest, ComposesASlotAgainOnlyForAnotherTileOrAfterForget) {
  const std::unique_ptr<sf::RenderWindow> p_window =
      qw::makeWindow(sf::Vector2u(1024, 768), "FrameImageTest");
  ASSERT_TRUE(p_window->isOpen()) << "needs an X server (xvfb-run)";
  qw::DisplayPlatform::keepGlDriverLoaded();
  qw::FrameImage image;
  ASSERT_TRUE(image.prepare(*p_window, qw::CellGeometry(), true));
  const std::vector<std::uint32_t> tile(8 * 16, 0xff0000ffu);
  struct Step {
    const char* what;
    int tile;
    bool forget_first;
    std::uint64_t composed;
  };
  const Step steps[] = {{"a tile", 5, false, 1},        {"the same tile", 5, false, 0},
                        {"after forget()", 5, true, 1}, {"another tile", 6, false, 1},
                        {"transparent", -1, false, 1},  {"transparent again", -1, false, 0}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.forget_first)
      image.forget();
    const std::uint64_t before = image.composedSlots();
    image.set(200, step.tile, step.tile < 0 ? nullptr : tile.data());
    EXPECT_EQ(image.composedSlots() - before, step.composed);
  }
  image.release();
}

// The picture's texture shows its pixels as given, in either order: opaque it
// replaces the window's pixels (drawn as a copy of texels in the window's
// order), blended its transparent pixels leave them as they are.
TEST(PictureTextureTest, DrawsItsPixelsInTheirOrderCopyingOnlyOpaquePictures) {
  const int w = 64, h = 32;
  const std::unique_ptr<sf::RenderWindow> p_window =
      qw::makeWindow(sf::Vector2u(w, h), "PictureTextureTest");
  ASSERT_TRUE(p_window->isOpen()) << "needs an X server (xvfb-run)";
  qw::DisplayPlatform::keepGlDriverLoaded();
  const sf::Color ink(10, 200, 30), under(0, 0, 255);
  struct Case {
    bool window_order, blend;
  };
  const Case cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.window_order ? "window order" : "SFML's order") +
                 (c.blend ? ", blended" : ", opaque"));
    qw::PictureTexture picture;
    ASSERT_TRUE(picture.create(*p_window, w, h, c.window_order));
    const bool window_order = picture.getOrder() == qw::PixelOrder::Bgra;
    EXPECT_EQ(window_order, c.window_order && sf::Shader::isAvailable());
    // Columns 0 to 15 transparent, the rest opaque ink, uploaded in two bands.
    const std::uint32_t r = ink.r, g = ink.g, b = ink.b;
    const std::uint32_t opaque =
        0xff000000u | (window_order ? (r << 16 | g << 8 | b) : (b << 16 | g << 8 | r));
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w * h), opaque);
    for (int y = 0; y < h; y++)
      std::fill_n(pixels.begin() + y * w, 16, 0u);
    picture.update(*p_window, pixels.data(), 0, 20);
    picture.update(*p_window, pixels.data() + 20 * w, 20, h - 20);
    p_window->clear(under);
    EXPECT_EQ(picture.draw(*p_window, c.blend), window_order && !c.blend);
    sf::Texture texture;
    ASSERT_TRUE(qw::makeTexture(texture, p_window->getSize()));
    texture.update(*p_window);
    const sf::Image image = texture.copyToImage();
    for (int y = 0; y < h; y += 3)
      for (int x = 0; x < w; x += 5) {
        const sf::Color want = x >= 16 ? ink : c.blend ? under : sf::Color(0, 0, 0, 0);
        const sf::Color got = qwtest::pixel(image, x, y);
        // The back buffer may keep no alpha: compare colour, and alpha where kept.
        ASSERT_EQ(sf::Color(got.r, got.g, got.b), sf::Color(want.r, want.g, want.b))
            << x << ", " << y;
      }
    picture.release();
  }
}

// The frame on screen is not shown again while the back buffer would show it
// the same: same cells, cleared to the colour it was shown on.
TEST_F(RendererTest, RepeatsFollowTheClearColourTheFrameWasShownOn) {
  const std::vector<Cell> frame = block(300, 2, 2, 'x');
  struct Step {
    const char* what;
    Color next_clear;
    std::uint64_t shown, repeated;  // counted so far
  };
  const Step steps[] = {
      {"first: shown, then cleared to black", qw::BLACK, 1, 0},
      {"on black again: a repeat; cleared to blue", qw::BLUE, 1, 1},
      {"on blue: other pixels, shown", qw::BLUE, 2, 1},
      {"on blue again: a repeat", qw::BLUE, 2, 2},
      {"on blue again: a repeat again; cleared to black", qw::BLACK, 2, 3},
      {"on black: other pixels, shown", qw::BLACK, 3, 3},
  };
  m_renderer.clear(qw::BLACK);
  const RenderCounters start = counters();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    m_renderer.present(frame, step.next_clear);
    const RenderCounters d = since(start, counters());
    EXPECT_EQ(d.frames_shown, step.shown);
    EXPECT_EQ(d.frames_repeated, step.repeated);
    EXPECT_EQ(d.frames_painted + d.frames_put, step.shown);
  }
  // Another frame is never a repeat.
  m_renderer.present(block(300, 2, 2, 'y'), qw::BLACK);
  EXPECT_EQ(since(start, counters()).frames_shown, 4u);
}

// A frame repeated over and over is shown again once in 30 steps, and at the
// first repeat after the window lost its pixels; with repeats not skipped,
// every time.
TEST_F(RendererTest, RepeatsAreShownAgainOnceIn30StepsAndAfterAnExposure) {
  const std::vector<Cell> frame = fullScreen();
  m_renderer.clear(qw::BLACK);
  const RenderCounters start = counters();
  for (int i = 0; i < 61; i++) {
    m_renderer.present(frame, qw::BLACK);
    ASSERT_EQ(since(start, counters()).frames_shown, static_cast<std::uint64_t>(1 + i / 30)) << i;
  }
  RenderCounters d = since(start, counters());
  EXPECT_EQ(d.frames_repeated, 58u);

  // Exposed: the next repeat is shown, painted again, and only that one.
  m_renderer.present(frame, qw::BLACK);
  const RenderCounters exposed = counters();
  m_renderer.windowExposed();
  m_renderer.present(frame, qw::BLACK);
  d = since(exposed, counters());
  EXPECT_EQ(d.frames_shown, 1u);
  EXPECT_EQ(d.frames_painted + d.frames_put, 1u);
  m_renderer.present(frame, qw::BLACK);
  EXPECT_EQ(since(exposed, counters()).frames_shown, 1u);

  // Exposed while the frame changes anyway: shown once, then repeats rest.
  m_renderer.windowExposed();
  m_renderer.present(block(300, 2, 2, 'z'), qw::BLACK);
  m_renderer.present(block(300, 2, 2, 'z'), qw::BLACK);
  EXPECT_EQ(since(exposed, counters()).frames_shown, 2u);

  qw::RenderOptions every_time;
  every_time.skip_repeats = false;
  m_renderer.setOptions(every_time);
  const RenderCounters before = counters();
  for (int i = 0; i < 5; i++)
    m_renderer.present(frame, qw::BLACK);
  d = since(before, counters());
  EXPECT_EQ(d.frames_shown, 5u);
  EXPECT_EQ(d.frames_repeated, 0u);
}

// A frame with cells in the grid paints every pixel (slots without a writer
// get the clear colour), so its clear is left out; a frame of overlay cells
// only has the clear done first, and shows nothing of the frame before.
TEST_F(RendererTest, ClearsAreLeftOutOnlyBeforeFramesPaintingEveryPixel) {
  struct Step {
    const char* what;
    std::vector<Cell> cells;
    std::uint64_t left_out;  // counted so far
  };
  const Step steps[] = {
      {"full screen after a clear", fullScreen(0), 1},
      {"another: left out", fullScreen(2), 2},
      {"a few cells on the grid: left out", block(20, 0, 0, 'A'), 3},
      {"a few cells off the grid: cleared first", block(20, 0.5f, 0.5f, 'A'), 3},
      {"full screen after them", fullScreen(3), 4},
      {"off the grid again", block(20, 0.5f, 0.5f, 'A'), 4},
  };
  m_renderer.clear(qw::BLACK);
  const RenderCounters start = counters();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    m_renderer.paint(step.cells);
    EXPECT_EQ(since(start, counters()).clears_left_out, step.left_out);
    if (step.cells.size() < 100) {
      // Below the few cells, the back buffer holds only the clear colour.
      const sf::Image image = backBuffer();
      for (int y = 100; y < 768; y += 37)
        for (int x = 0; x < 1024; x += 41)
          ASSERT_EQ(qwtest::pixel(image, x, y), sf::Color::Black) << x << ", " << y;
    }
    m_renderer.present({}, qw::BLACK);  // shows what is painted; then clears
  }
}

// The screen of fullScreen(shift), every cell in a colour pair of its own:
// glyph and background colours of any value, the pairs of `palette` 0 to 2
// unlike those of any other.
std::vector<Cell> pairedScreen(int shift, int palette) {
  std::vector<Cell> cells = fullScreen(shift);
  for (std::size_t i = 0; i < cells.size(); i++) {
    const auto low = static_cast<std::uint8_t>(i % 256);
    const auto high = static_cast<std::uint8_t>(i / 256);
    cells[i].color = {low, static_cast<std::uint8_t>(10 * high),
                      static_cast<std::uint8_t>(palette)};
    cells[i].background = {static_cast<std::uint8_t>(255 - low), high, 90};
  }
  return cells;
}

// Each cell drawn the literal way: its rectangle shape, then its cell glyph.
sf::Image literalDrawing(sf::RenderWindow& window, const sf::Font& font,
                         const std::vector<Cell>& cells) {
  window.clear(sf::Color::Black);
  sf::RectangleShape rectangle(sf::Vector2f(8, 16));
  const std::unique_ptr<sf::Text> p_text = qwtest::makeText(font, "", 30);
  for (const Cell& c : cells) {
    const float x = c.position.getX() * 8, y = c.position.getY() * 16;
    rectangle.setFillColor(qw::windowColor(c.background));
    qwtest::place(rectangle, x - 0.8f, y + 3.2f);
    window.draw(rectangle, sf::RenderStates::Default);
    qwtest::drawCellGlyph(window, *p_text, c.ch, 16, qw::windowColor(c.color), x, y);
  }
  sf::Texture texture;
  EXPECT_TRUE(qw::makeTexture(texture, window.getSize()));
  texture.update(window);
  return texture.copyToImage();
}

// Two full screens changing into each other, each cell in a colour pair of its
// own (12,288 tiles), are held by the atlas: after the first of each no tile is
// drawn again. A screen of other pairs then finds every slot taken: the tiles
// are forgotten in the middle of its frame and it is painted as it looks.
TEST_F(RendererTest, TheAtlasHoldsTwoScreensOfColourPairsAndForgetsWhenFull) {
  const std::vector<Cell> a = pairedScreen(0, 0), b = pairedScreen(1, 1), c = pairedScreen(2, 2);
  struct Step {
    const char* what;
    const std::vector<Cell>& cells;
    bool draws_tiles;
    std::uint64_t forgets;
  };
  const Step steps[] = {
      {"first screen", a, true, 0},     {"second screen", b, true, 0},
      {"first again", a, false, 0},     {"second again", b, false, 0},
      {"first once more", a, false, 0}, {"a screen of other pairs", c, true, 1},
  };
  m_renderer.clear(qw::BLACK);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const RenderCounters start = counters();
    m_renderer.paint(step.cells);
    const RenderCounters d = since(start, counters());
    EXPECT_EQ(d.cells_tiled, 6144u);
    if (step.draws_tiles)
      EXPECT_GE(d.tiles_drawn, 6144u);
    else
      EXPECT_EQ(d.tiles_drawn, 0u);
    EXPECT_EQ(d.tile_forgets, step.forgets);
    m_renderer.present({}, qw::BLACK);
  }
  m_renderer.paint(c);
  const sf::Image painted = backBuffer();
  EXPECT_EQ(since(RenderCounters(), counters()).tile_forgets, 1u);
  const sf::Image literal = literalDrawing(*m_p_window, m_font, c);
  int differing = 0;
  for (int y = 0; y < 768; y++)
    for (int x = 0; x < 1024; x++)
      differing += qwtest::pixel(painted, x, y) != qwtest::pixel(literal, x, y);
  EXPECT_EQ(differing, 0);
}

int differingPixels(const sf::Image& a, const sf::Image& b) {
  int differing = 0;
  for (unsigned int y = 0; y < a.getSize().y; y++)
    for (unsigned int x = 0; x < a.getSize().x; x++)
      differing += qw::pixelAt(a, x, y) != qw::pixelAt(b, x, y);
  return differing;
}

// Every printable glyph on the grid, apart, its eight neighbours spaces on
// colours of their own written before it (even code points) or after it
// (odd): its ink lies over the first and under the second. With `glyphs`
// false the glyphs' slots hold spaces: their neighbours' tiles stay the same.
std::vector<Cell> neighbourScreen(bool glyphs) {
  std::vector<Cell> cells;
  for (char c = 33; c < 127; c++) {
    const float x = static_cast<float>(2 + (c - 33) % 31 * 4);
    const float y = static_cast<float>(2 + (c - 33) / 31 * 4);
    std::vector<Cell> around;
    for (int dy = -1; dy <= 1; dy++)
      for (int dx = -1; dx <= 1; dx++)
        if (dx != 0 || dy != 0)
          around.push_back(cell(x + static_cast<float>(dx), y + static_cast<float>(dy), ' ',
                                qw::WHITE, Color(1 + (c + dx + 3 * dy + 4) % 7)));
    const Cell centre = cell(x, y, glyphs ? c : ' ', Color(c % 8));
    if (c % 2 == 0)
      cells.insert(cells.end(), around.begin(), around.end());
    cells.push_back(centre);
    if (c % 2 == 1)
      cells.insert(cells.end(), around.begin(), around.end());
  }
  return cells;
}

// On a cleared buffer the spills are blended into the picture on the CPU, if
// the probe found the driver to blend as the CPU does; else, or with the
// switch off, or over pixels not the clear's, drawn with GL. Either way the
// frame is its literal drawing.
TEST_F(RendererTest, SpillsAreBlendedOnTheCpuOnlyWhereTheProbePassesOnABlankBuffer) {
  const std::vector<Cell> screens[] = {pairedScreen(3, 0), neighbourScreen(true)};
  qw::RenderOptions gl_spills;
  gl_spills.cpu_spills = false;
  const qw::InkBlend::Formula exact = [](std::uint32_t fg, std::uint32_t a, std::uint32_t dst) {
    return (fg * a + dst * (255 - a) + 127) / 255;
  };
  struct Case {
    const char* what;
    qw::RenderOptions options;
    std::function<bool()> probe;
    bool on_clear, blends;
  };
  const Case cases[] = {
      {"the driver's rounding", {}, [] { return qw::InkBlend::probe(); }, true, true},
      {"a probe of other rounding", {}, [=] { return qw::InkBlend::probe(exact); }, true, false},
      {"switched off", gl_spills, [] { return qw::InkBlend::probe(); }, true, false},
      {"over a caller's drawing", {}, [] { return qw::InkBlend::probe(); }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_renderer.setOptions(c.options);
    m_renderer.setInkProbe(c.probe);
    for (const std::vector<Cell>& screen : screens) {
      m_renderer.clear(qw::BLACK);
      if (!c.on_clear) {
        m_renderer.settle();
        m_renderer.invalidate();
      }
      const RenderCounters start = counters();
      m_renderer.paint(screen);
      const RenderCounters d = since(start, counters());
      EXPECT_GT(d.spill_pieces, 10u);
      EXPECT_EQ(d.spills_blended, c.blends ? d.spill_pieces : 0u);
      const sf::Image painted = backBuffer();
      EXPECT_EQ(differingPixels(painted, literalDrawing(*m_p_window, m_font, screen)), 0);
      m_renderer.invalidate();  // the literal drawing is not the renderer's
    }
  }
}

// A slot blended into holds ink that is not its tile's: it is composed again
// at the next frame even when it keeps its tile, whether the ink goes (the
// glyphs replaced by spaces) or comes back (blended once, not twice).
TEST_F(RendererTest, SlotsHoldingBlendedInkAreComposedAgain) {
  const std::vector<Cell> inked = neighbourScreen(true), plain = neighbourScreen(false);
  struct Step {
    const char* what;
    const std::vector<Cell>& cells;
  };
  const Step steps[] = {{"glyphs over and under their neighbours", inked},
                        {"the glyphs gone, the neighbours' tiles kept", plain},
                        {"the glyphs back", inked},
                        {"the same frame again", inked},
                        {"and again", inked}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    m_renderer.clear(qw::BLACK);
    const RenderCounters start = counters();
    m_renderer.paint(step.cells);
    const RenderCounters d = since(start, counters());
    EXPECT_EQ(d.spills_blended, d.spill_pieces);
    if (&step.cells == &inked) {
      EXPECT_GT(d.spills_blended, 10u);
    }
    const sf::Image painted = backBuffer();
    EXPECT_EQ(differingPixels(painted, literalDrawing(*m_p_window, m_font, step.cells)), 0);
    m_renderer.invalidate();
  }
}

// The probe passes the driver's own rounding and refuses any other, even
// one a level off at a single alpha; the CPU blend is the same on either
// pixel order.
TEST_F(RendererTest, TheInkProbePassesTheDriversRoundingOnly) {
  struct Case {
    const char* what;
    qw::InkBlend::Formula formula;
    bool passes;
  };
  const Case cases[] = {
      {"the driver's", qw::InkBlend::channel, true},
      {"x * y / 255 rounded",
       [](std::uint32_t fg, std::uint32_t a, std::uint32_t dst) {
         return (fg * a + 127) / 255 + (dst * (255 - a) + 127) / 255;
       },
       false},
      {"a level high at alpha 200",
       [](std::uint32_t fg, std::uint32_t a, std::uint32_t dst) {
         return std::min(qw::InkBlend::channel(fg, a, dst) + (a == 200 ? 1u : 0u), 255u);
       },
       false},
      {"an interpolation",
       [](std::uint32_t fg, std::uint32_t a, std::uint32_t dst) {
         const int delta = static_cast<int>(fg) - static_cast<int>(dst);
         return static_cast<std::uint32_t>(static_cast<int>(dst) +
                                           (delta * static_cast<int>(a + (a >> 7))) / 256);
       },
       false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(qw::InkBlend::probe(c.formula), c.passes) << c.what;
  // Where x * y / 255 rounds up, the driver's product does not.
  EXPECT_EQ(qw::InkBlend::channel(152, 229, 0), 136u);
  const qw::Rgb fg = {152, 7, 255}, under = {0, 200, 31};
  for (const qw::PixelOrder order : {qw::PixelOrder::Rgba, qw::PixelOrder::Bgra}) {
    const std::uint32_t blended =
        qw::InkBlend::pixel(qw::InkBlend::pack(under, order), qw::InkBlend::pack(fg, order), 229);
    const qw::Rgb want = {static_cast<std::uint8_t>(qw::InkBlend::channel(fg.r, 229, under.r)),
                          static_cast<std::uint8_t>(qw::InkBlend::channel(fg.g, 229, under.g)),
                          static_cast<std::uint8_t>(qw::InkBlend::channel(fg.b, 229, under.b))};
    EXPECT_EQ(blended, qw::InkBlend::pack(want, order));
  }
}

}  // namespace

namespace {

// A character's coverage, probed once in a small texture, is its glyph's
// wherever it is drawn in the window: each glyph drawn white on black the
// literal way, spread over the window up to its far corner, shows exactly
// the coverage inkAlpha() gives at each pixel of its ink box (where a
// channel is the coverage: InkBlend's probe passes), and no ink outside it.
TEST(GlyphCacheTest, ACharactersCoverageIsItsGlyphsDrawnAnywhereInTheWindow) {
  const std::unique_ptr<sf::RenderWindow> p_window =
      qw::makeWindow(sf::Vector2u(1024, 768), "GlyphCacheTest");
  ASSERT_TRUE(p_window->isOpen()) << "needs an X server (xvfb-run)";
  qw::DisplayPlatform::keepGlDriverLoaded();
  ASSERT_TRUE(qw::InkBlend::probe());
  sf::Font font;
  ASSERT_TRUE(qwtest::loadFont(font, qwtest::fontPath()));
  const qw::CellGeometry geometry;
  qw::TileAtlas atlas;
  ASSERT_TRUE(atlas.prepare(geometry, font));
  qw::GlyphCache glyphs;
  glyphs.attach(&font, geometry);
  const std::unique_ptr<sf::Text> p_text = qwtest::makeText(font, "", 30);
  p_window->clear(sf::Color::Black);
  std::vector<std::array<int, 2>> origins;
  for (char c = 33; c < 127; c++) {
    glyphs.staysInCell(static_cast<char32_t>(c), atlas);
    const int k = c - 33;
    origins.push_back({(2 + k % 16 * 8) * 8, (2 + k / 16 * 8) * 16});
    qwtest::drawCellGlyph(*p_window, *p_text, c, 16, sf::Color::White,
                          static_cast<float>(origins.back()[0]),
                          static_cast<float>(origins.back()[1]));
  }
  const sf::Image image = qwtest::backBuffer(*p_window);
  int differing = 0, inked = 0;
  for (char c = 33; c < 127; c++) {
    const qw::PixelBox& lit = glyphs.inkBox(static_cast<char32_t>(c));
    const std::vector<std::uint8_t>& alpha = glyphs.inkAlpha(static_cast<char32_t>(c));
    const int x0 = static_cast<int>(lit.x0), y0 = static_cast<int>(lit.y0);
    const int w = static_cast<int>(lit.x1) - x0, h = static_cast<int>(lit.y1) - y0;
    ASSERT_EQ(alpha.size(), static_cast<std::size_t>(w * h)) << c;
    const std::array<int, 2> at = origins[static_cast<std::size_t>(c - 33)];
    // The ink box and two pixels around it.
    for (int y = y0 - 2; y < y0 + h + 2; y++)
      for (int x = x0 - 2; x < x0 + w + 2; x++) {
        const bool inside = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
        const int want = inside ? alpha[static_cast<std::size_t>((y - y0) * w + (x - x0))] : 0;
        const int got = qwtest::pixel(image, at[0] + x, at[1] + y).r;
        differing += got != want;
        inked += want > 0;
      }
  }
  EXPECT_GT(inked, 94 * 10);
  EXPECT_EQ(differing, 0);
  glyphs.release();
  atlas.release();
}

// The atlas holds the tiles in use: slots in the order tiles are first
// needed, rows added when they run out, each tile keeping its slot.
TEST(TileAtlasTest, HoldsTheTilesInUseInSlotsThatStay) {
  const std::unique_ptr<sf::RenderWindow> p_window =
      qw::makeWindow(sf::Vector2u(1024, 768), "TileAtlasTest");
  ASSERT_TRUE(p_window->isOpen()) << "needs an X server (xvfb-run)";
  qw::DisplayPlatform::keepGlDriverLoaded();
  sf::Font font;
  ASSERT_TRUE(qwtest::loadFont(font, qwtest::fontPath()));
  qw::TileAtlas atlas;
  ASSERT_TRUE(atlas.prepare(qw::CellGeometry(), font));
  const unsigned slot_w = 16, slot_h = 32;  // twice the cell
  EXPECT_EQ(atlas.getTileCount(), 0);
  EXPECT_EQ(atlas.getSize(), sf::Vector2u(128 * slot_w, qw::TileAtlas::FIRST_ROWS * slot_h));
  std::vector<qw::TileKey> tiles;
  for (char32_t ch = 33; ch < 33 + 90; ch++)
    for (int color = 0; color < 8; color++)
      tiles.push_back({ch, qw::toRgb(Color(color)), qw::toRgb(qw::BLACK)});
  for (std::size_t i = 0; i < tiles.size(); i++)
    ASSERT_EQ(atlas.slotOf(tiles[i]), static_cast<int>(i));
  atlas.drawNewTiles();
  EXPECT_EQ(atlas.getTileCount(), 720);
  EXPECT_EQ(atlas.getSize(), sf::Vector2u(128 * slot_w, 8 * slot_h));  // 720 slots: 6 rows
  for (std::size_t i = 0; i < tiles.size(); i += 97)
    EXPECT_EQ(atlas.slotOf(tiles[i]), static_cast<int>(i));
  // Redrawn after the growth: the slot of a yellow 'A' on black has yellow
  // ink (at any intensity) and nothing else but black.
  const sf::Image image = atlas.texture().copyToImage();
  const std::array<int, 4> rect =
      atlas.slotRect(atlas.slotOf({U'A', qw::toRgb(qw::YELLOW), qw::toRgb(qw::BLACK)}));
  int yellow = 0, other = 0;
  for (int y = rect[1]; y < rect[1] + rect[3]; y++)
    for (int x = rect[0]; x < rect[0] + rect[2]; x++) {
      const sf::Color p = qwtest::pixel(image, x, y);
      yellow += p.r > 0 && p.r == p.g && p.b == 0;
      other += p != sf::Color::Black && !(p.r == p.g && p.b == 0);
    }
  EXPECT_GT(yellow, 20);
  EXPECT_EQ(other, 0);
  atlas.release();
}

// Tiles drawn without their pixels read back (for a glyph's probe) are read
// with the next read, whether or not it draws tiles of its own, and their
// pixels are those of their slots in the atlas.
TEST(TileAtlasTest, TilesDrawnUnreadAreReadWithTheNextRead) {
  const std::unique_ptr<sf::RenderWindow> p_window =
      qw::makeWindow(sf::Vector2u(1024, 768), "TileAtlasTest");
  ASSERT_TRUE(p_window->isOpen()) << "needs an X server (xvfb-run)";
  qw::DisplayPlatform::keepGlDriverLoaded();
  sf::Font font;
  ASSERT_TRUE(qwtest::loadFont(font, qwtest::fontPath()));
  const struct {
    const char* name;
    bool tiles_at_the_read;  // tiles queued for the read itself
  } cases[] = {{"new tiles at the read", true}, {"nothing new at the read", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qw::TileAtlas atlas;
    ASSERT_TRUE(atlas.prepare(qw::CellGeometry(), font));
    std::vector<qw::TileKey> tiles;
    for (char32_t ch = U'A'; ch <= U'Z'; ch++)
      tiles.push_back({ch, qw::toRgb(Color(1 + ch % 7)), qw::toRgb(Color(ch % 3))});
    const std::size_t unread = c.tiles_at_the_read ? 20 : tiles.size();
    for (std::size_t i = 0; i < unread; i++) {
      ASSERT_EQ(atlas.slotOf(tiles[i]), static_cast<int>(i));
      if (i % 5 == 4)
        atlas.drawNewTiles(false);
    }
    atlas.drawNewTiles(false);
    for (std::size_t i = unread; i < tiles.size(); i++)
      ASSERT_EQ(atlas.slotOf(tiles[i]), static_cast<int>(i));
    atlas.drawNewTiles();
    const sf::Image image = atlas.texture().copyToImage();
    for (std::size_t i = 0; i < tiles.size(); i++) {
      const std::array<int, 4> slot = atlas.slotRect(static_cast<int>(i));
      const std::uint32_t* p_pixels = atlas.pixels(static_cast<int>(i));
      int differing = 0;
      for (int y = 0; y < 16; y++)
        for (int x = 0; x < 8; x++) {
          const sf::Color p = qwtest::pixel(image, slot[0] + 4 + x, slot[1] + 8 + y);
          const std::uint8_t* p_read = reinterpret_cast<const std::uint8_t*>(p_pixels + y * 8 + x);
          differing += p != sf::Color(p_read[0], p_read[1], p_read[2], p_read[3]);
        }
      EXPECT_EQ(differing, 0) << "tile " << i;
    }
    atlas.release();
  }
}

// Tiles look as their cells drawn the literal way in the window, however tall
// the atlas grows: past 8192 tiles it is 4096 pixels high, and every tile is
// drawn again, those of the first rows furthest from the texture's origin
// (its rows are kept bottom up). There, drawn in place, a bold glyph of SFML
// 2.5 (sampled between texel centres) came out a level off in a channel.
TEST(TileAtlasTest, TilesLookAsTheirCellsDrawnInTheWindowHoweverTallTheAtlas) {
  const std::unique_ptr<sf::RenderWindow> p_window =
      qw::makeWindow(sf::Vector2u(1024, 768), "TileAtlasTest");
  ASSERT_TRUE(p_window->isOpen()) << "needs an X server (xvfb-run)";
  qw::DisplayPlatform::keepGlDriverLoaded();
  sf::Font font;
  ASSERT_TRUE(qwtest::loadFont(font, qwtest::fontPath()));
  qw::TileAtlas atlas;
  ASSERT_TRUE(atlas.prepare(qw::CellGeometry(), font));
  // Tiles of the first 256 code points in every colour on every background,
  // in a mixed order, as a game meets them; one more than 64 full rows of
  // slots.
  std::vector<int> tiles(256 * 8 * 8);
  std::iota(tiles.begin(), tiles.end(), 0);
  std::shuffle(tiles.begin(), tiles.end(), std::mt19937(5));
  tiles.resize(64 * qw::TileAtlas::TILES_PER_ROW + 1);
  // A tile number's key: code point * 64 + colour * 8 + background.
  const auto key = [](int tile) {
    return qw::TileKey{static_cast<char32_t>(tile / 64), qw::toRgb(Color(tile / 8 % 8)),
                       qw::toRgb(Color(tile % 8))};
  };
  for (std::size_t i = 0; i < tiles.size(); i++) {
    ASSERT_EQ(atlas.slotOf(key(tiles[i])), static_cast<int>(i));
    if (i % 1000 == 999)
      atlas.drawNewTiles();  // the tiles of a frame, drawn before it is painted
  }
  atlas.drawNewTiles();
  ASSERT_EQ(atlas.getSize(), sf::Vector2u(2048, 4096));
  const sf::Image atlas_image = atlas.texture().copyToImage();

  // The tiles of the first 12 rows of slots, each drawn the literal way in a
  // cell of the window (on every other column and row, apart).
  const int compared = 12 * qw::TileAtlas::TILES_PER_ROW;
  sf::RectangleShape rectangle;
  const std::unique_ptr<sf::Text> p_text = qwtest::makeText(font, "", 30);
  sf::Text& text = *p_text;
  int differing = 0;
  std::string first;
  for (int batch = 0; batch < compared; batch += 64 * 24) {
    p_window->clear(sf::Color(20, 40, 60));
    for (int i = batch; i < std::min(compared, batch + 64 * 24); i++) {
      const int tile = tiles[static_cast<std::size_t>(i)];
      const float x = static_cast<float>((i - batch) % 64 * 16);
      const float y = static_cast<float>((i - batch) / 64 * 32);
      rectangle.setSize(sf::Vector2f(8, 16));
      rectangle.setFillColor(qw::paletteColor(Color(tile % 8)));
      qwtest::place(rectangle, x - 0.8f, y + 3.2f);
      p_window->draw(rectangle, sf::RenderStates::Default);
      qwtest::drawCellGlyph(*p_window, text, static_cast<char32_t>(tile / 64), 16,
                            qw::paletteColor(Color(tile / 8 % 8)), x, y);
    }
    sf::Texture texture;
    ASSERT_TRUE(qw::makeTexture(texture, p_window->getSize()));
    texture.update(*p_window);
    const sf::Image window_image = texture.copyToImage();
    for (int i = batch; i < std::min(compared, batch + 64 * 24); i++) {
      const int tile = tiles[static_cast<std::size_t>(i)];
      // The cell's rectangle covers pixels (-1, 3) to (7, 19) from its
      // origin, the tile's TILE_MARGIN cells (4, 8) into its slot.
      const int wx = (i - batch) % 64 * 16 - 1, wy = (i - batch) / 64 * 32 + 3;
      const std::array<int, 4> slot = atlas.slotRect(i);
      bool differs = false;
      for (int y = 0; y < 16; y++)
        for (int x = (wx < 0 ? 1 : 0); x < 8; x++)
          differs = differs || qwtest::pixel(window_image, wx + x, wy + y) !=
                                   qwtest::pixel(atlas_image, slot[0] + 4 + x, slot[1] + 8 + y);
      if (differs && differing++ == 0)
        first = "code point " + std::to_string(tile / 64) + ", colour " +
                std::to_string(tile / 8 % 8) + " on " + std::to_string(tile % 8) + " in slot " +
                std::to_string(i);
    }
  }
  EXPECT_EQ(differing, 0) << "tiles of " << compared << " look otherwise; the first: " << first;
  atlas.release();
}

// The picture in the window's order looks as the one in SFML's: a screen of
// colour pairs of any value painted with the switch on and off, pixel for
// pixel; only on a cleared buffer is it drawn as a copy of texels.
TEST_F(RendererTest, ThePictureInTheWindowsOrderLooksTheSameAndIsCopiedOnlyOnAClear) {
  const std::vector<Cell> screen = pairedScreen(1, 0);
  std::vector<sf::Image> images;
  for (const bool window_order : {false, true}) {
    SCOPED_TRACE(window_order ? "window order" : "SFML's order");
    qw::RenderOptions options;
    options.window_order = window_order;
    m_renderer.setOptions(options);
    m_renderer.clear(qw::BLACK);
    const RenderCounters start = counters();
    m_renderer.paint(screen);
    EXPECT_EQ(since(start, counters()).pictures_copied,
              window_order && sf::Shader::isAvailable() ? 1u : 0u);
    images.push_back(backBuffer());
    m_renderer.invalidate();  // a caller's drawing: the picture is blended
    m_renderer.paint(screen);
    EXPECT_EQ(since(start, counters()).pictures_copied,
              window_order && sf::Shader::isAvailable() ? 1u : 0u);
    m_renderer.present({}, qw::BLACK);
  }
  ASSERT_EQ(images[0].getSize(), images[1].getSize());
  int differing = 0;
  for (unsigned int y = 0; y < images[0].getSize().y; y++)
    for (unsigned int x = 0; x < images[0].getSize().x; x++)
      differing += qw::pixelAt(images[0], x, y) != qw::pixelAt(images[1], x, y);
  EXPECT_EQ(differing, 0);
}

}  // namespace
