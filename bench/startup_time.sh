#!/usr/bin/env bash
# Start-up to the first frame shown, on a 1280 x 1024 screen and on a
# 3840 x 2160 one, each an X server of its own, ROUNDS rounds alternating
# (bench/StartupBench.cpp). Run from the repository root after building
# startup_bench in DIR:
#   bench/startup_time.sh [-r ROUNDS] [DIR]    (DIR: build-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=9
while getopts "r:" opt; do
  case "$opt" in
    r) rounds="$OPTARG" ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
dir="${1:-build-bench}"
bench="$(pwd)/$dir/bench/startup_bench"
# The small screen's display, then the large one's, passed down as DISPLAY
# (expanded by the inner shells, not this one).
# shellcheck disable=SC2016
exec tools/with-x-server.sh --screen 1280x1024x24 bash -c '
  small="$DISPLAY"
  exec tools/with-x-server.sh --screen 3840x2160x24 bash -c "exec \"\$0\" \"\$1\" \"\$2\" \"\$DISPLAY\"" \
    "$0" "$1" "$small"' "$bench" "$rounds"
