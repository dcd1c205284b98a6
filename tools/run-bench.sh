#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them (under a virtual X
# server when no display is set): the loop's step lengths, one world update
# with 10 to 1000 moving objects, and full-screen drawing against an empty
# frame and against drawing each cell literally. Run from the repository
# root: tools/run-bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ]; then
  exec "$(dirname "$0")/with-x-server.sh" "$0" "$@"
fi

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQW_BUILD_TESTS=OFF
cmake --build build-bench -j"$(nproc)" --target loop_bench world_bench draw_bench tcod_bench replay_bench

echo "== loop: 300 steps of light work (from the build tree, which holds the font) =="
(cd build-bench && bench/loop_bench 300)
echo "== world update =="
build-bench/bench/world_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
args="--benchmark_repetitions=5 --benchmark_report_aggregates_only=true"
echo "== drawing: libtcod's OpenGL 2 renderer, then the engine =="
build-bench/bench/tcod_bench $args
build-bench/bench/draw_bench $args
echo "== the same, one software-GL thread (LP_NUM_THREADS=0) =="
LP_NUM_THREADS=0 build-bench/bench/tcod_bench $args
LP_NUM_THREADS=0 build-bench/bench/draw_bench $args --benchmark_filter='Changing|DisplayAndClear'
echo "== recording's cost and a fast replay of 10,000 steps (Tarrowen) =="
(cd build-bench && bench/replay_bench ..)
