#!/usr/bin/env python3
"""BLAX31's journal in tmux when things go wrong, and the README's commands on what it kept:

  1. a damaged journal is kept as BIJOURNL.DB.bad with its message, a new one is started
     and keeps the session; the README's blaxexport and blaxsim --replay commands on it;
  2. a journal of a later version is kept as BIJOURNL.DB.bad2;
  3. the disk fills up during play: the failed journal write is told once, play goes on,
     and once there is room again the save question saves the filebase;
  4. the journal file is read-only: told once, the game plays and saves on the filebase.

Parts 3 and 4 need a mount namespace of their own (a small tmpfs, a read-only bind mount):
the test runs itself under `unshare -m`, and skips them where that is not allowed.

Usage: journal_faults_e2e.py BLAX31 BLAXINIT BLAXEXPORT BLAXSIM BIFACTRS.DAT.  Exit code 77
(skipped) when tmux or the factor file is missing."""

import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "lib"))
sys.path.insert(0, here)
from blax_terminal import SKIP, Terminal, check, row_of, run_test, tmux_missing  # noqa: E402
from blax_game import (commit_and_end_period, continue_market, new_market, quit_and_save,  # noqa: E402
                       run_blaxinit, start_safely)
from journal_steps import query  # noqa: E402

NAMESPACE_FLAG = "BLAX_E2E_OWN_MOUNTS"


def waiting(message):
    return message + " " * (76 - len(message)) + "***"


def start_to(game, workdir, socket, text):
    """BLAX31 started past its title, up to the first screen showing `text`."""
    start_safely(False)
    t = Terminal(socket, workdir, game)
    t.wait_for("to Start, or ESC to Quit")
    t.keys("Enter")
    return t, t.wait_for(text)


def fresh_filebase(blaxinit, factors, workdir, socket):
    os.makedirs(workdir, exist_ok=True)
    shutil.copy(factors, os.path.join(workdir, "BIFACTRS.DAT"))
    run_blaxinit(blaxinit, workdir, socket)
    start_safely(True)


def periods_finished(workdir):
    with open(os.path.join(workdir, "BI0LG.DAT"), "rb") as f:
        return f.read()[1]


def damaged_and_later(game, blaxinit, blaxexport, blaxsim, factors, work, socket):
    d = os.path.join(work, "damaged")
    fresh_filebase(blaxinit, factors, d, socket)
    junk = b"#" * 5000
    with open(os.path.join(d, "BIJOURNL.DB"), "wb") as f:
        f.write(junk)
    t, rows = start_to(game, d, socket,
                       "The journal BIJOURNL.DB is damaged and was kept as BIJOURNL.DB.bad ...")
    try:
        check(rows[24].rstrip() == waiting(
            " The journal BIJOURNL.DB is damaged and was kept as BIJOURNL.DB.bad ..."),
            "the message and its *** on the message line", rows)
        t.keys("x")
        t.wait_for("Summary of Games Saved")
        new_market(t, ["Ann", "Ben"])
        commit_and_end_period(t, 2, 1)
        quit_and_save(t)
    finally:
        t.close()
    with open(os.path.join(d, "BIJOURNL.DB.bad"), "rb") as f:
        check(f.read() == junk, "the damaged journal is kept as it was")
    check(query(d, "SELECT ended_how FROM sessions") == [("saved",)],
          "the new journal keeps the session")

    # The README's commands, run in the game directory.
    done = subprocess.run([blaxexport, "--csv", "out", "--xlsx", "class.xlsx"], cwd=d,
                          capture_output=True, text=True)
    check(done.returncode == 0, "blaxexport: %s" % done.stderr)
    with open(os.path.join(d, "out", "area-A-results.csv")) as f:
        lines = f.read().splitlines()
    check(len(lines) == 1 + 2 * 2 and lines[1].startswith("0,1,1,") and
          lines[3].startswith("1,1,1,"), "the exported results: %s" % lines[:4])
    check(os.path.getsize(os.path.join(d, "class.xlsx")) > 0, "the workbook")
    done = subprocess.run([blaxsim, "--replay", "BIJOURNL.DB", "A"], cwd=d,
                          capture_output=True, text=True)
    check(done.returncode == 0 and
          done.stdout == "All 2 computations of market area A match the journal.\n",
          "replay: %r %r" % (done.stdout, done.stderr))

    # A journal of a later version: kept beside the first one, untouched.
    db = sqlite3.connect(os.path.join(d, "BIJOURNL.DB"))
    db.execute("PRAGMA user_version = 99")
    db.close()
    t, rows = start_to(game, d, socket, "of a later version, kept as BIJOURNL.DB.bad2 ...")
    try:
        check(row_of(rows, "later version").rstrip() == waiting(
            " The journal BIJOURNL.DB is of a later version, kept as BIJOURNL.DB.bad2 ..."),
            "the later version's message", rows)
        t.keys("x")
        t.wait_for("Summary of Games Saved")
        t.keys("Escape")
        check(t.exit_status() == 0, "BLAX31 did not end with 0")
    finally:
        t.close()
    kept = sqlite3.connect(os.path.join(d, "BIJOURNL.DB.bad2"))
    check(kept.execute("PRAGMA user_version").fetchone()[0] == 99 and
          kept.execute("SELECT count(*) FROM computations").fetchone()[0] == 2,
          "the later journal is kept whole")
    kept.close()
    check(query(d, "SELECT count(*) FROM sessions") == [(0,)], "a new journal was started")


