"""What the export tests share: running a tool, the check that fails a test, and a journal
made from a table of decisions in a new directory."""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e", "lib"))
from blax_terminal import SKIP, check, run_test  # noqa: E402,F401


def run(args, cwd=None):
    return subprocess.run(args, cwd=cwd, capture_output=True, text=True, timeout=120)


def make_journal(tool, work, factors, decisions, periods):
    """The journal that make_journal writes in `work` for the decisions table (CSV text,
    kept as decisions.csv beside it)."""
    path = os.path.join(work, "decisions.csv")
    with open(path, "w") as f:
        f.write(decisions)
    made = run([tool, work, factors, path, str(periods)])
    check(made.returncode == 0, "make_journal: " + made.stderr)
    return os.path.join(work, "BIJOURNL.DB")

