#!/usr/bin/env python3
"""BLAX31 --periods 26 in tmux at 80 x 25, played to its end, with the keys of a turn that
can go wrong unseen:

  1. a staff change of +200 and a loan of 5000 entered in period 1 carry over: F10 in
     period 2, without the form opened, says so on the message line, which still says it
     after another store is selected;
  2. Alt with a function key, sent as Esc and the key (as terminals send Alt), does nothing
     on the main screen: Alt+F2 selects no store and Alt+F10 commits none;
  3. the market lasts the 26 periods asked for, the most --periods allows.

Usage: turn_keys_e2e.py BLAX31 BLAXINIT BIFACTRS.DAT.  Exit code 77 (skipped) when tmux or
the factor file is missing."""

import os
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from blax_terminal import check, row_of  # noqa: E402
from blax_game import (commit_and_end_period, enter_decisions, in_new_game_directory,  # noqa: E402
                       new_market, start_game)

NOTICE = " Staff change +200 and loan 5000 are applied again this period (I to change)."
# Esc, then the function key as tmux-256color sends it (kf2, kf10), in one write.
ALT_F2 = ["1b", "1b", "4f", "51"]
ALT_F10 = ["1b", "1b", "5b", "32", "31", "7e"]
PERIODS = 26


def selected_store(rows):
    return rows[18][34]


def play(game, workdir, socket):
    t = start_game([game, "--periods", str(PERIODS)], workdir, socket, after_blaxinit=True)
    try:
        new_market(t, ["Ann", "Ben"])
        enter_decisions(t, 1, {"staffChangeDepts134": "200", "borrow": "5000"})
        t.keys("F10")
        t.wait_for("Decision Data for Store No. 1 now READY for COMPUTE ...")
        t.keys("x")
        rows = t.wait_gone("now READY for COMPUTE")
        check("applied again" not in rows[24], "no notice for decisions just entered", rows)
        t.keys("F2", "F10")
        t.wait_for("Decision Data for Store No. 2 now READY for COMPUTE ...")
        t.keys("End")
        t.wait_for("Decision Evaluation for Period  1 now Completed for Review.")
        t.keys("x")
        t.wait_gone("now Completed for Review.")

        t.keys("F1")
        t.wait_until(lambda rows: selected_store(rows) == "1", "store 1 selected")
        t.tmux("send-keys", "-t", "e2e", "-H", *ALT_F2)
        t.tmux("send-keys", "-t", "e2e", "-H", *ALT_F10)
        # Then a key that shows its effect, so that the two above have been read: with
        # nothing committed, End names store 1 as not finished.
        t.keys("End")
        rows = t.wait_for("Store No. 1 not finished, decision submit required.")
        check(selected_store(rows) == "1", "Alt+F2 left store 1 selected", rows)
        check(rows[8][17] != "\u221a", "Alt+F10 committed nothing (no check mark)", rows)
        t.keys("x")
        t.wait_for("Store No. 2 not finished")
        t.keys("x")
        t.wait_gone("not finished")

        t.keys("F1", "F10")
        t.wait_for("Decision Data for Store No. 1 now READY for COMPUTE ...")
        t.keys("x")
        rows = t.wait_for(NOTICE)
        check(rows[24].startswith(NOTICE), "the notice on the message line", rows)
        t.keys("F2")
        rows = t.wait_until(lambda rows: selected_store(rows) == "2", "store 2 selected")
        check(rows[24].startswith(NOTICE), "the notice stays until the next message", rows)
        t.keys("F10")
        t.wait_for("Decision Data for Store No. 2 now READY for COMPUTE ...")
        t.keys("End")
        t.wait_for("Decision Evaluation for Period  2 now Completed for Review.")
        t.keys("x")
        t.wait_gone("now Completed for Review.")

        for period in range(3, PERIODS + 1):
            commit_and_end_period(t, 2, period)
        t.wait_for("GAME OVER: that was the last period.")
        t.keys("Escape")
        t.wait_for(" Quit (Y/N) ?")
        t.keys("y")
        rows = t.wait_for("periods of market competition")
        check("After 26 periods of market competition" in row_of(rows, "After"),
              "END OF GAME after 26 periods", rows)
        t.keys("x")
        t.wait_for("Do you wish to SAVE the results of this session (Y/N) ?")
        t.keys("n")
        check(t.exit_status() == 0, "BLAX31 did not end with exit code 0")
    finally:
        t.close()


def main():
    game, blaxinit, factors = sys.argv[1:4]
    return in_new_game_directory("blax-turn-keys", {"BIFACTRS.DAT": factors},
                                 lambda workdir, socket: play(game, workdir, socket),
                                 blaxinit=blaxinit)


if __name__ == "__main__":
    sys.exit(main())
