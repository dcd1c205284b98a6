// Cost of drawing a full screen of 128 x 48 characters: the window's own
// display() + clear() with nothing drawn, the display manager's drawCh() for
// every cell + swapBuffers() (with characters changing every frame, and the
// same screen every frame, which is not shown again, alone and with small
// pictures on it, off the pixel grid or partly on it, a title screen of
// mostly spaces), cells outside the
// window against as many inside, a frame far larger than the window (with
// and without leaving out its cells that cannot show), and a rectangle and a
// text drawn per cell.
// The same changing frame drawn by libtcod is in TcodBench.cpp. Each case
// prints what the renderer did per frame (cells tiled, hidden in the grid,
// batched, drawn alone, dropped; glyph pieces spilled, of them blended on the CPU; slots composed,
// pixel rows uploaded and pictures drawn as copies of texels; frames painted, repeated, shown,
// put as the picture; clears left out).
// --render-off=NAME[,NAME...] switches shortcuts off: tiles, leave_out_clears,
// skip_repeats, window_order, cpu_spills, shared_picture. --window-scale=K opens the window at K
// times
// 1024 x 768 (cells of 8 K x 16 K pixels; the X screen must hold it).
// Needs an X server; from the repository root:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/draw_bench
//     --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <SFML/Graphics.hpp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <qw/DisplayManager.h>
#include <qw/Frame.h>
#include <qw/LogManager.h>

#include "DisplayInternals.h"
#include "FrameClip.h"
#include "SfmlTestSupport.h"
#include "render/Renderer.h"

namespace {

// Puts what the renderer did over the benchmark's frames, per frame, into its
// counters.
class CountsPerFrame {
 public:
  explicit CountsPerFrame(benchmark::State& state)
      : m_state(state), m_start(renderer().getCounters()) {}
  ~CountsPerFrame() {
    const qw::RenderCounters& now = renderer().getCounters();
    const double frames = static_cast<double>(m_state.iterations());
    if (frames == 0)
      return;
    const auto put = [&](const char* name, std::uint64_t a, std::uint64_t b) {
      m_state.counters[name] = static_cast<double>(a - b) / frames;
    };
    put("tiled", now.cells_tiled, m_start.cells_tiled);
    put("batched", now.cells_batched, m_start.cells_batched);
    put("alone", now.cells_alone, m_start.cells_alone);
    put("dropped", now.cells_dropped, m_start.cells_dropped);
    put("hidden", now.cells_hidden, m_start.cells_hidden);
    put("spills", now.spill_pieces, m_start.spill_pieces);
    put("blended", now.spills_blended, m_start.spills_blended);
    put("composed", now.slots_composed, m_start.slots_composed);
    put("rows_up", now.rows_uploaded, m_start.rows_uploaded);
    put("copied", now.pictures_copied, m_start.pictures_copied);
    put("painted", now.frames_painted, m_start.frames_painted);
    put("repeated", now.frames_repeated, m_start.frames_repeated);
    put("shown", now.frames_shown, m_start.frames_shown);
    put("put", now.frames_put, m_start.frames_put);
    put("clears_out", now.clears_left_out, m_start.clears_left_out);
    put("tiles_drawn", now.tiles_drawn, m_start.tiles_drawn);
    put("tile_forgets", now.tile_forgets, m_start.tile_forgets);
  }
  CountsPerFrame(const CountsPerFrame&) = delete;
  CountsPerFrame& operator=(const CountsPerFrame&) = delete;

