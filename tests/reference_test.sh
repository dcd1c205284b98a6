#!/usr/bin/env bash
# Makes the reference of the public API with Doxygen (docs/Doxyfile), which
# fails on any warning, and checks that it has a page for every class of the
# public headers and lists the keys and colours. Run by ctest:
#   tests/reference_test.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
root=$(realpath "$1")
build=$(realpath "$2")
# A folder of its own: the build's reference/ is what the package installs.
out=$build/reference-test
fail() { echo "reference test: $*" >&2; exit 1; }
rm -rf "$out"
cd "$root"
QW_VERSION=$3 QW_REFERENCE_OUTPUT=$out QW_GENERATED_INCLUDE=$build/engine/include \
  doxygen docs/Doxyfile || fail "doxygen failed or warned"
html=$out/html
classes=$(sed -n 's/^class \([A-Za-z]*\) .*{$/\1/p; s/^class \([A-Za-z]*\) {$/\1/p' engine/include/qw/*.h | sort -u)
[ -n "$classes" ] || fail "no classes found in the headers"
for class in $classes; do
  [ -f "$html/classqw_1_1$class.html" ] || fail "no page for qw::$class"
done
grep -q "drawString" "$html/classqw_1_1DisplayManager.html" || fail "drawString is not on DisplayManager's page"
grep -q "MAGENTA" "$html/Color_8h.html" || fail "the colours are not listed"
grep -q "LEFT_ARROW" "$html/namespaceqw_1_1Keyboard.html" || fail "the keys are not listed"
echo "reference test: $(echo "$classes" | wc -l) classes, keys and colours in $html"
