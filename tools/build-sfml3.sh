#!/usr/bin/env bash
# Builds SFML 3 once from a source tarball into .deps/sfml3 (git-ignored) and
# reuses it when present; prints the install prefix on its last line.
# Run: tools/build-sfml3.sh [tarball]   (default ../shared/deps/SFML-3.0.2.tar.gz)
# A system that ships SFML 3 needs none of this.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tarball="${1:-${QW_SFML3_TARBALL:-$root/../shared/deps/SFML-3.0.2.tar.gz}}"
prefix="${QW_SFML3_PREFIX:-$root/.deps/sfml3}"
stamp="$prefix/.built-from"

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$(basename "$tarball")" ]; then
  echo "$prefix"
  exit 0
fi
if [ ! -f "$tarball" ]; then
  echo "build-sfml3: no SFML 3 source at $tarball" >&2
  exit 1
fi

packages=(libfreetype-dev libflac-dev libvorbis-dev libogg-dev libx11-dev libxrandr-dev
          libxcursor-dev libxi-dev libudev-dev libgl-dev)
"$root/tools/setup.sh" "${packages[@]}" >&2

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
tar -xzf "$tarball" -C "$work"
src="$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
cmake -S "$src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
  -DSFML_USE_SYSTEM_DEPS=ON -DSFML_BUILD_NETWORK=OFF -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_INSTALL_RPATH="$prefix/lib" >&2
cmake --build "$work/build" -j"$(nproc)" >&2
rm -rf "$prefix"
cmake --install "$work/build" >&2
basename "$tarball" >"$stamp"
echo "$prefix"
