#!/usr/bin/env bash
# `qw-sprite show` in a window: a three-frame sprite plays (the picture
# changes), space holds it, right and left step one frame on and back with
# wrapping, and Q ends it with status 0. Runs where there is no qw-font.ttf,
# so the tool's own font is used. Run by ctest inside an X server of its own:
#   tools/with-x-server.sh tests/tools/qw_sprite_show_test.sh build/tools/qw-sprite/qw-sprite
set -euo pipefail
tool=$(realpath "$1")
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
pid=

fail() { echo "show test: $*" >&2; exit 1; }

# Three frames of 12 x 6 with a different character each; 10 draws a frame.
{
  printf '3\n12\n6\n10\ngreen\n'
  for ch in '#' '=' 'O'; do
    for _ in 1 2 3 4 5 6; do printf "%s\n" "$(printf "%12s" "" | tr ' ' "$ch")"; done
  done
} >three.txt

"$tool" show three.txt &
pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quillwing$' | head -n 1)
[ -n "$window" ] || fail "no window"
xdotool windowfocus --sync "$window"

# The cells around the window's centre, where the sprite is; the status lines
# are outside.
shot() {
  import -window "$window" "$work/full.png"
  convert "$work/full.png" -crop 192x160+416+304 +repage "$work/$1.png"
}
differ() { [ "$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true)" != 0 ]; }
press() { xdotool key --window "$window" "$1"; sleep 0.4; }

sleep 0.5
shot first
changed=no
for _ in $(seq 20); do
  sleep 0.2
  shot later
  if differ first later; then changed=yes; break; fi
done
[ "$changed" = yes ] || fail "the frames do not advance"

press space
shot paused
sleep 0.7
shot still
differ paused still && fail "space does not pause"

press Right
shot next
differ paused next || fail "right does not step"
press Right
shot after_next
differ next after_next || fail "a second right does not step"
press Right
shot wrapped
differ paused wrapped && fail "three rights do not come back to the first frame"
press Left
shot back
differ after_next back && fail "left does not step back"

press q
timeout 20 tail --pid="$pid" -f /dev/null || fail "Q did not end it"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status"
[ ! -e quillwing.log ] || fail "a log was left in the working directory"
echo "show test: plays, pauses, steps both ways with wrapping, quits with status 0"
