#!/usr/bin/env python3
"""Compiles every C++ snippet of docs/guide.md with the engine's headers.

The fenced ```cpp blocks go, in the guide's order, into one translation unit
that starts with #include <qw/qw.h>, each under a #line naming its place in
the guide, so a compiler message points at the guide's line:
- a block with a main(), a class or an #include stands at namespace scope;
- a block that starts with a member function (`... override {`) goes into a
  class derived from qw::Object;
- any other block is statements: they go into the body of a member function
  of such a class, so that the object's own operations (setSprite ...) are
  in reach.

Run by ctest:
  tests/guide_snippets_test.py GUIDE CXX [flags] [--system-includes=A;B]
"""
import re
import subprocess
import sys
import tempfile

from cxx_flags import expand


def snippets(path):
    """(first line number of the code, code) of each ```cpp block."""
    found = []
    lines = open(path).read().split("\n")
    i = 0
    while i < len(lines):
        if lines[i].strip() == "```cpp":
            start = i + 2
            i += 1
            code = []
            while i < len(lines) and lines[i].strip() != "```":
                code.append(lines[i])
                i += 1
            found.append((start, "\n".join(code)))
        i += 1
    return found


def kind(code):
    if re.search(r"^\s*(#include|class |struct |int main\()", code, re.M):
        return "namespace"
    first = next(l for l in code.split("\n") if l.strip() and not l.strip().startswith("//"))
    if re.search(r"\boverride\b", first):
        return "member"
    return "statements"


def main():
    guide, cxx, *flags = sys.argv[1:]
    flags = expand(flags)
    found = snippets(guide)
    if not found:
        print("guide snippets test: no ```cpp block in " + guide, file=sys.stderr)
        return 1
    unit = ["#include <qw/qw.h>", ""]
    kinds = []
    for n, (line, code) in enumerate(found):
        k = kind(code)
        kinds.append(k)
        located = f'#line {line} "{guide}"\n{code}\n'
        if k == "namespace":
            unit.append(located)
        elif k == "member":
            unit.append(f"class GuideSnippet{n} : public qw::Object {{\n public:\n{located}}};\n")
        else:
            unit.append(f"class GuideSnippet{n} : public qw::Object {{\n public:\n"
                        f"  void snippet() {{\n{located}  }}\n}};\n")
    with tempfile.NamedTemporaryFile("w", suffix=".cpp") as source:
        source.write("\n".join(unit))
        source.flush()
        result = subprocess.run([cxx, "-std=c++17", "-fsyntax-only", "-Wall", "-Wextra", "-Werror",
                                 *flags, source.name], capture_output=True, text=True)
    if result.returncode != 0:
        print(result.stderr, file=sys.stderr)
        print("guide snippets test: a snippet of the guide does not compile", file=sys.stderr)
        return 1
    counts = {k: kinds.count(k) for k in ("namespace", "member", "statements")}
    print(f"guide snippets test: {len(found)} snippets compile ({counts['namespace']} whole, "
          f"{counts['member']} member functions, {counts['statements']} statement blocks)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
