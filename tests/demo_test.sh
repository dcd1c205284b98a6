#!/usr/bin/env bash
# Runs the demo in a window: its sprite loads and walks across the screen, and
# Q ends it with status 0. Run by ctest inside an X server of its own:
#   tools/with-x-server.sh tests/demo_test.sh build/demo . build/qw-font.ttf
set -euo pipefail
demo=$(realpath "$1")
root=$(realpath "$2")
font=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/docs/demo"
cp "$root/docs/demo/walker.txt" "$work/docs/demo/"
cp "$font" "$work/qw-font.ttf"
cd "$work"

fail() { echo "demo test: $*" >&2; cat quillwing.log >&2 || true; exit 1; }

"$demo" &
pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quillwing$' | head -n 1)
[ -n "$window" ] || fail "no window"
sleep 1
import -window "$window" first.png
sleep 0.5
import -window "$window" second.png
changed=$(compare -metric AE first.png second.png null: 2>&1 || true)
[ "${changed%% *}" -gt 100 ] 2>/dev/null || fail "the walker does not move ($changed pixels changed)"

xdotool windowfocus --sync "$window"
xdotool key q
status=0
timeout 20 tail --pid="$pid" -f /dev/null || fail "Q did not end the demo"
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "Loading sprite with label 'walker'" quillwing.log || fail "the sprite was not loaded"
if grep -q "not loaded\|Could not open" quillwing.log; then fail "the sprite failed to load"; fi
grep -q "LogManager is shutting down." quillwing.log || fail "no clean shut-down"
echo "demo test: $changed pixels changed in half a second; quit with status 0"
