#!/usr/bin/env bash
# The engine as another project uses it. Installs the build into a temporary
# prefix, checks that each installed header compiles on its own and that the
# package names no path of the source or build tree, builds the demo from the
# installed package with CMake (find_package(qw)) and with a plain compiler
# line from pkg-config, and runs both (tests/demo_test.sh). Last, checks that
# a project adding the source tree with add_subdirectory() gets qw::qw and
# none of the tests, benchmarks, demo or game. Run by ctest inside an X server
# of its own:
#   tools/with-x-server.sh tests/package_test.sh BUILD_DIR SOURCE_DIR [SFML_DIR]
set -euo pipefail
build=$(realpath "$1")
root=$(realpath "$2")
sfml_dir=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "package test: $*" >&2; exit 1; }
cxx=${CXX:-c++}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "install failed"; }
pc_dir=$(dirname "$(find "$prefix" -name qw.pc)")
[ -f "$prefix/include/qw/GameManager.h" ] || fail "no GameManager.h in $prefix/include/qw"
[ ! -e "$prefix/include/qw/AudioFile.h" ] || fail "the private AudioFile.h is installed"
[ -x "$prefix/bin/qw-sprite" ] || fail "qw-sprite is not installed"
if grep -rl "$root" "$prefix/lib/cmake" "$pc_dir"; then fail "the files above name the source or build tree"; fi

# SFML from a prefix of its own comes with its .pc files and shared libraries there.
export PKG_CONFIG_PATH="$pc_dir"
if [ -n "$sfml_dir" ] && [ -d "$sfml_dir/../../pkgconfig" ]; then
  PKG_CONFIG_PATH="$PKG_CONFIG_PATH:$(realpath "$sfml_dir/../../pkgconfig")"
fi
cflags=$(pkg-config --cflags qw) || fail "pkg-config does not find qw"
libs=$(pkg-config --libs qw)
export LD_LIBRARY_PATH="$(pkg-config --variable=libdir sfml-graphics)${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
version="qw-sprite $(pkg-config --modversion qw)"
[ "$("$prefix/bin/qw-sprite" --version)" = "$version" ] || fail "Version.h and qw.pc disagree: not $version"

# Each public header includes what it needs, and nothing that is not installed.
for header in "$prefix"/include/qw/*.h; do
  echo "$header"
done | xargs -P 2 -I{} sh -c "echo '#include \"{}\"' | $cxx -std=c++17 -fsyntax-only -x c++ $cflags - 2>&1 || echo 'FAILED {}'" \
  >"$work/headers.log"
if grep -q FAILED "$work/headers.log"; then cat "$work/headers.log" >&2; fail "a header does not compile alone"; fi

# The demo's sources, away from the engine's tree.
cp -r "$root/docs/demo" "$work/demo"

cmake -S "$work/demo" -B "$work/with-cmake" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" ${sfml_dir:+-DSFML_DIR="$sfml_dir"} >"$work/cmake.log" 2>&1 \
  || { cat "$work/cmake.log"; fail "find_package(qw) failed"; }
cmake --build "$work/with-cmake" >>"$work/cmake.log" 2>&1 || { cat "$work/cmake.log"; fail "the CMake build failed"; }
"$root/tests/demo_test.sh" "$work/with-cmake/demo" "$root" "$build/qw-font.ttf" || fail "the demo built with CMake failed"

# shellcheck disable=SC2086  # the flags are words
"$cxx" -std=c++17 -o "$work/demo-pkg-config" "$work/demo/demo.cpp" $cflags $libs \
  || fail "the pkg-config build failed: $cxx demo.cpp $cflags $libs"
"$root/tests/demo_test.sh" "$work/demo-pkg-config" "$root" "$build/qw-font.ttf" || fail "the demo built with pkg-config failed"

mkdir "$work/outer"
cat >"$work/outer/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.18)
project(Outer LANGUAGES CXX)
add_subdirectory("$root" quillwing)
if(NOT TARGET qw::qw)
  message(FATAL_ERROR "no qw::qw")
endif()
foreach(target tarrowen tarrowen_game demo qw-sprite world_bench UtilityTest qw_test_support)
  if(TARGET \${target})
    message(FATAL_ERROR "\${target} is built by a project that only uses the engine")
  endif()
endforeach()
CMAKE
cmake -S "$work/outer" -B "$work/outer/build" ${sfml_dir:+-DSFML_DIR="$sfml_dir"} >"$work/outer.log" 2>&1 \
  || { cat "$work/outer.log"; fail "add_subdirectory() failed"; }
echo "package test: installed, found by CMake and pkg-config, both demos ran; add_subdirectory() builds only the engine"
