#!/usr/bin/env python3
"""BLAX31 in a real terminal: tmux at 80 x 25, a fresh filebase made by blaxinit, keys as
managers type them, and the screen read back as they would see it.

  1. start a 2-store market, enter decisions for both stores, commit, end two periods,
     quit and save;
  2. start again, check the summary line, continue the market and check its period;
  3. start a second market, save it, and play it to its END OF GAME screen.

Usage: game_e2e.py BLAX31 BLAXINIT BIFACTRS.DAT.  Exit code 77 (skipped) when tmux or the
factor file is missing."""

import os
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from blax_terminal import check, row_of  # noqa: E402
from blax_game import in_new_game_directory  # noqa: E402
from blax_game import (commit_and_end_period, continue_market, new_market, quit_and_save,  # noqa: E402
                       start_game)

MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"]


def first_session(game, workdir, socket):
    t = start_game(game, workdir, socket, after_blaxinit=True)
    try:
        rows = t.screen()
        check(any("--- Top of Data ---" in r for r in rows) and
              any("--- Bottom of Data ---" in r for r in rows), "summary of a new filebase", rows)
        rows = new_market(t, ["Alice", "Bob"])
        check("Market Area  A" in row_of(rows, "Market Area"), "area A assigned", rows)
        check("PERIOD     1" in row_of(rows, "PERIOD"), "period 1", rows)

        # Store 1: open the form, type a margin and the goods for department 1, leave, commit.
        t.keys("F1")
        t.wait_for("Alice")
        t.keys("i")
        t.wait_for("D E C I S I O N S")
        t.keys("Enter")
        t.type("41.5")
        t.keys("Enter")
        t.type("4100")  # on row 6, department 2's margin: refused
        t.keys("Enter")
        t.wait_for(" INPUT ERROR")
        t.keys("x")  # dismisses the message; the next field entry empties the keyboard
        t.wait_gone(" INPUT ERROR")
        t.keys("End")
        rows = t.wait_for("Impact of Decisions in Previous Period")
        t.keys("F10")
        t.wait_for("Decision Data for Store No. 1 now READY for COMPUTE ...")
        # The key that dismisses the message is the next command: F2 selects store 2.
        t.keys("F2")
        rows = t.wait_for("Bob")
        check("STORE No.  2" in row_of(rows, "STORE No."), "F2 selected store 2", rows)
        t.keys("i")
        t.wait_for("D E C I S I O N S")
        t.keys("Enter")
        t.type("39")
        t.keys("Enter")
        rows = t.wait_for("39.0")
        t.keys("End")
        t.wait_for("Impact of Decisions in Previous Period")
        t.keys("F10")
        t.wait_for("Decision Data for Store No. 2 now READY for COMPUTE ...")
        t.keys("F10")  # dismisses, then is read: already submitted
        t.wait_for("Decision Input for STORE 2 already Submitted for PERIOD  1. ")
        t.keys("End")  # dismisses and ends the period
        t.wait_for("Decision Evaluation for Period  1 now Completed for Review.")
        t.keys("x")
        rows = t.wait_gone("now Completed for Review.")
        check("PERIOD     2" in row_of(rows, "PERIOD"), "period 2 after the first period end",
              rows)

        # End with store 2 not committed lists only store 2.
        t.keys("F1", "F10")
        t.wait_for("Decision Data for Store No. 1 now READY")
        t.keys("End")
        t.wait_for("Store No. 2 not finished, decision submit required.")
        t.keys("x")
        t.keys("F2", "F10")
        t.wait_for("Decision Data for Store No. 2 now READY")
        t.keys("End")
        t.wait_for("Decision Evaluation for Period  2 now Completed for Review.")
        t.keys("x")
        rows = t.wait_gone("now Completed for Review.")
        check("PERIOD     3" in row_of(rows, "PERIOD"), "period 3", rows)
        quit_and_save(t)
    finally:
        t.close()


