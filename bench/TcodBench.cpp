// The peer of DrawBench's changing full screen: libtcod's OpenGL 2 renderer
// presenting a console of 128 x 48 cells of 8 x 16 pixels (1024 x 768, tiles
// made from the engine's font) whose characters all change every frame, the
// same characters and colours as the engine's case. --tile=WxH rasterises the
// font to tiles of W x H pixels instead (the window 128 W x 48 H; the X screen
// must hold it), e.g. --tile=16x32 beside the engine's window at scale 2.
// Needs an X server; from the repository root:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/tcod_bench
//     --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>
#include <libtcod.h>

#include <cstdio>
#include <string>

namespace {

const int COLUMNS = 128;
const int ROWS = 48;

// The engine's colours 1..7 (red to white).
const TCOD_ColorRGB COLORS[8] = {{0, 0, 0},   {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                 {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

TCOD_Context* g_p_context = nullptr;
TCOD_Console* g_p_console = nullptr;

// As DrawBench's fullScreen(shift): every cell, a few spaces, colours 1..7.
void fillScreen(int shift) {
  for (int y = 0; y < ROWS; y++) {
    for (int x = 0; x < COLUMNS; x++) {
      const int ch = (x + 3 * y) % 17 == 0 ? ' ' : 33 + (7 * x + 13 * y + shift) % 94;
      const TCOD_ColorRGB fg = COLORS[1 + (x + y) % 7];
      const TCOD_ColorRGB bg = COLORS[0];
      TCOD_console_put_char_ex(g_p_console, x, y, ch, TCOD_color_t{fg.r, fg.g, fg.b},
                               TCOD_color_t{bg.r, bg.g, bg.b});
    }
  }
}

void BM_TcodFullScreenChanging(benchmark::State& state) {
  static int frame = 0;
  for (auto _ : state) {
    fillScreen(frame++ % 2);
    TCOD_context_present(g_p_context, g_p_console, nullptr);
  }
  state.SetItemsProcessed(state.iterations() * COLUMNS * ROWS);
}

BENCHMARK(BM_TcodFullScreenChanging)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // --tile=WxH, before the benchmark's own flags.
  int tile_width = 8, tile_height = 16;
  int kept = 1;
  for (int i = 1; i < argc; i++) {
    const std::string arg = argv[i];
    if (arg.rfind("--tile=", 0) != 0) {
      argv[kept++] = argv[i];
      continue;
    }
    if (std::sscanf(arg.c_str(), "--tile=%dx%d", &tile_width, &tile_height) != 2 ||
        tile_width <= 0 || tile_height <= 0) {
      std::fprintf(stderr, "tcod_bench: %s: give --tile=WxH\n", arg.c_str());
      return 2;
    }
  }
  argc = kept;
  TCOD_Tileset* p_tileset = TCOD_load_truetype_font_(QW_BENCH_FONT, tile_width, tile_height);
  if (p_tileset == nullptr) {
    std::fprintf(stderr, "tcod_bench: cannot load %s: %s\n", QW_BENCH_FONT, TCOD_get_error());
    return 1;
  }
  TCOD_ContextParams params = {};
  params.tcod_version = TCOD_COMPILEDVERSION;
  params.columns = COLUMNS;
  params.rows = ROWS;
  params.pixel_width = COLUMNS * tile_width;
  params.pixel_height = ROWS * tile_height;
  params.renderer_type = TCOD_RENDERER_OPENGL2;
  params.tileset = p_tileset;
  params.vsync = 0;
  params.window_title = "tcod_bench";
  if (TCOD_context_new(&params, &g_p_context) != TCOD_E_OK) {
    std::fprintf(stderr, "tcod_bench: no OpenGL 2 context: %s\n", TCOD_get_error());
    TCOD_tileset_delete(p_tileset);
    return 1;
  }
  g_p_console = TCOD_console_new(COLUMNS, ROWS);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  TCOD_console_delete(g_p_console);
  TCOD_context_delete(g_p_context);
  TCOD_tileset_delete(p_tileset);
  return 0;
}
