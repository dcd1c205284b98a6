#!/usr/bin/env bash
# Checks that every C++ file in git has the shape .clang-format gives it
# (clang-format 14; installed when missing). Lists the files that differ and
# fails; `tools/check-format.sh --fix` reformats them instead.
# Run from anywhere: tools/check-format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
format=clang-format-14

mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  "$format" -i "${files[@]}"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  if ! "$format" --dry-run --Werror "$f" >/dev/null 2>&1; then
    bad+=("$f")
  fi
done
if [ ${#bad[@]} -gt 0 ]; then
  echo "Not formatted as .clang-format says (fix: tools/check-format.sh --fix):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "Formatting: ${#files[@]} files as .clang-format says."