def second_session(game, workdir, socket):
    t = start_game(game, workdir, socket)
    try:
        rows = t.screen()
        today = time.localtime()
        played = "%02d/%s/%02d" % (today.tm_year % 100, MONTHS[today.tm_mon - 1], today.tm_mday)
        alice = row_of(rows, "Alice")
        check(alice.startswith("│   A        2       1     Alice"), "Alice's summary line", rows)
        check(played in alice, "last played date %s" % played, rows)
        check("2       2     Bob" in row_of(rows, "Bob"), "Bob's summary line", rows)
        t.keys("2")
        t.wait_for("ENTER MARKET AREA (A-G) ...")
        t.keys("c")
        t.wait_for("Inactive market area.")
        t.keys("x")
        t.wait_gone("Inactive market area.")
        t.keys("a")
        rows = t.wait_for("Impact of Decisions in Previous Period")
        check("Market Area  A" in row_of(rows, "Market Area"), "continued area A", rows)
        check("PERIOD     3" in row_of(rows, "PERIOD"), "continued at period 3", rows)
        t.keys("F1")
        t.wait_for("Alice")
        quit_and_save(t, "n")
    finally:
        t.close()


def game_length_of(workdir, area_index):
    with open(os.path.join(workdir, "BI0LG.DAT"), "rb") as f:
        data = f.read()
    return data[area_index * 4 * 59 + 2]


def short_game(game, workdir, socket):
    t = start_game(game, workdir, socket)
    try:
        rows = new_market(t, ["Carol", "Dan"])
        check("Market Area  B" in row_of(rows, "Market Area"), "second market in area B", rows)
        quit_and_save(t)
    finally:
        t.close()
    length = game_length_of(workdir, 1)
    check(9 <= length <= 26, "drawn game length %d" % length)

    t = start_game(game, workdir, socket)
    try:
        continue_market(t, "b")
        for period in range(1, length + 1):
            commit_and_end_period(t, 2, period)
        t.keys("F1", "i")
        t.wait_for("Game FINISHED. Further decision input not accepted.")
        t.keys("x")
        t.wait_for("You may review the final results or press ESC for EXIT.")
        t.keys("x")
        t.keys("Escape")
        t.wait_for(" Quit (Y/N) ?")
        t.keys("y")
        rows = t.wait_for("Congratulations!")
        check(" END OF GAME ..." in rows[0], "END OF GAME title", rows)
        check("After %2d periods of market competition the manager" % length
              in row_of(rows, "After"), "periods in the END OF GAME text", rows)
        winner = row_of(rows, "is the WINNER")
        check("of  Store No. 1,  Carol,  is the WINNER" in winner or
              "of  Store No. 2,  Dan,  is the WINNER" in winner, "winner line", rows)
        check("STORE No.   $ NET WORTH" in row_of(rows, "$ NET WORTH"), "ranking heading", rows)
        check("Press  ANY KEY  to  CONTINUE" in rows[24], "continue prompt", rows)
        t.keys("x")
        t.wait_for("Do you wish to SAVE the results of this session (Y/N) ?")
        t.keys("y")
        check(t.exit_status() == 0, "BLAX31 did not end with exit code 0")
    finally:
        t.close()

    t = start_game(game, workdir, socket)
    try:
        rows = t.screen()
        check("<===" in row_of(rows, "Carol") or "<===" in row_of(rows, "Dan"),
              "winner marked in the summary", rows)
        t.keys("Escape")
        check(t.exit_status() == 0, "Esc at the menu ends with exit code 0")
    finally:
        t.close()


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    game, blaxinit, factors = sys.argv[1:]

    def sessions(workdir, socket):
        first_session(game, workdir, socket)
        second_session(game, workdir, socket)
        short_game(game, workdir, socket)

    return in_new_game_directory("blax31-e2e", {"BIFACTRS.DAT": factors}, sessions, blaxinit)


if __name__ == "__main__":
    sys.exit(main())
