#!/usr/bin/env python3
"""blaxexport and blaxsim --replay on a journal that a disk fails to read once (a preloaded
shim fails the Nth read of BIJOURNL.DB): each says "could not be read (I/O error)" or reads
it, never "malformed" and never SQL. blaxexport --check on a sound and a damaged journal, and
--archive moving the markets that later ones replaced into a journal of their own.

Usage: journal_tools_e2e.py BLAXEXPORT BLAXSIM MAKE_JOURNAL PREAD_SHIM BIFACTRS.DAT.
Exit code 77 (skipped) when the factor file is missing."""

import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "export"))
from journal_fixture import SKIP, check, make_journal, run, run_test  # noqa: E402

DECISIONS = "period,store,marginPercent[1]\n1,1,45\n"


def with_failed_read(args, n, shim):
    env = dict(os.environ, LD_PRELOAD=shim, BLAX_FAIL_READ=str(n),
               ASAN_OPTIONS="verify_asan_link_order=0")
    return subprocess.run(args, capture_output=True, text=True, timeout=60, env=env)


def main():
    blaxexport, blaxsim, maker, shim, factors = sys.argv[1:6]
    if not os.path.exists(factors):
        print("no factor table")
        return SKIP
    with tempfile.TemporaryDirectory() as work:
        journal = make_journal(maker, work, factors, DECISIONS, 2)

        failed = 0
        for n in range(1, 9):
            for args in ([blaxexport, "--journal", journal, "--list"],
                         [blaxsim, "--replay", journal, "A", "--factors", factors]):
                done = with_failed_read(args, n, shim)
                said = done.stdout + done.stderr
                check("malformed" not in said and "SELECT" not in said
                      and "damaged" not in said,
                      "read %d failed: %s" % (n, said))
                if "could not be read (I/O error)" in said:
                    failed += 1
                    check(done.returncode != 0, "a failed read is not a success")
        check(failed > 0, "no read that the tools need was made to fail")
        # The journal is as it was: the tools read it whole again.
        listed = run([blaxexport, "--journal", journal, "--list"])
        check(listed.returncode == 0 and " A " in listed.stdout, "the list: " + listed.stdout)

        checked = run([blaxexport, "--journal", journal, "--check"])
        check(checked.returncode == 0 and checked.stdout == journal + ": sound\n",
              "--check on a sound journal: " + checked.stdout + checked.stderr)

        # The same markets played again in the same areas: the first three are replaced.
        make_journal(maker, work, factors, DECISIONS, 2)
        archive = os.path.join(work, "ARCHIVE.DB")
        moved = run([blaxexport, "--journal", journal, "--archive", archive])
        check(moved.returncode == 0 and moved.stdout == "3 markets moved to %s\n" % archive,
              "--archive: " + moved.stdout + moved.stderr)
        kept = run([blaxexport, "--journal", archive, "--list"])
        check(kept.returncode == 0 and len(kept.stdout.splitlines()) == 4
              and all(" %s " % a in kept.stdout for a in "ABC"),
              "the archive lists what was moved: " + kept.stdout + kept.stderr)
        left = run([blaxexport, "--journal", journal, "--list"])
        check(left.returncode == 0 and "replaced" not in left.stdout,
              "the journal keeps the markets that can be played: " + left.stdout)

        with open(journal, "r+b") as f:
            size = f.seek(0, 2)
            for at in range(size - 4 * 4096, size, 5):
                f.seek(at)
                f.write(b"\x5a")
        damaged = run([blaxexport, "--journal", journal, "--check"])
        check(damaged.returncode == 1 and "the journal is damaged" in damaged.stderr,
              "--check on a damaged journal: " + damaged.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(run_test(main))
