#!/usr/bin/env bash
# The changing full screen, the engine beside libtcod's OpenGL 2 renderer:
# ROUNDS rounds, each running tcod_bench and draw_bench one after the other,
# with the default GL threads and with one (LP_NUM_THREADS=0). Prints each
# round's medians and their ratio, then the median ratio of each setting.
# With -2 each round runs, in turn, the engine at window scale 1 (cells of
# 8 x 16) and 2 (16 x 32, a window of 2048 x 1536) and libtcod with tiles of
# 8 x 16 and 16 x 32, on a 3840 x 2160 screen; the ratios are the engine at
# scale 2 to scale 1 and to libtcod at 16 x 32.
# Run from the repository root after building both benches in DIR:
#   bench/frame_cost.sh [-r ROUNDS] [-2] [DIR]    (DIR: build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=7
large=0
while getopts "r:2" opt; do
  case "$opt" in
    r) rounds="$OPTARG" ;;
    2) large=1 ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
dir="${1:-build-bench}"
if [ -z "${QW_FRAME_COST_SERVER:-}" ]; then
  screen=1280x1024x24
  [ "$large" = 0 ] || screen=3840x2160x24
  flags=(-r "$rounds")
  [ "$large" = 0 ] || flags+=(-2)
  QW_FRAME_COST_SERVER=1 exec tools/with-x-server.sh --screen "$screen" "$0" "${flags[@]}" "$dir"
fi

args=(--benchmark_repetitions=5 --benchmark_min_warmup_time=0.5
      --benchmark_report_aggregates_only=true)
# The median's real time in ms, from a bench's console output.
median_ms() {
  awk '/_median/ { v = $2; if ($3 == "us") v /= 1000; if ($3 == "ns") v /= 1e6; print v }'
}
median() {
  sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
load() { cut -d' ' -f1 /proc/loadavg; }
tcod() { env "${env[@]}" "$dir/bench/tcod_bench" "${args[@]}" "$@" 2>/dev/null | median_ms; }
engine() {
  env "${env[@]}" "$dir/bench/draw_bench" "${args[@]}" --benchmark_filter=FullScreenChanging \
    "$@" 2>/dev/null | median_ms
}

declare -A ratios times
for ((round = 1; round <= rounds; round++)); do
  for threads in default 0; do
    env=()
    [ "$threads" = default ] || env=(LP_NUM_THREADS=0)
    if [ "$large" = 0 ]; then
      t="$(tcod)"
      e="$(engine)"
      r="$(ratio "$e" "$t")"
      ratios[$threads]+="$r "
      printf 'round %d  threads %-7s  libtcod %6.2f ms  engine %6.2f ms  ratio %s  (load %s)\n' \
        "$round" "$threads" "$t" "$e" "$r" "$(load)"
      continue
    fi
    l0="$(load)"
    e8="$(engine --window-scale=1)"
    e16="$(engine --window-scale=2)"
    t8="$(tcod --tile=8x16)"
    t16="$(tcod --tile=16x32)"
    for name in e8 e16 t8 t16; do times[$threads.$name]+="${!name} "; done
    up="$(ratio "$e16" "$e8")"
    peer="$(ratio "$e16" "$t16")"
    ratios[$threads.up]+="$up "
    ratios[$threads.peer]+="$peer "
    printf 'round %d  threads %-7s  engine w8 %6.2f  w16 %6.2f  libtcod 8x16 %6.2f  16x32 %6.2f ms' \
      "$round" "$threads" "$e8" "$e16" "$t8" "$t16"
    printf '  w16/w8 %s  w16/libtcod16 %s  (load %s, %s)\n' "$up" "$peer" "$l0" "$(load)"
  done
done
for threads in default 0; do
  if [ "$large" = 0 ]; then
    # shellcheck disable=SC2086
    printf 'threads %-7s  median ratio %s  (of %s)\n' "$threads" \
      "$(printf '%s\n' ${ratios[$threads]} | median)" "${ratios[$threads]% }"
    continue
  fi
  # shellcheck disable=SC2086
  printf 'threads %-7s  medians: engine w8 %s  w16 %s  libtcod 8x16 %s  16x32 %s ms\n' "$threads" \
    "$(printf '%s\n' ${times[$threads.e8]} | median)" \
    "$(printf '%s\n' ${times[$threads.e16]} | median)" \
    "$(printf '%s\n' ${times[$threads.t8]} | median)" \
    "$(printf '%s\n' ${times[$threads.t16]} | median)"
  # shellcheck disable=SC2086
  printf 'threads %-7s  median w16/w8 %s (of %s)  median w16/libtcod16 %s (of %s)\n' "$threads" \
    "$(printf '%s\n' ${ratios[$threads.up]} | median)" "${ratios[$threads.up]% }" \
    "$(printf '%s\n' ${ratios[$threads.peer]} | median)" "${ratios[$threads.peer]% }"
done
