#!/usr/bin/env python3
"""BLAX31 in tmux ended without its save question after each period end of a three-period
session, by SIGKILL and by closing its window (SIGHUP): the next start offers the periods
back, and Y writes exactly the five files that the same session, saved, wrote.

The same session is played side by side in nine game directories copied from one filebase:
R1..R3 quit and save after period 1..3, K1..K3 are killed then, H1..H3 lose their window then.
The start-up stamp (which the save writes) is the moment Enter leaves the title, so Enter
goes to all nine at the start of one second; should they still fall in two seconds, the
session is played again.

Usage: journal_kill_e2e.py BLAX31 BLAXINIT BIFACTRS.DAT.  Exit code 77 (skipped) when tmux
or the factor file is missing."""

import os
import shutil
import sys
import tempfile
import time

sys.dont_write_bytecode = True
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "lib"))
sys.path.insert(0, here)
from blax_terminal import SKIP, Terminal, check, run_test, tmux_missing  # noqa: E402
from blax_game import (FIELD_MARKER, FORM_FIELDS, new_market, quit_and_save, run_blaxinit,  # noqa: E402
                       start_game, start_safely)
from journal_steps import (Side, answer_recovery, commit_and_end_period, copy_game_dir,  # noqa: E402
                           dismiss, filebase, kill_game, query)

PERIODS = 3
ENDINGS = ["R", "K", "H"]  # saved, SIGKILL, SIGHUP


def type_margin(side, store, text):
    """Store `store`'s margin of department 1, typed into the decision form."""
    side.keys("F%d" % store)
    side.wait_until(lambda rows: rows[18][34] == str(store), "store %d selected" % store)
    side.keys("i")
    side.wait_for("D E C I S I O N S")
    side.keys("Enter")
    for index in (0, 1):
        column, _ = FORM_FIELDS[index]
        side.wait_until(lambda rows, r=5 + index, c=column: rows[r - 1][c - 1] == FIELD_MARKER,
                        "the form's row %d" % (5 + index))
        if index == 0:
            side.type(text)
            side.keys("Enter")
    side.keys("End")
    side.wait_for("Impact of Decisions in Previous Period")


def play_side_by_side(game, base, work, attempt):
    """Plays the session in the nine directories; False when their start stamps differ."""
    dirs, ts = {}, {}
    for ending in ENDINGS:
        for k in range(1, PERIODS + 1):
            name = "%s%d" % (ending, k)
            dirs[name] = os.path.join(work, "%s-%d" % (name, attempt))
            copy_game_dir(base, dirs[name])
    try:
        start_safely(False)
        for name, d in dirs.items():
            ts[name] = Terminal("blax-jk-%d-%s-%s" % (os.getpid(), attempt, name), d, game)
        for t in ts.values():
            t.wait_for("to Start, or ESC to Quit")
        while not 0.02 < time.time() % 1.0 < 0.25:
            time.sleep(0.005)
        for t in ts.values():
            t.tmux("send-keys", "-t", "e2e", "Enter")
        side = Side(ts.values())
        side.wait_for("Summary of Games Saved")
        side.keys("2")
        side.wait_for("ENTER MARKET AREA (A-G) ...")
        side.keys("a")
        side.wait_for("Impact of Decisions in Previous Period")

        for period in range(1, PERIODS + 1):
            type_margin(side, 1 + (period + 1) % 2, "%.1f" % (36.5 + period))
            commit_and_end_period(side, 2, period)
            # The period is computed and its message waits: now the three endings.
            kill_game(ts["K%d" % period], "SIGKILL")
            side.drop(ts["K%d" % period])
            kill_game(ts["H%d" % period], "SIGHUP")
            side.drop(ts["H%d" % period])
            dismiss(side)
            saver = ts["R%d" % period]
            side.drop(saver)
            quit_and_save(saver)
            saver.close()
    finally:
        for t in ts.values():
            t.close()

    # Every run must have the same start stamp, seconds and all, as the log holds it.
    stamps = {name: query(d, "SELECT system_log FROM computations ORDER BY computation_id DESC"
                             " LIMIT 1")[0][0] for name, d in dirs.items()}
    if len(set(stamps.values())) != 1:
        for d in dirs.values():
            shutil.rmtree(d, ignore_errors=True)
        return None
    return dirs


def main():
    game, blaxinit, factors = sys.argv[1:4]
    if tmux_missing():
        print("tmux is missing")
        return SKIP
    if not os.path.exists(factors):
        print("no factor file at %s" % factors)
        return SKIP

    work = tempfile.mkdtemp(prefix="blax-journal-kill-")
    try:
        base = os.path.join(work, "base")
        os.mkdir(base)
        shutil.copy(factors, os.path.join(base, "BIFACTRS.DAT"))
        socket = "blax-jk-%d" % os.getpid()
        run_blaxinit(blaxinit, base, socket)
        t = start_game(game, base, socket, after_blaxinit=True)
        try:
            new_market(t, ["Ann", "Ben"])
            quit_and_save(t)
        finally:
            t.close()

        dirs = None
        for attempt in range(3):
            dirs = play_side_by_side(game, base, work, attempt)
            if dirs:
                break
        check(dirs is not None, "the nine games never started in the same second")

        for ending in ("K", "H"):
            for k in range(1, PERIODS + 1):
                d = dirs["%s%d" % (ending, k)]
                what = "%s after period %d" % ("SIGKILL" if ending == "K" else "SIGHUP", k)
                check(query(d, "SELECT ended_how FROM sessions ORDER BY session_id")
                      == [("saved",), (None,)], "%s: the session left open" % what)
                start_safely(False)
                t = Terminal("blax-jq-%d-%s%d" % (os.getpid(), ending, k), d, game)
                try:
                    t.wait_for("to Start, or ESC to Quit")
                    t.keys("Enter")
                    answer_recovery(t, "A", k, "y")
                    t.keys("Escape")
                    check(t.exit_status() == 0, "%s: the game did not end with 0" % what)
                finally:
                    t.close()
                expected = filebase(dirs["R%d" % k])
                restored = filebase(d)
                for name in expected:
                    check(restored[name] == expected[name],
                          "%s: %s differs from the saved session's" % (what, name))
                check(query(d, "SELECT ended_how, resolution FROM sessions ORDER BY session_id")
                      [-1] == ("unanswered", "restored"), "%s: marked restored" % what)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("killed and closed sessions restored byte for byte: ok")
    return 0


if __name__ == "__main__":
    run_test(main)