 private:
  static qw::Renderer& renderer() {
    return qw::DisplayInternals::renderer(qw::DisplayManager::getInstance());
  }
  benchmark::State& m_state;
  const qw::RenderCounters m_start;
};

struct ScreenCell {
  qw::Vector position;
  char ch;
  qw::Color color;
};

// Every cell of the window, with varied characters (a few spaces) and colours;
// each `shift` gives other characters in every cell.
std::vector<ScreenCell> fullScreen(int shift) {
  std::vector<ScreenCell> all;
  const qw::DisplayManager& dm = qw::DisplayManager::getInstance();
  for (int y = 0; y < dm.getVertical(); y++) {
    for (int x = 0; x < dm.getHorizontal(); x++) {
      const char ch =
          (x + 3 * y) % 17 == 0 ? ' ' : static_cast<char>(33 + (7 * x + 13 * y + shift) % 94);
      all.push_back({qw::Vector(static_cast<float>(x), static_cast<float>(y)), ch,
                     qw::Color(1 + (x + y) % 7)});
    }
  }
  return all;
}

const std::vector<ScreenCell>& fullScreen() {
  static const std::vector<ScreenCell> cells = fullScreen(0);
  return cells;
}

void drawScreen(qw::DisplayManager& dm, const std::vector<ScreenCell>& cells) {
  for (const ScreenCell& c : cells)
    dm.drawCh(c.position, c.ch, c.color);
}

// A prompt of PROMPT_LENGTH cells on `row` that blinks: shown on even frames.
const char PROMPT[] = "Press P to play";
const int PROMPT_LENGTH = sizeof(PROMPT) - 1;

void drawPrompt(qw::DisplayManager& dm, int frame, int row) {
  for (int i = 0; i < PROMPT_LENGTH; i++)
    dm.drawCh(qw::Vector(static_cast<float>(56 + i), static_cast<float>(row)),
              frame % 2 == 0 ? PROMPT[i] : ' ', qw::YELLOW);
}

void BM_DisplayAndClear(benchmark::State& state) {
  sf::RenderWindow& window = *qw::DisplayManager::getInstance().getWindow();
  for (auto _ : state) {
    window.display();
    window.clear(sf::Color::Black);
  }
}

// A full screen whose characters all change every frame: nothing is kept.
void BM_DrawChFullScreenChanging(benchmark::State& state) {
  qw::DisplayManager& dm = qw::DisplayManager::getInstance();
  const CountsPerFrame counts(state);
  const std::vector<std::vector<ScreenCell>> screens = {fullScreen(0), fullScreen(1)};
  // Counts on across repetitions, so that no two frames in a row are the same.
  static std::size_t frame = 0;
  for (auto _ : state) {
    drawScreen(dm, screens[frame++ % screens.size()]);
    dm.swapBuffers();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(screens[0].size()));
}

// The screens of BM_DrawChFullScreenChanging drawn with drawCell(), every cell
// in a colour pair of its own (6,144 pairs: glyph and background colours of
// any value), the pair staying with the cell as its character changes.
void BM_DrawCellFullScreen(benchmark::State& state) {
  qw::DisplayManager& dm = qw::DisplayManager::getInstance();
  const CountsPerFrame counts(state);
  const std::vector<std::vector<ScreenCell>> screens = {fullScreen(0), fullScreen(1)};
  std::vector<std::pair<qw::Rgb, qw::Rgb>> pairs;
  for (std::size_t i = 0; i < screens[0].size(); i++) {
    const int low = static_cast<int>(i % 256), high = static_cast<int>(i / 256);
    pairs.push_back({qw::Rgb{static_cast<std::uint8_t>(low), static_cast<std::uint8_t>(10 * high),
                             static_cast<std::uint8_t>(255 - low)},
                     qw::Rgb{static_cast<std::uint8_t>(255 - 10 * high),
                             static_cast<std::uint8_t>(low / 2), 40}});
  }
  static std::size_t frame = 0;
  const auto draw = [&]() {
    const std::vector<ScreenCell>& cells = screens[frame++ % screens.size()];
    for (std::size_t i = 0; i < cells.size(); i++)
      dm.drawCell(cells[i].position, static_cast<unsigned char>(cells[i].ch), pairs[i].first,
                  pairs[i].second);
    dm.swapBuffers();
  };
  // Both screens once untimed: the first draws their 12,288 tiles (about 0.5 s),
  // which would otherwise set the iteration count (one frame a repetition).
  draw();
  draw();
  for (auto _ : state)
    draw();
  state.SetItemsProcessed(state.iterations() * static_cast<long>(screens[0].size()));
}

// The same full screen every frame (a game's background): the frame on screen
// is not painted nor shown again, except once in 30 frames.
void BM_DrawChFullScreenSame(benchmark::State& state) {
  qw::DisplayManager& dm = qw::DisplayManager::getInstance();
  const CountsPerFrame counts(state);
  const std::vector<ScreenCell>& cells = fullScreen();
  for (auto _ : state) {
    drawScreen(dm, cells);
    dm.swapBuffers();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(cells.size()));
}

// A title screen: the same full-screen background, and a line of text that
// changes every frame (a blinking prompt), so every frame is painted.
void BM_DrawChFullScreenFewChanging(benchmark::State& state) {
  qw::DisplayManager& dm = qw::DisplayManager::getInstance();
  const CountsPerFrame counts(state);
  const std::vector<ScreenCell>& cells = fullScreen();
  static int frame = 0;
  for (auto _ : state) {
    drawScreen(dm, cells);
    drawPrompt(dm, ++frame, 30);
    dm.swapBuffers();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(cells.size() + PROMPT_LENGTH));
}

// A title screen as a game draws it: every cell, most of them spaces on the
// clear colour (a picture's empty parts), a border and a few lines of text,
// and a prompt that blinks, so every frame is painted.
void BM_DrawChTitleScreen(benchmark::State& state) {
  qw::DisplayManager& dm = qw::DisplayManager::getInstance();
  const CountsPerFrame counts(state);
  std::vector<ScreenCell> cells;
  for (int y = 0; y < dm.getVertical(); y++) {
    for (int x = 0; x < dm.getHorizontal(); x++) {
      const bool border =
          x == 0 || y == 0 || x == dm.getHorizontal() - 1 || y == dm.getVertical() - 1;
      const bool text = y % 6 == 3 && x > 30 && x < 98 && x % 7 != 0;
      cells.push_back({qw::Vector(static_cast<float>(x), static_cast<float>(y)),
                       border ? '#'
                       : text ? static_cast<char>('a' + x % 26)
                              : ' ',
                       qw::Color(1 + y % 7)});
    }
  }
  static int frame = 0;
  for (auto _ : state) {
    drawScreen(dm, cells);
    drawPrompt(dm, ++frame, 40);
    dm.swapBuffers();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(cells.size() + PROMPT_LENGTH));
}

// A game's frame: the same full-screen background, then 30 small pictures of
// 5 x 2 characters moving by fractions of a cell, so off the pixel grid; with
// `mixed`, every other picture stands on whole cells, so batches of cells on
// the grid alternate with cells drawn alone.
void BM_DrawChBackgroundAndPictures(benchmark::State& state, bool mixed) {
  qw::DisplayManager& dm = qw::DisplayManager::getInstance();
  const CountsPerFrame counts(state);
  const std::vector<ScreenCell>& background = fullScreen();
  static int frame = 0;
  for (auto _ : state) {
    drawScreen(dm, background);
    frame++;
    for (int i = 0; i < 30; i++) {
      const float fraction = mixed && i % 2 == 0 ? 0.0f : 1.0f;
      const float x = 5.0f + static_cast<float>((i * 13 + frame) % 100) +
                      fraction * 0.37f * static_cast<float>(1 + frame % 2);
      const float y = 8.0f + static_cast<float>((i * 7) % 30) + fraction * 0.61f;
      for (int row = 0; row < 2; row++)
        for (int col = 0; col < 5; col++)
          dm.drawCh(qw::Vector(x + static_cast<float>(col), y + static_cast<float>(row)),
                    "(\\|/)"[col], qw::Color(1 + i % 6));
    }
    dm.swapBuffers();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(background.size() + 300));
}

// `count` cells (state.range(0)) drawn with a full screen: outside the window
// (state.range(1) == 0: to its right, below it and above it) or inside it
// (layers of the full screen). Frames alternate between two sets of
// characters, so that each is painted.
void BM_DrawChOutsideOrInside(benchmark::State& state) {
  qw::DisplayManager& dm = qw::DisplayManager::getInstance();
  const CountsPerFrame counts(state);
  const long count = state.range(0);
  const bool inside = state.range(1) != 0;
  std::vector<std::vector<ScreenCell>> frames = {fullScreen(0), fullScreen(1)};
  for (std::size_t f = 0; f < frames.size(); f++) {
    const std::vector<ScreenCell> screen = frames[f];
    for (long i = 0; i < count; i++) {
      ScreenCell c = screen[static_cast<std::size_t>(i) % screen.size()];
      if (!inside) {
        const float x = c.position.getX(), y = c.position.getY();
        const long side = i % 3;
        c.position = side == 0   ? qw::Vector(x + 200, y)
                     : side == 1 ? qw::Vector(x, y + 100)
                                 : qw::Vector(x - 300, y - 400);
      }
      frames[f].push_back(c);
    }
  }
  static std::size_t frame = 0;
  for (auto _ : state) {
    drawScreen(dm, frames[frame++ % frames.size()]);
    dm.swapBuffers();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(frames[0].size()));
}

// One frame of 100 x 500,000 cells centred on the window (a sprite far
// larger than it), drawn with Frame::draw every frame, moving: with the frame clip on
// (state.range(0) != 0) only the rows near the window are queued; off, all
// 50 million cells are, and the renderer drops them.
void BM_DrawHugeFrame(benchmark::State& state) {
  qw::DisplayManager& dm = qw::DisplayManager::getInstance();
  qw::FrameClip& clip = qw::DisplayInternals::frameClip(dm);
  const CountsPerFrame counts(state);
  const int width = 100, height = 500000;
  static const qw::Frame frame = [&] {
    std::string cells;
    cells.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++)
        cells += static_cast<char>(33 + (7 * x + 13 * y) % 94);
    return qw::Frame(width, height, std::move(cells));
  }();
  clip.setEnabled(state.range(0) != 0);
  const std::uint64_t left_out = clip.getCellsLeftOut();
  // A row up or down every frame, so that each is painted.
  static int step = 0;
  for (auto _ : state) {
    frame.draw(qw::Vector(64, static_cast<float>(24 + step++ % 2)), qw::GREEN);
    dm.swapBuffers();
  }
  if (state.iterations() > 0)
    state.counters["left_out"] = static_cast<double>(clip.getCellsLeftOut() - left_out) /
                                 static_cast<double>(state.iterations());
  clip.setEnabled(true);
}

