#!/usr/bin/env python3
"""blaxinit in a real terminal: tmux at 80 x 25, keys as a person types them, the screen
read back, then the files' bytes checked against the layout tables.

Usage: blaxinit_e2e.py PATH_TO_BLAXINIT.  Exit code 77 (skipped) when tmux is missing."""

import os
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from blax_terminal import SKIP, Terminal, check, tmux_missing  # noqa: E402

MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]


def pstring(text, n):
    return bytes([len(text)]) + text.encode("ascii") + bytes(n - len(text))


def expected_files(yymmdd, hhmmss):
    files = {"BISYSLOG.DAT": pstring(yymmdd, 6) + pstring(hhmmss, 6) + b"A"
             + pstring("A00", 3) + pstring("A00", 3)}
    lg, dr, ld, sd = b"", b"", b"", b""
    for i in range(28):
        area, slot = ord("A") + i // 4, i % 4 + 1
        lg += (bytes([area, 0, 0, 0, slot]) + pstring("000000", 6) + pstring("0000", 4)
               + bytes(6) + pstring(" ", 16) + pstring(" ", 4) + b"NN"
               + pstring("000000", 6) + pstring("0000", 4))
        dr += bytes([i + 1, area, 0, slot]) + bytes(712)
        ld += bytes([i + 1, area, 0, slot]) + bytes(80)
    for i in range(42):
        sd += bytes([i + 1, ord("A") + i // 6, 0]) + bytes(186)
    files.update({"BI0LG.DAT": lg, "BI0DR.DAT": dr, "BI0SD.DAT": sd, "BI0LD.DAT": ld})
    return files


def run_create(program, workdir):
    # A stale filebase and the factor file: the first is replaced, the second untouched.
    for name in ["BISYSLOG.DAT", "BI0DR.DAT"]:
        with open(os.path.join(workdir, name), "wb") as f:
            f.write(b"\xff" * 50)
    factors = bytes(range(256)) * 3 + bytes(978 - 768)
    with open(os.path.join(workdir, "BIFACTRS.DAT"), "wb") as f:
        f.write(factors)

    t = Terminal("blaxinit-e2e-%d" % os.getpid(), workdir, program)
    try:
        rows = t.wait_for("to START")
        check(rows[5][15:].startswith("This program initializes the BLAX INC. filebase."),
              "start screen row 6: %r" % rows[5])
        check(rows[13][32:].startswith(" ESC    to QUIT"), "start screen row 14: %r" % rows[13])
        t.keys("x")  # ignored
        time.sleep(0.2)
        check(not os.path.exists(os.path.join(workdir, "BI0SD.DAT")), "a stray key started")
        t.keys("Enter")
        rows = t.wait_for("Finished")
        check("SETUP FILEBASE" in rows[0], "header: %r" % rows[0])
        labels = ["SYSTEM LOG", "ACTIVITY SUMMARY", "DETAIL RECORDS", "SUMMARY/HISTORY",
                  "DECISION RECORDS"]
        for i, label in enumerate(labels):
            row = rows[15 + i]
            check(row[15:].startswith(label) and row[35] == "\u221a",
                  "label row %d: %r" % (16 + i, row))
        check(rows[24].startswith(" Press ANY KEY to  E X I T") and rows[24][76:79] == "***",
              "message line: %r" % rows[24])

        # The setup screen's date and time are what the log holds.
        date, clock = rows[2][1:12], rows[2][15:23]
        year, month, day = date.split("/")
        hh, mm, ss = clock.split(":")
        yymmdd = year[2:4] + "%02d" % (MONTHS.index(month) + 1) + day
        expected = expected_files(yymmdd, hh + mm + ss)
        for name, data in expected.items():
            with open(os.path.join(workdir, name), "rb") as f:
                actual = f.read()
            check(actual == data, "%s: %d bytes, differs from the layout" % (name, len(actual)))
        with open(os.path.join(workdir, "BIFACTRS.DAT"), "rb") as f:
            check(f.read() == factors, "BIFACTRS.DAT was touched")
        left = sorted(set(os.listdir(workdir)) - set(expected) - {"BIFACTRS.DAT", "BILOCK.LCK"})
        check(not left, "files left behind: %r" % left)

        t.keys("Space")
        check(t.exit_status() == 0, "exit status")
    finally:
        t.close()


def run_escape(program, workdir):
    t = Terminal("blaxinit-e2e-esc-%d" % os.getpid(), workdir, program)
    try:
        t.wait_for("to QUIT")
        t.keys("Escape")
        rows = t.wait_for("Finished")
        check(rows[21][27:].rstrip() == "  Finished", "finishing line: %r" % rows[21])
        check(os.listdir(workdir) == [], "Escape created %r" % os.listdir(workdir))
        t.keys("Enter")
        check(t.exit_status() == 0, "exit status")
    finally:
        t.close()


def main():
    if tmux_missing():
        print("tmux not found: skipped")
        return SKIP
    program = os.path.abspath(sys.argv[1])
    for scenario in (run_create, run_escape):
        with tempfile.TemporaryDirectory(prefix="blaxinit-e2e-") as workdir:
            try:
                scenario(program, workdir)
            except AssertionError as e:
                print("%s: FAILED: %s" % (scenario.__name__, e))
                return 1
        print("%s: ok" % scenario.__name__)
    return 0


if __name__ == "__main__":
    sys.exit(main())
