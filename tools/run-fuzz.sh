#!/usr/bin/env bash
# Builds the fuzz targets of the audio loaders (the decoder, the sound loader,
# the music loader) and of the recording reader with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, and runs each for a bounded time
# over its seed corpus, tests/data/fuzz/audio/ or tests/data/fuzz/recording/ (good and damaged files). An
# input that crashes, takes over 10 s, or allocates over 512 MiB at once fails
# the run; libFuzzer leaves it as build-fuzz/crash-* (or timeout-*, oom-*).
# Run from the repository root: tools/run-fuzz.sh [seconds per target, 60]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
jobs="${QW_JOBS:-8}"
cxx="$(command -v clang++-14 || command -v clang++ || true)"
[ -n "$cxx" ] || { echo "run-fuzz: clang++ not found (tools/setup.sh installs clang-14)" >&2; exit 2; }

build=build-fuzz
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQW_SANITIZE=ON -DQW_BUILD_FUZZ=ON -DQW_BUILD_TESTS=OFF -DQW_BUILD_GAME=OFF \
  -DQW_BUILD_DEMO=OFF -DQW_BUILD_BENCH=OFF -DQW_BUILD_TOOLS=OFF -DQW_INSTALL=OFF
targets=(audio_file sound music recording)
cmake --build "$build" -j"$jobs" --target "${targets[@]/#/qw_fuzz_}"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0:use_tls=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The seed folder of a target.
seeds() { if [ "$1" = recording ]; then echo recording; else echo audio; fi; }
status=0
root="$PWD"
for t in "${targets[@]}"; do
  corpus="$root/$build/corpus/$t"
  mkdir -p "$corpus"
  echo "== fuzz $t (${seconds} s) =="
  # The first folder gathers what the run finds; the seeds are only read. The
  # targets work in a folder of their own: every path is absolute.
  "$root/$build/tests/fuzz/qw_fuzz_$t" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -malloc_limit_mb=512 -print_final_stats=1 \
    -artifact_prefix="$root/$build/" "$corpus" "$root/tests/data/fuzz/$(seeds "$t")" 2>"$root/$build/fuzz-$t.log" ||
    { status=1; tail -n 60 "$root/$build/fuzz-$t.log"; }
  grep -E "^stat::|^Done|^INFO: Loaded|SUMMARY" "$root/$build/fuzz-$t.log" || true
done
exit $status