// The plain way: per cell a background rectangle, then a one-character text.
void BM_RectangleAndTextPerCell(benchmark::State& state) {
  qw::DisplayManager& dm = qw::DisplayManager::getInstance();
  sf::RenderWindow& window = *dm.getWindow();
  sf::Font font;
  if (!qwtest::loadFont(font, qw::FONT_FILE_DEFAULT)) {
    state.SkipWithError("font not found");
    return;
  }
  const float w = qw::charWidth();
  const float h = qw::charHeight();
  sf::RectangleShape rectangle(sf::Vector2f(0, 0));
  const std::unique_ptr<sf::Text> p_text = qwtest::makeText(font, "", 30);
  sf::Text& text = *p_text;
  const std::vector<ScreenCell>& cells = fullScreen();
  for (auto _ : state) {
    for (const ScreenCell& c : cells) {
      const qw::Vector p = qw::spacesToPixels(c.position);
      rectangle.setSize(sf::Vector2f(w, h));
      rectangle.setFillColor(sf::Color::Black);
      qwtest::place(rectangle, p.getX() - w / 10, p.getY() + h / 5);
      window.draw(rectangle);
      text.setString(sf::String(c.ch));
      text.setStyle(sf::Text::Bold);
      text.setCharacterSize(static_cast<unsigned>(2 * (w < h ? w : h)));
      text.setFillColor(dm.mapQuillwingColorToSFMLColor(c.color));
      qwtest::place(text, p.getX(), p.getY());
      window.draw(text);
    }
    window.display();
    window.clear(sf::Color::Black);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(cells.size()));
}

