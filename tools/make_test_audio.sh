#!/usr/bin/env bash
# Writes the small audio fixtures of the sound and music tests into tests/data/:
# a 0.3 s 440 Hz tone as MP3 (with an ID3v2 tag), OGG Vorbis and FLAC.
# Needs sox and lame. Run from the repository root: tools/make_test_audio.sh
set -euo pipefail
cd "$(dirname "$0")/.."
out=tests/data
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# 16-bit mono 44100 Hz, half amplitude, 5 ms fades so it starts without a click.
sox -n -r 44100 -c 1 -b 16 "$tmp/tone.wav" synth 0.3 sine 440 vol 0.5 fade t 0.005 0.3 0.005

lame --quiet -b 64 -m m --add-id3v2 --tt "qw test tone" "$tmp/tone.wav" "$out/tone.mp3"
sox "$tmp/tone.wav" -C 0 "$out/tone.ogg"
sox "$tmp/tone.wav" -C 8 "$out/tone.flac"
ls -l "$out"/tone.*
