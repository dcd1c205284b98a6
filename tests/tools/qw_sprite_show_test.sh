#!/usr/bin/env bash
# `qw-sprite show` in a window titled with the file's name: a three-frame
# sprite plays (the picture changes), space holds it, right and left step one
# frame on and back with wrapping, and Q ends it with status 0. The font is
# found as the engine finds it: a qw-font.ttf of the working directory comes
# first (an empty one fails, named), and where there is none, as here, the
# engine's own font serves. Run by ctest inside an X server of its own:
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

# The working directory's font first, even an empty one.
mkdir "$work/own-font"
cp three.txt "$work/own-font/"
: >"$work/own-font/qw-font.ttf"
status=0
(cd "$work/own-font" && timeout 60 "$tool" show three.txt) 2>"$work/own-font.err" || status=$?
[ "$status" -eq 1 ] || fail "an empty qw-font.ttf in the working directory: status $status, not 1"
grep -qF "cannot load the font file '$work/own-font/qw-font.ttf': the file is empty" "$work/own-font.err" \
  || fail "an empty qw-font.ttf in the working directory is not the font tried: $(cat "$work/own-font.err")"
[ ! -e "$work/own-font/quillwing.log" ] || fail "a log was left in the working directory"

"$tool" show three.txt &
pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^three\.txt$' | head -n 1)
[ -n "$window" ] || fail "no window titled three.txt"
xdotool windowfocus --sync "$window"

# The cells around the window's centre, where the sprite is; the status lines
# are outside.
shot() {
  import -window "$window" "$work/full.png"
  convert "$work/full.png" -crop 192x160+416+304 +repage "$work/$1.png"
}
differ() { [ "$(compare -metric AE "$work/$1.png" "$work/$2.png" null: 2>&1 || true)" != 0 ]; }
press() { xdotool key --window "$window" "$1"; }

# Looks at the sprite until `test` holds for the shot NAME (taken anew each
# time), for at most 60 s: a loaded machine answers late.
wait_until() {
  local name=$1 what=$2
  shift 2
  local deadline=$((SECONDS + 60))
  while :; do
    shot "$name"
    "$@" && return 0
    [ "$SECONDS" -lt "$deadline" ] || fail "$what"
    sleep 0.2
  done
}
same() { ! differ "$1" "$2"; }
# Paused: two looks 0.7 s apart (two frames' time) show the same picture.
held() {
  sleep 0.7
  shot still
  same paused still
}

shot first
wait_until later "the frames do not advance" differ first later

press space
wait_until paused "space does not pause" held

press Right
wait_until next "right does not step" differ paused next
press Right
wait_until after_next "a second right does not step" differ next after_next
press Right
wait_until wrapped "three rights do not come back to the first frame" same paused wrapped
press Left
wait_until back "left does not step back" same after_next back

press q
timeout 60 tail --pid="$pid" -f /dev/null || fail "Q did not end it"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status"
[ ! -e quillwing.log ] || fail "a log was left in the working directory"
echo "show test: the working directory's font first; titled three.txt, plays, pauses, steps both ways with wrapping, quits with status 0"
