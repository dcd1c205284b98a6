#!/usr/bin/env bash
# The engine as another project uses it. Installs the build into a temporary
# prefix, checks that each installed header compiles on its own, that the
# engine's font is installed, that the reference of the API is installed when
# the build made it (QW_REFERENCE_BUILT=ON, set by ctest), and that the
# package names no path of the source or build tree; builds the demo from the
# installed package with CMake (find_package(qw)) and with a plain compiler
# line from pkg-config, and runs both (tests/demo_test.sh) in a folder without
# a font; builds it with the old include spelling ("GameManager.h") through
# qw::flat_includes and qw-flat.pc; builds a game whose compiler line defines
# DEBUG, ERROR, ALL, IGNORE ... as macros. Last, checks that a project adding the source tree with
# add_subdirectory() gets qw::qw and none of the tests, benchmarks, demo or
# game. Run by ctest inside an X server of its own:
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
[ -f "$prefix/include/qw/qw.h" ] || fail "no qw.h in $prefix/include/qw"
[ -f "$prefix/include/qw/detail/SaveMacros.h" ] || fail "no qw/detail/SaveMacros.h"
[ -x "$prefix/bin/qw-sprite" ] || fail "qw-sprite is not installed"
cmp -s "$prefix/share/qw/qw-font.ttf" "$build/qw-font.ttf" || fail "the font is not installed as share/qw/qw-font.ttf"
[ -f "$(dirname "$(find "$prefix" -name qw.pc)")/qw-flat.pc" ] || fail "no qw-flat.pc beside qw.pc"
if grep -rl "$root" "$prefix/lib/cmake" "$pc_dir"; then fail "the files above name the source or build tree"; fi
reference=$prefix/share/doc/qw/html
if [ "${QW_REFERENCE_BUILT:-OFF}" = ON ]; then
  [ -f "$reference/index.html" ] || fail "the reference of the API is not installed in $reference"
  # The pages of the build's reference, the classes' among them.
  [ -f "$reference/classqw_1_1ObjectList.html" ] || fail "the installed reference has no page for qw::ObjectList"
  (cd "$build/reference/html" && find . -type f | sort) >"$work/reference-built.txt"
  (cd "$reference" && find . -type f | sort) >"$work/reference-installed.txt"
  cmp -s "$work/reference-built.txt" "$work/reference-installed.txt" \
    || fail "the installed reference is not the build's: $(diff "$work/reference-built.txt" "$work/reference-installed.txt" | head -n 5)"
  if grep -rl "$root" "$reference"; then fail "the reference pages above name the source or build tree"; fi
else
  [ ! -e "$prefix/share/doc/qw" ] || fail "a reference is installed although the build made none"
fi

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

# The demo's sources, away from the engine's tree, and a folder to run the
# demos in that holds their sprite but no font.
cp -r "$root/docs/demo" "$work/demo"
mkdir -p "$work/run/docs"
cp -r "$root/docs/demo" "$work/run/docs/demo"

cmake -S "$work/demo" -B "$work/with-cmake" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$prefix" ${sfml_dir:+-DSFML_DIR="$sfml_dir"} >"$work/cmake.log" 2>&1 \
  || { cat "$work/cmake.log"; fail "find_package(qw) failed"; }
cmake --build "$work/with-cmake" >>"$work/cmake.log" 2>&1 || { cat "$work/cmake.log"; fail "the CMake build failed"; }
"$root/tests/demo_test.sh" "$work/with-cmake/demo" "$work/run" || fail "the demo built with CMake failed"

# shellcheck disable=SC2086  # the flags are words
"$cxx" -std=c++17 -o "$work/demo-pkg-config" "$work/demo/demo.cpp" $cflags $libs \
  || fail "the pkg-config build failed: $cxx demo.cpp $cflags $libs"
"$root/tests/demo_test.sh" "$work/demo-pkg-config" "$work/run" || fail "the demo built with pkg-config failed"

# The old spelling, #include "GameManager.h", through the opt-ins.
mkdir "$work/flat"
sed 's|^#include <qw/\(.*\)>$|#include "\1"|' "$work/demo/demo.cpp" >"$work/flat/demo.cpp"
grep -q '^#include "GameManager.h"$' "$work/flat/demo.cpp" || fail "the flat demo source was not made"
cat >"$work/flat/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.18)
project(FlatDemo LANGUAGES CXX)
find_package(qw 0.4 REQUIRED)
add_executable(demo demo.cpp)
target_link_libraries(demo PRIVATE qw::flat_includes)
CMAKE
cmake -S "$work/flat" -B "$work/flat/build" -DCMAKE_PREFIX_PATH="$prefix" \
  ${sfml_dir:+-DSFML_DIR="$sfml_dir"} >"$work/flat.log" 2>&1 \
  && cmake --build "$work/flat/build" >>"$work/flat.log" 2>&1 \
  || { cat "$work/flat.log"; fail "the old spelling does not build with qw::flat_includes"; }
flat_flags=$(pkg-config --cflags --libs qw-flat) || fail "pkg-config does not find qw-flat"
# shellcheck disable=SC2086
"$cxx" -std=c++17 -o "$work/flat/demo-pkg-config" "$work/flat/demo.cpp" $flat_flags \
  || fail "the old spelling does not build with qw-flat.pc: $flat_flags"
# ... and fails without them: the bare names are not on qw's include path.
# shellcheck disable=SC2086
if "$cxx" -std=c++17 -fsyntax-only "$work/flat/demo.cpp" $cflags 2>/dev/null; then
  fail "the old spelling builds without the opt-in"
fi

# A game built with the usual macros of those names defined.
cat >"$work/macros.cpp" <<'CPP'
#include <qw/qw.h>

class Quitter : public qw::Object {
 public:
  Quitter() { setType("Quitter"); }
  int eventHandler(const qw::Event* p_e) override {
    if (p_e->getType() == qw::STEP_EVENT)
      qw::GameManager::getInstance().setGameOver();
    return 0;
  }
  int draw() override { return 0; }
};

int main() {
  qw::GameManager& game_manager = qw::GameManager::getInstance();
  if (game_manager.startUp() != 0) {
    game_manager.shutDown();
    return 1;
  }
  new Quitter;
  game_manager.run();
  game_manager.shutDown();
#if DEBUG != 1 || ERROR != 1
#error the macros of the game changed
#endif
  return 0;
}
CPP
macros="-DDEBUG -DERROR=1 -DALL -DIGNORE -DINFO= -DWARNING=2 -DCRITICAL -DBLOCK -DOVERLAP"
# shellcheck disable=SC2086
"$cxx" -std=c++17 -Wall -Wextra -Werror $macros -o "$work/macros" "$work/macros.cpp" $cflags $libs \
  || fail "a game built with $macros does not build"
(cd "$work/run" && timeout 20 "$work/macros" 2>"$work/macros.err") || { cat "$work/macros.err"; fail "the game built with $macros did not run"; }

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
echo "package test: installed with its font, found by CMake and pkg-config, both demos ran without a font in their folder; the old spelling builds through the opt-ins; macros of the engine's names break nothing; add_subdirectory() builds only the engine"