def fill(path):
    """Writes to `path` until the file system is full."""
    with open(path, "wb", buffering=0) as f:
        try:
            while True:
                f.write(b"\0" * 65536)
        except OSError:
            pass
        try:
            while True:
                f.write(b"\0" * 512)
        except OSError:
            pass


def disk_fills_up(game, blaxinit, factors, work, socket):
    mount = os.path.join(work, "small-disk")
    os.mkdir(mount)
    subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4m", "tmpfs", mount], check=True)
    try:
        d = os.path.join(mount, "game")
        fresh_filebase(blaxinit, factors, d, socket)
        t, _ = start_to(game, d, socket, "Summary of Games Saved")
        try:
            new_market(t, ["Ann", "Ben"])
            commit_and_end_period(t, 2, 1)
            filler = os.path.join(mount, "filler")
            fill(filler)
            message = " The journal BIJOURNL.DB could not be written (disk full). Play goes on ..."
            t.keys("F1", "F10")
            rows = t.wait_for(message.strip())
            check(rows[24].rstrip() == waiting(message), "the message line", rows)
            t.keys("x")
            t.wait_for("Decision Data for Store No. 1 now READY for COMPUTE ...")
            t.keys("x")
            t.wait_gone("now READY for COMPUTE")
            # Told once: the next commit and the period end say nothing of it.
            t.keys("F2", "F10")
            rows = t.wait_for("Decision Data for Store No. 2 now READY for COMPUTE ...")
            t.keys("End")
            t.wait_for("Decision Evaluation for Period  2 now Completed for Review.")
            t.keys("x")
            t.wait_gone("now Completed for Review.")
            os.remove(filler)
            commit_and_end_period(t, 2, 3)
            quit_and_save(t)
        finally:
            t.close()
        check(periods_finished(d) == 3, "the save wrote all three periods")
        check(query(d, "SELECT computation FROM computations ORDER BY computation_id")
              == [(0,), (1,), (2,), (3,)],
              "the journal catches up in order once the disk has room")
        check(query(d, "SELECT ended_how FROM sessions") == [("saved",)],
              "and how the session ended")
        t, rows = start_to(game, d, socket, "Summary of Games Saved")
        try:
            check(not any("not saved" in r for r in rows), "nothing offered back", rows)
            t.keys("Escape")
        finally:
            t.close()
    finally:
        subprocess.run(["umount", "-l", mount], capture_output=True)


def journal_read_only(game, blaxinit, factors, work, socket):
    d = os.path.join(work, "read-only")
    fresh_filebase(blaxinit, factors, d, socket)
    t, _ = start_to(game, d, socket, "Summary of Games Saved")
    try:
        new_market(t, ["Ann", "Ben"])
        quit_and_save(t)
    finally:
        t.close()
    journal = os.path.join(d, "BIJOURNL.DB")
    subprocess.run(["mount", "--bind", journal, journal], check=True)
    try:
        subprocess.run(["mount", "-o", "remount,bind,ro", journal], check=True)
        message = " The journal BIJOURNL.DB cannot be used (read-only). Play goes on ..."
        t, rows = start_to(game, d, socket, message.strip())
        try:
            check(rows[24].rstrip() == waiting(message), "the message line", rows)
            t.keys("x")
            t.wait_for("Summary of Games Saved")
            continue_market(t, "a")
            commit_and_end_period(t, 2, 1)
            t.keys("x")
            t.wait_gone("now Completed for Review.")
            quit_and_save(t)
        finally:
            t.close()
        check(periods_finished(d) == 1, "the filebase saved the period")
    finally:
        subprocess.run(["umount", "-l", journal], capture_output=True)


def main():
    game, blaxinit, blaxexport, blaxsim, factors = sys.argv[1:6]
    if tmux_missing():
        print("tmux is missing")
        return SKIP
    if not os.path.exists(factors):
        print("no factor file at %s" % factors)
        return SKIP
    own_mounts = os.environ.get(NAMESPACE_FLAG) == "1"
    if not own_mounts and shutil.which("unshare") and subprocess.run(
            ["unshare", "-m", "true"], capture_output=True).returncode == 0:
        return subprocess.run(["unshare", "-m", "--propagation", "private", "env",
                               NAMESPACE_FLAG + "=1", sys.executable] + sys.argv).returncode
    work = tempfile.mkdtemp(prefix="blax-journal-faults-")
    socket = "blax-jf-%d" % os.getpid()
    try:
        damaged_and_later(game, blaxinit, blaxexport, blaxsim, factors, work, socket)
        if own_mounts:
            disk_fills_up(game, blaxinit, factors, work, socket)
            journal_read_only(game, blaxinit, factors, work, socket)
        else:
            print("no mount namespace of its own here: the full disk and the read-only journal"
                  " are not tried")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("journal faults: ok")
    return 0


if __name__ == "__main__":
    run_test(main)
