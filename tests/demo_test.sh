#!/usr/bin/env bash
# Runs the demo in a window, in the working directory given, as the guide
# says to: its start line reaches the terminal, its sprite loads and walks
# across the screen, and Q ends it with status 0. The folder must hold
# docs/demo/walker.txt; without a qw-font.ttf there, the engine's own font is
# used. With --root, the folder is a fresh one holding only a link to the
# repository's docs/, as the repository root is for the demo. Run by ctest
# inside an X server of its own:
#   tools/with-x-server.sh tests/demo_test.sh build/demo WORKDIR
#   tools/with-x-server.sh tests/demo_test.sh build/demo --root REPOSITORY
set -euo pipefail
demo=$(realpath "$1")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if [ "$2" = "--root" ]; then
  mkdir "$out/root"
  ln -s "$(realpath "$3")/docs" "$out/root/docs"
  cd "$out/root"
else
  cd "$2"
fi

fail() { echo "demo test: $*" >&2; cat "$out/stderr" quillwing.log >&2 || true; exit 1; }

"$demo" 2>"$out/stderr" &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Quillwing demo$' | head -n 1)
[ -n "$window" ] || fail "no window titled 'Quillwing demo'"

# Pixels of a screenshot that are not black.
lit() { convert "$1" -colorspace Gray -threshold 0 -format '%[fx:round(mean*w*h)]' info:; }

# Looks at the window until it shows the walker, then until the walker has
# moved since that first look (a loaded machine may be slow to draw).
deadline=$((SECONDS + 60))
until import -window "$window" "$out/first.png" && [ "$(lit "$out/first.png")" -gt 100 ]; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the window stays blank for 60 s"
  sleep 0.2
done
changed=0
while [ "$SECONDS" -lt "$deadline" ]; do
  import -window "$window" "$out/later.png"
  changed=$(compare -metric AE "$out/first.png" "$out/later.png" null: 2>&1 || true)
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
grep -q "^Quillwing demo: Q or Escape quits; the log is quillwing.log$" "$out/stderr" \
  || fail "the start line did not reach the terminal"
grep -q "Loading sprite with label 'walker'" quillwing.log || fail "the sprite was not loaded"
if grep -q "not loaded\|Could not open\|ERROR" quillwing.log; then fail "errors in the log"; fi
grep -q "LogManager is shutting down." quillwing.log || fail "no clean shut-down"
font=$(sed -n "s/.*DisplayManager uses the font file '\(.*\)'\./\1/p" quillwing.log)
echo "demo test: ran in $PWD with the font ${font:-qw-font.ttf of that folder}; $changed pixels changed; quit with status 0"
