#!/usr/bin/env bash
# Builds and runs every test, twice: a normal build and one with
# AddressSanitizer and UndefinedBehaviorSanitizer. Starts a virtual X server
# when no display is set. Run from the repository root: tools/run-tests.sh
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

if [ -z "${DISPLAY:-}" ]; then
  exec "$(dirname "$0")/with-x-server.sh" "$0" "$@"
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQW_SANITIZE=ON -DQW_BUILD_BENCH=OFF
cmake --build build-asan -j"$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
echo "== tests =="
ctest --test-dir build --output-on-failure -j"$jobs" || status=1
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
ctest --test-dir build-asan --output-on-failure -j"$jobs" || status=1
exit $status
