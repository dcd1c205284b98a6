"""Compiler flags handed to the test scripts by CMake."""


def expand(flags):
    """--system-includes=A;B (a CMake list) becomes -isystem A -isystem B,
    leaving out the compiler's own folders."""
    out = []
    for flag in flags:
        if flag.startswith("--system-includes="):
            for folder in flag.split("=", 1)[1].split(";"):
                if folder and folder not in ("/usr/include", "/usr/local/include"):
                    out += ["-isystem", folder]
        else:
            out.append(flag)
    return out
