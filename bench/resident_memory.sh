#!/usr/bin/env bash
# Resident memory of programs running side by side: VmRSS and its peak
# (VmHWM) from /proc, read WARMUP seconds after start. Each program gets an
# X server of its own.
# With -m N, also the N largest mappings of each by resident size.
# Run: bench/resident_memory.sh [-w WARMUP] [-m N] 'dir:command' ...
#   e.g. bench/resident_memory.sh 'build:game/tarrowen' \
#          'build:bench/tcod_bench --benchmark_min_time=60'
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
warmup=5
mappings=0
while getopts "w:m:" opt; do
  case "$opt" in
    w) warmup="$OPTARG" ;;
    m) mappings="$OPTARG" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: $0 [-w warmup] [-m mappings] 'dir:command' ..." >&2; exit 2; }

kib() { awk -v key="$2:" '$1 == key {print $2}' "/proc/$1/status"; }

# shellcheck source=bench/lib/side_by_side.sh
. "$here/bench/lib/side_by_side.sh"
sleep "$warmup"
for ((k = 0; k < count; k++)); do
  pid="$(program_pid "$k")"
  echo "$(( $(kib "$pid" VmRSS) / 1024 )) MB resident ($(( $(kib "$pid" VmHWM) / 1024 )) MB at most): ${*:k+1:1}"
  if [ "$mappings" -gt 0 ]; then
    # Resident kB by what is mapped: a file, [heap], [anon], shared memory.
    awk '/^[0-9a-f]+-[0-9a-f]+ / { name = (NF >= 6) ? $6 : "[anon]" }
         /^Rss:/ { rss[name] += $2 }
         END { for (n in rss) printf "%8d kB  %s\n", rss[n], n }' "/proc/$pid/smaps" |
      sort -rn | head -n "$mappings"
  fi
done
stop_programs
