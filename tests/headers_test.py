#!/usr/bin/env python3
"""Checks the public headers as a game sees them.

- <qw/qw.h> includes every public header.
- Every upper-case name the headers declare (enumerators and constants) is
  saved and undefined by qw/detail/SaveMacros.h and given back by
  RestoreMacros.h, so that a game's macros of those names (DEBUG, ERROR,
  IGNORE ...) break nothing.
- <qw/qw.h> compiles with each of those names defined as a macro, a value or
  empty; each macro is as it was afterwards; with them undefined again the
  enumerators have their values.

Run by ctest:
  tests/headers_test.py CXX INCLUDE_DIR GENERATED_INCLUDE_DIR [flags] [--system-includes=A;B]
"""
import pathlib
import re
import subprocess
import sys
import tempfile

from cxx_flags import expand


def declared_names(text):
    text = re.sub(r"//[^\n]*", "", text)
    names = set()
    for enum in re.finditer(r"\benum\s+(?:class\s+|struct\s+)?\w+\s*(?::\s*\w+)?\s*\{([^}]*)\}", text):
        for item in enum.group(1).split(","):
            name = item.split("=")[0].strip()
            if name:
                names.add(name)
    for const in re.finditer(r"\bconst\s+[\w:]+(?:\s*\*\s*const)?\s+([A-Z][A-Z0-9_]*)\s*=", text):
        names.add(const.group(1))
    return names


def main():
    cxx, include_dir, generated_dir, *flags = sys.argv[1:]
    flags = expand(flags)
    qw_dir = pathlib.Path(include_dir) / "qw"
    headers = sorted(qw_dir.glob("*.h")) + [pathlib.Path(generated_dir) / "qw" / "Version.h"]
    failures = []

    umbrella = (qw_dir / "qw.h").read_text()
    included = set(re.findall(r"#include <qw/([^>]+)>", umbrella))
    for header in headers:
        if header.name != "qw.h" and header.name not in included:
            failures.append(f"qw.h does not include <qw/{header.name}>")

    names = set()
    for header in headers:
        names |= declared_names(header.read_text())
    save = (qw_dir / "detail" / "SaveMacros.h").read_text()
    restore = (qw_dir / "detail" / "RestoreMacros.h").read_text()
    for name in sorted(names):
        if f'#pragma push_macro("{name}")\n#undef {name}\n' not in save:
            failures.append(f"SaveMacros.h does not save and undefine {name}")
        if f'#pragma pop_macro("{name}")\n' not in restore:
            failures.append(f"RestoreMacros.h does not restore {name}")
    for required in ("DEBUG", "ERROR", "ALL", "IGNORE", "INFO", "WARNING", "CRITICAL", "BLOCK",
                     "OVERLAP", "WHITE", "ESCAPE", "LEFT"):
        if required not in names:
            failures.append(f"{required} was not found among the declared names")

    # The values the engine gives some of its names, checked once the game's
    # macros are out of the way.
    values = """
static_assert(qw::CRITICAL == 0 && qw::ERROR == 1 && qw::WARNING == 2 && qw::INFO == 3 &&
              qw::DEBUG == 4 && qw::ALL == 5, "log levels");
static_assert(qw::BLOCK == 0 && qw::OVERLAP == 1 && qw::IGNORE == 2, "collision responses");
static_assert(qw::BLACK == 0 && qw::WHITE == 7 && qw::COLOR_DEFAULT == qw::WHITE, "colours");
static_assert(qw::Keyboard::ESCAPE == 0 && qw::Keyboard::PAUSE == 66, "keys");
static_assert(qw::Mouse::LEFT == 0 && qw::MOVED == 2 && qw::MAX_ALTITUDE == 4, "mouse, altitude");
int main() { return qw::LogManager::getLogLevelString(qw::ERROR) == "ERROR" ? 0 : 1; }
"""
    ordered = sorted(names)
    for kind, definition, check in (
        ("a value", "#define {0} 4242", "#if {0} != 4242\n#error {0} changed\n#endif"),
        ("empty", "#define {0}", "#ifndef {0}\n#error {0} lost\n#endif"),
        ("function-like", "#define {0}(x) x", "#ifndef {0}\n#error {0} lost\n#endif"),
    ):
        source = "\n".join(definition.format(n) for n in ordered)
        source += "\n#include <qw/qw.h>\n"
        source += "\n".join(check.format(n) for n in ordered)
        source += "\n" + "\n".join(f"#undef {n}" for n in ordered) + "\n" + values
        with tempfile.NamedTemporaryFile("w", suffix=".cpp") as unit:
            unit.write(source)
            unit.flush()
            result = subprocess.run(
                [cxx, "-std=c++17", "-fsyntax-only", "-Wall", "-Wextra", "-Werror",
                 f"-I{include_dir}", f"-I{generated_dir}", *flags, unit.name],
                capture_output=True, text=True)
        if result.returncode != 0:
            failures.append(f"<qw/qw.h> with every name defined as {kind} does not compile:\n"
                            + result.stderr[:3000])

    for failure in failures:
        print("headers test:", failure, file=sys.stderr)
    if failures:
        return 1
    print(f"headers test: qw.h brings {len(headers) - 1} headers; {len(names)} names "
          "build as macros of a value, empty or function-like, and stay as they were")
    return 0


if __name__ == "__main__":
    sys.exit(main())
