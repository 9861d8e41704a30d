#!/usr/bin/env python3
"""The handbook's worked first period against the engine: the decisions block of
docs/handbook.md is played with blaxsim on the built factor table, and every figure of the
results table (whose fields the comment above it names, row by row) must be what blaxsim
computes, as the reports round it; the defaults the text names must be the factor table's.

Usage: handbook_check.py HANDBOOK BLAXSIM BIFACTRS.DAT FACTORS.CSV"""

import csv
import io
import os
import re
import subprocess
import sys
import tempfile


def fail(message):
    print("FAILED:", message)
    print("The handbook's worked period is out of date: run the blaxsim command it shows and")
    print("write the new figures (and, where they changed, the words) into docs/handbook.md.")
    sys.exit(1)


def main():
    handbook, blaxsim, factors, factors_csv = sys.argv[1:]
    text = open(handbook, encoding="utf-8").read()

    decisions = re.search(r"<!-- worked-period decisions -->\n```csv\n(.*?)```", text, re.S)
    results = re.search(r"<!-- worked-period results: (.*?) -->\n((?:\|.*\n)+)", text)
    if not decisions or not results:
        fail("no worked-period decisions or results block")
    fields = results.group(1).split()
    rows = [line for line in results.group(2).splitlines()[2:]]  # after heading and rule
    if len(rows) != len(fields):
        fail("%d result rows for %d fields" % (len(rows), len(fields)))

    with tempfile.NamedTemporaryFile("w", suffix=".csv", delete=False) as f:
        f.write(decisions.group(1))
        path = f.name
    try:
        run = subprocess.run([blaxsim, "--factors", factors, "--stores", "2", "--periods", "1",
                              "--decisions", path], capture_output=True, text=True, timeout=60)
    finally:
        os.unlink(path)
    if run.returncode != 0:
        fail("blaxsim: " + run.stderr)
    period1 = {int(r["store"]): r for r in csv.DictReader(io.StringIO(run.stdout))
               if r["computation"] == "1"}

    for field, row in zip(fields, rows):
        cells = [c.strip() for c in row.strip().strip("|").split("|")]
        label, shown = cells[0], cells[1:]
        for store, cell in enumerate(shown, 1):
            decimals = len(cell.split(".")[1]) if "." in cell else 0
            value = float(period1[store][field])
            expected = "{:,.{d}f}".format(value, d=decimals)
            if cell != expected:
                fail("%s, store %d: the handbook says %s, blaxsim gives %s"
                     % (label, store, cell, expected))

    factor = {int(r["number"]): float(r["value"])
              for r in csv.DictReader(line for line in open(factors_csv) if not line.startswith("#"))}
    for phrase in ("from %g to" % factor[150], "instead of {:,.0f}".format(factor[154]),
                   "instead of %g" % factor[158]):
        if phrase not in text:
            fail("the text names a default other than the factor table's: no %r" % phrase)
    print("ok")


if __name__ == "__main__":
    main()
