#!/usr/bin/env python3
"""The programs do not load SDL2 when they start: only the window module needs it, as the
dynamic sections (readelf -d) say.

Usage: needed_libraries.py MODULE PROGRAM..."""

import re
import subprocess
import sys


def needed(path):
    out = subprocess.run(["readelf", "-d", path], check=True, capture_output=True,
                         text=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out)


def main():
    module, programs = sys.argv[1], sys.argv[2:]
    failures = []
    if not any(name.startswith("libSDL2") for name in needed(module)):
        failures.append("%s does not need libSDL2: %s" % (module, needed(module)))
    for program in programs:
        libraries = needed(program)
        if not any(name.startswith("libc.so") for name in libraries):
            failures.append("%s: no libc among %s" % (program, libraries))
        sdl = [name for name in libraries if "SDL" in name]
        if sdl:
            failures.append("%s needs %s" % (program, ", ".join(sdl)))
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
