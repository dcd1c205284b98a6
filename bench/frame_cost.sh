#!/usr/bin/env bash
# The changing full screen, the engine beside libtcod's OpenGL 2 renderer:
# ROUNDS rounds, each running tcod_bench and draw_bench one after the other,
# with the default GL threads and with one (LP_NUM_THREADS=0). Prints each
# round's medians and their ratio, then the median ratio of each setting.
# Run from the repository root after building both benches in DIR:
#   bench/frame_cost.sh [-r ROUNDS] [DIR]    (DIR: build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=7
while getopts "r:" opt; do
  case "$opt" in
    r) rounds="$OPTARG" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
dir="${1:-build-bench}"
if [ -z "${DISPLAY:-}" ]; then
  exec tools/with-x-server.sh "$0" -r "$rounds" "$dir"
fi

args=(--benchmark_repetitions=5 --benchmark_min_warmup_time=0.5
      --benchmark_report_aggregates_only=true)
# The median's real time in ms, from a bench's console output.
median_ms() {
  awk '/_median/ { v = $2; if ($3 == "us") v /= 1000; if ($3 == "ns") v /= 1e6; print v }'
}
declare -A ratios
for ((round = 1; round <= rounds; round++)); do
  for threads in default 0; do
    env=()
    [ "$threads" = default ] || env=(LP_NUM_THREADS=0)
    tcod="$(env "${env[@]}" "$dir/bench/tcod_bench" "${args[@]}" 2>/dev/null | median_ms)"
    engine="$(env "${env[@]}" "$dir/bench/draw_bench" "${args[@]}" \
      --benchmark_filter=FullScreenChanging 2>/dev/null | median_ms)"
    ratio="$(awk -v e="$engine" -v t="$tcod" 'BEGIN { printf "%.2f", e / t }')"
    ratios[$threads]+="$ratio "
    printf 'round %d  threads %-7s  libtcod %6.2f ms  engine %6.2f ms  ratio %s  (load %s)\n' \
      "$round" "$threads" "$tcod" "$engine" "$ratio" "$(cut -d' ' -f1 /proc/loadavg)"
  done
done
for threads in default 0; do
  # shellcheck disable=SC2086
  printf 'threads %-7s  median ratio %s  (of %s)\n' "$threads" \
    "$(printf '%s\n' ${ratios[$threads]} | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')" \
    "${ratios[$threads]% }"
done
