#!/usr/bin/env bash
# CPU a program uses while it runs on its own: ticks (1/100 s, utime + stime
# from /proc) over SECONDS seconds, counted from WARMUP seconds after start.
# Each program gets an X server of its own (1280 x 1024, or the size a
# 'WxHxD@dir:command' gives); they run side by side.
# Run: bench/idle_cpu.sh [-s SECONDS] [-w WARMUP] 'dir:command' ...
#   e.g. bench/idle_cpu.sh 'build:game/tarrowen' 'build-bench:bench/loop_bench 600 0'
#   or the game at window scale 2 (it picks 2 on a 3840 x 2160 screen) beside it at 1:
#   bench/idle_cpu.sh '3840x2160x24@build-bench:game/tarrowen' 'build-bench:game/tarrowen'
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds=10
warmup=2
while getopts "s:w:" opt; do
  case "$opt" in
    s) seconds="$OPTARG" ;;
    w) warmup="$OPTARG" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: $0 [-s seconds] [-w warmup] 'dir:command' ..." >&2; exit 2; }

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# shellcheck source=bench/lib/side_by_side.sh
. "$here/bench/lib/side_by_side.sh"
sleep "$warmup"
declare -a start
for ((k = 0; k < count; k++)); do start[k]="$(ticks "$(program_pid "$k")")"; done
sleep "$seconds"
for ((k = 0; k < count; k++)); do
  echo "$(( $(ticks "$(program_pid "$k")") - start[k] )) ticks in ${seconds} s: ${*:k+1:1}"
done
stop_programs
