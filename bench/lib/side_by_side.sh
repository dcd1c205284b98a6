# shellcheck shell=bash
# Sourced by the side-by-side benchmarks: starts each 'dir:command' given,
# at once, each under an X server of its own (1280 x 1024, or the size of a
# 'WxHxD@dir:command'), from $here/dir. After it,
# $count programs run and program_pid K prints the Kth one's process id.
# Needs $here (the repository root); removes its files on exit.
: "${here:?the repository root}"
side_by_side_dir="$(mktemp -d)"
trap 'rm -rf "$side_by_side_dir"' EXIT
count=0
for entry in "$@"; do
  # 'WxHxD@dir:command' gives that program a screen of that size.
  screen=1280x1024x24
  if [[ "$entry" =~ ^([0-9]+x[0-9]+x[0-9]+)@(.*)$ ]]; then
    screen="${BASH_REMATCH[1]}"
    entry="${BASH_REMATCH[2]}"
  fi
  dir="${entry%%:*}"
  cmd="${entry#*:}"
  (cd "$here/$dir" &&
     exec "$here/tools/with-x-server.sh" --screen "$screen" \
       bash -c "$cmd & echo \$! > $side_by_side_dir/pid.$count; wait" \
       >"$side_by_side_dir/log.$count" 2>&1) &
  count=$((count + 1))
done

program_pid() {
  local file="$side_by_side_dir/pid.$1"
  # The X server may take a while to start on a busy machine.
  for _ in $(seq 600); do
    [ -s "$file" ] && break
    sleep 0.1
  done
  if [ ! -s "$file" ]; then
    echo "program $1 did not start; its output:" >&2
    cat "$side_by_side_dir/log.$1" >&2
    return 1
  fi
  cat "$file"
}

stop_programs() {
  for ((k = 0; k < count; k++)); do kill "$(program_pid "$k")" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
