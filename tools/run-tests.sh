#!/usr/bin/env bash
# Builds and runs every test, twice: a normal build and one with
# AddressSanitizer and UndefinedBehaviorSanitizer. Starts a virtual X server
# when no display is set. Run from the repository root:
#   tools/run-tests.sh            on the SFML CMake finds (build/, build-asan/)
#   tools/run-tests.sh --sfml3    on SFML 3, built from source by
#                                 tools/build-sfml3.sh unless the system has it
#                                 (build-sfml3/, build-sfml3-asan/)
#   --no-sanitize                 the normal build only
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

sfml3=false
sanitize=true
for arg in "$@"; do
  case "$arg" in
    --sfml3) sfml3=true ;;
    --no-sanitize) sanitize=false ;;
    *) echo "usage: $0 [--sfml3] [--no-sanitize]" >&2; exit 2 ;;
  esac
done

if [ -z "${DISPLAY:-}" ]; then
  exec "$(dirname "$0")/with-x-server.sh" "$0" "$@"
fi

build=build
config=()
if $sfml3; then
  build=build-sfml3
  config=(-DQW_SFML=3)
  if ! pkg-config --atleast-version=3 sfml-graphics 2>/dev/null; then
    prefix="$(tools/build-sfml3.sh | tail -n 1)"
    config+=(-DCMAKE_PREFIX_PATH="$prefix")
  fi
fi

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${config[@]}"
cmake --build "$build" -j"$jobs"
if $sanitize; then
  cmake -S . -B "$build-asan" -DCMAKE_BUILD_TYPE=Debug -DQW_SANITIZE=ON -DQW_BUILD_BENCH=OFF \
    "${config[@]}"
  cmake --build "$build-asan" -j"$jobs"
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
# use_tls=0: the leak check's tracer reads the threads' dynamic TLS, which
# the GL driver's threads leave half torn down at exit, and then crashes
# ("Tracer caught signal 11", about one window test in ten).
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0:use_tls=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
echo "== tests ($build) =="
ctest --test-dir "$build" --output-on-failure -j"$jobs" || status=1
if $sanitize; then
  echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer ($build-asan) =="
  ctest --test-dir "$build-asan" --output-on-failure -j"$jobs" || status=1
fi
exit $status
