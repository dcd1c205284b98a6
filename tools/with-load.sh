#!/usr/bin/env bash
# Runs a command beside N busy processes (default: one per core), which are
# stopped after it, to see how the command fares on a loaded machine.
# Run: tools/with-load.sh [N] command [args...]   (exit status: the command's)
set -euo pipefail
count=$(nproc)
if [ $# -ge 1 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
  count=$1
  shift
fi
[ $# -ge 1 ] || { echo "usage: $0 [N] command [args...]" >&2; exit 2; }

busy=()
cleanup() {
  for pid in "${busy[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${busy[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
}
trap cleanup EXIT
for _ in $(seq "$count"); do
  sh -c 'while :; do :; done' &
  busy+=($!)
done

status=0
"$@" || status=$?
exit "$status"
