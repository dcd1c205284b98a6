#!/usr/bin/env bash
# Installs the Debian packages that the build, the game and the tests need,
# when any is missing, and any packages named as arguments.
# Run: tools/setup.sh [package...] (uses sudo when not root).
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsfml-dev libsndfile1-dev libmpg123-dev libopenal-dev libx11-dev libxrandr-dev libx11-xcb-dev libxcb-shm0-dev
  fonts-3270
  fonts-glasstty fonts-misaki fonts-proggy
  libgtest-dev libbenchmark-dev clang-format-14 clang-14 libclang-rt-14-dev libtcod-dev doxygen
  xvfb xauth xdotool x11-utils imagemagick openbox
  sox python3
  pulseaudio pulseaudio-utils libpulse-dev
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
