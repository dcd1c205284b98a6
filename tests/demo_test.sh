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
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Quillwing$' | head -n 1)
[ -n "$window" ] || fail "no window"

# Pixels of a screenshot that are not black.
lit() { convert "$1" -colorspace Gray -threshold 0 -format '%[fx:round(mean*w*h)]' info:; }

# Looks at the window until it shows the walker, then until the walker has
# moved since that first look (a loaded machine may be slow to draw).
deadline=$((SECONDS + 60))
until import -window "$window" first.png && [ "$(lit first.png)" -gt 100 ]; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the window stays blank for 60 s"
  sleep 0.2
done
changed=0
while [ "$SECONDS" -lt "$deadline" ]; do
  import -window "$window" later.png
  changed=$(compare -metric AE first.png later.png null: 2>&1 || true)
  changed=${changed%% *}
  [ "$changed" -gt 100 ] 2>/dev/null && break
  changed=0
  sleep 0.2
done
[ "$changed" -gt 100 ] || fail "the walker does not move within 60 s (0 to 100 pixels changed)"

xdotool windowfocus --sync "$window"
xdotool key q
status=0
timeout 60 tail --pid="$pid" -f /dev/null || fail "Q did not end the demo"
wait "$pid" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
grep -q "Loading sprite with label 'walker'" quillwing.log || fail "the sprite was not loaded"
if grep -q "not loaded\|Could not open" quillwing.log; then fail "the sprite failed to load"; fi
grep -q "LogManager is shutting down." quillwing.log || fail "no clean shut-down"
echo "demo test: the walker moved ($changed pixels changed); quit with status 0"
