#!/usr/bin/env bash
# Runs a command with an X server of its own: a fresh Xvfb on a display number
# the server picks itself (so that servers started side by side never share
# one), which never resets while the command runs and is stopped after it.
# Run: tools/with-x-server.sh [--screen WxHxD] command [args...]
# (exit status: the command's; the screen is 1280x1024x24 unless given)
set -euo pipefail
screen=1280x1024x24
if [ "${1:-}" = "--screen" ]; then
  [ $# -ge 2 ] || { echo "usage: $0 [--screen WxHxD] command [args...]" >&2; exit 2; }
  screen="$2"
  shift 2
fi
[ $# -ge 1 ] || { echo "usage: $0 [--screen WxHxD] command [args...]" >&2; exit 2; }

dir="$(mktemp -d)"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$dir/display" \
  >"$dir/xvfb.log" 2>&1 &
server=$!
cleanup() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

for _ in $(seq 200); do
  [ -s "$dir/display" ] && break
  kill -0 "$server" 2>/dev/null || { cat "$dir/xvfb.log" >&2; exit 1; }
  sleep 0.05
done
number="$(tr -dc '0-9' <"$dir/display")"
[ -n "$number" ] || { echo "with-x-server: Xvfb gave no display" >&2; cat "$dir/xvfb.log" >&2; exit 1; }

status=0
DISPLAY=":$number" XAUTHORITY=/dev/null "$@" || status=$?
exit "$status"
