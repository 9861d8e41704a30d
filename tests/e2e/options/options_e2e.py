"""Every program answers --help and --version on standard output and exits 0, and refuses
an unknown option by name on standard error with exit code 2 — before it
touches the terminal or any file of the directory it runs in."""

import os
import subprocess
import sys
import tempfile


def run(program, *args):
    workdir = tempfile.mkdtemp(prefix="blax-options-")
    result = subprocess.run([program, *args], cwd=workdir, capture_output=True, text=True,
                            timeout=20, stdin=subprocess.DEVNULL)
    left = os.listdir(workdir)
    os.rmdir(workdir) if not left else None
    return result, left


def main():
    version, programs = sys.argv[1], sys.argv[2:]
    failures = []
    for program in programs:
        name = os.path.basename(program)
        cases = [
            (("--version",), 0, "stdout", "%s %s\nCopyright" % (name, version)),
            (("--version",), 0, "stdout", "Licence GPL-3.0-or-later"),
            (("--help",), 0, "stdout", "usage: %s" % name),
            (("--no-such-option",), 2, "stderr", "--no-such-option"),
        ]
        for args, code, stream, expected in cases:
            result, left = run(program, *args)
            text = getattr(result, stream)
            if result.returncode != code:
                failures.append("%s %s: exit %d, not %d" % (name, args[0], result.returncode,
                                                            code))
            if (text != expected) if expected.endswith("\n") else (expected not in text):
                failures.append("%s %s: %s was %r" % (name, args[0], stream, text[:200]))
            if left:
                failures.append("%s %s: left files behind: %s" % (name, args[0], left))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
