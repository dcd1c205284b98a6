#!/usr/bin/env bash
# Resident memory of programs running side by side: VmRSS and its peak
# (VmHWM) from /proc, read WARMUP seconds after start. Each program gets an
# X server of its own.
# Run: bench/resident_memory.sh [-w WARMUP] 'dir:command' ...
#   e.g. bench/resident_memory.sh 'build:game/tarrowen' \
#          'build:bench/tcod_bench --benchmark_min_time=60'
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
warmup=5
while getopts "w:" opt; do
  case "$opt" in
    w) warmup="$OPTARG" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: $0 [-w warmup] 'dir:command' ..." >&2; exit 2; }

kib() { awk -v key="$2:" '$1 == key {print $2}' "/proc/$1/status"; }

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
i=0
for entry in "$@"; do
  dir="${entry%%:*}"
  cmd="${entry#*:}"
  (cd "$here/$dir" && exec "$here/tools/with-x-server.sh" bash -c "$cmd & echo \$! > $out/pid.$i; wait" \
     >"$out/log.$i" 2>&1) &
  i=$((i + 1))
done
sleep "$warmup"
for ((k = 0; k < i; k++)); do
  pid="$(cat "$out/pid.$k")"
  echo "$(( $(kib "$pid" VmRSS) / 1024 )) MB resident ($(( $(kib "$pid" VmHWM) / 1024 )) MB at most): ${*:k+1:1}"
  kill "$pid" 2>/dev/null || true
done
wait 2>/dev/null || true
