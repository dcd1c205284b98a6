#!/usr/bin/env bash
# Writes the small audio fixtures of the sound and music tests into tests/data/:
# a 0.3 s 440 Hz tone as MP3 (with an ID3v2 tag), OGG Vorbis, Opus and FLAC.
# Needs sox, lame and a C compiler with libsndfile (for the Opus file). Run from the repository root: tools/make_test_audio.sh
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
# sox writes no Opus: libsndfile does.
cat >"$tmp/to_opus.c" <<'C'
#include <sndfile.h>
int main(int argc, char** argv) {
  SF_INFO in = {0};
  SNDFILE* src = sf_open(argv[1], SFM_READ, &in);
  SF_INFO out = {0};
  out.samplerate = 48000;
  out.channels = in.channels;
  out.format = SF_FORMAT_OGG | SF_FORMAT_OPUS;
  SNDFILE* dst = src ? sf_open(argv[2], SFM_WRITE, &out) : NULL;
  if (dst == NULL)
    return 1;
  short buf[4096];
  sf_count_t n;
  while ((n = sf_readf_short(src, buf, 4096 / in.channels)) > 0)
    sf_writef_short(dst, buf, n);
  sf_close(dst);
  sf_close(src);
  return 0;
}
C
cc "$tmp/to_opus.c" -o "$tmp/to_opus" $(pkg-config --cflags --libs sndfile)
sox "$tmp/tone.wav" -r 48000 "$tmp/tone48.wav"
"$tmp/to_opus" "$tmp/tone48.wav" "$out/tone.opus"
ls -l "$out"/tone.*