BENCHMARK(BM_DisplayAndClear)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawChFullScreenChanging)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawCellFullScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawChFullScreenSame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawChFullScreenFewChanging)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawChTitleScreen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_DrawChBackgroundAndPictures, moving, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_DrawChBackgroundAndPictures, mixed, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DrawChOutsideOrInside)
    ->ArgNames({"cells", "inside"})
    ->Args({0, 0})
    ->Args({32000, 0})
    ->Args({100000, 0})
    ->Args({32000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DrawHugeFrame)->ArgName("clip")->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// Seconds a frame: a few frames are enough.
BENCHMARK(BM_DrawHugeFrame)
    ->ArgName("clip")
    ->Arg(0)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RectangleAndTextPerCell)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Runs in a temporary directory holding the font, so the log stays out of the
// caller's directory.
int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path old_dir = fs::current_path();
  std::string dir = (fs::temp_directory_path() / "qw-draw-bench-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr)
    return 1;
  fs::create_symlink(QW_BENCH_FONT, fs::path(dir) / qw::FONT_FILE_DEFAULT);
  fs::current_path(dir);

  // --window-scale=K, read before the display starts.
  int window_scale = 1;
  int kept = 1;
  for (int i = 1; i < argc; i++) {
    const std::string arg = argv[i];
    const std::string flag = "--window-scale=";
    if (arg.rfind(flag, 0) == 0)
      window_scale = std::atoi(arg.c_str() + flag.size());
    else
      argv[kept++] = argv[i];
  }
  argc = kept;

  int status = 0;
  if (qw::LogManager::getInstance().startUp() != 0 ||
      qw::DisplayManager::getInstance().setWindowScale(window_scale) != 0 ||
      qw::DisplayManager::getInstance().startUp() != 0) {
    std::fprintf(stderr, "draw_bench: cannot start the display (run under xvfb-run)\n");
    status = 1;
  } else {
    // --render-off=NAME[,NAME...] before the benchmark's own flags.
    qw::RenderOptions options;
    kept = 1;
    for (int i = 1; i < argc; i++) {
      const std::string arg = argv[i];
      const std::string flag = "--render-off=";
      if (arg.rfind(flag, 0) != 0) {
        argv[kept++] = argv[i];
        continue;
      }
      const std::string names = "," + arg.substr(flag.size()) + ",";
      const auto off = [&](const char* name) {
        return names.find(std::string(",") + name + ",") != std::string::npos;
      };
      options.tiles = !off("tiles");
      options.leave_out_clears = !off("leave_out_clears");
      options.skip_repeats = !off("skip_repeats");
      options.window_order = !off("window_order");
      options.shared_picture = !off("shared_picture");
      options.cpu_spills = !off("cpu_spills");
    }
    argc = kept;
    if (qw::DisplayManager::getInstance().getCellScale() != 8 * window_scale)
      std::fprintf(stderr, "draw_bench: cells of %d pixels, not %d: is the X screen too small?\n",
                   qw::DisplayManager::getInstance().getCellScale(), 8 * window_scale);
    qw::DisplayInternals::renderer(qw::DisplayManager::getInstance()).setOptions(options);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  }
  qw::DisplayManager::getInstance().shutDown();
  qw::LogManager::getInstance().shutDown();
  fs::current_path(old_dir);
  fs::remove_all(dir);
  return status;
}
