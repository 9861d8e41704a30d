#!/usr/bin/env python3
"""A practice game in tmux at 80 x 25 on a fresh filebase: one person and three stores
handed to the computer with TAB at the managers' names (steady, price-cutter, planner).

  setup     the hint at the name question, TAB offering each kind in turn;
  play      the computer's stores committed as each period opens, so End waits only for
            the person; a computer store's form shown and not changed; W on the planner
            shows its page after the engine's reasons;
  save      saved after period 3 and continued: the same computer managers, committed;
  kill      killed after period 5, the period restored at the next start, continued;
  end       played to period 9 and END OF GAME, the winner's manager named;
  replay    blaxsim --replay computes the whole market again from its journal, the
            computer's decisions too, to the last bit.

Usage: practice_e2e.py BLAX31 BLAXINIT BLAXSIM BIFACTRS.DAT.  Exit code 77 (skipped) when tmux or
the factor file is missing."""

import os
import subprocess
import sys

sys.dont_write_bytecode = True
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "lib"))
sys.path.insert(0, os.path.join(here, "..", "journal"))
from blax_terminal import Terminal, at, check, row_of, run_test  # noqa: E402
from blax_game import (continue_market, in_new_game_directory, quit_and_save,  # noqa: E402
                       start_game, start_safely)
from journal_steps import answer_recovery, kill_game  # noqa: E402

COMPUTERS = {2: "PC steady", 3: "PC price-cutter", 4: "PC planner"}
HINT = " TAB: the computer plays this store (steady, price-cutter, planner)"
GAME_OVER = "GAME OVER: that was the last period.  Press ESC, then Y, for END OF GAME."


def name_field(rows):
    return at(rows, 45, 20, 16).replace("_", " ").replace("\u2193", " ").rstrip()


def set_up(t):
    t.keys("1")
    t.wait_for("Enter No. of stores (2-4)")
    t.keys("4")
    t.wait_for("Enter the Manager's Name for Store No. 1")
    rows = t.screen()
    check(rows[21].startswith(HINT), "the hint at the name question", rows)
    t.type("Pat")
    t.keys("Enter")
    for store, name in COMPUTERS.items():
        t.wait_for("Enter the Manager's Name for Store No. %d" % store)
        # Each TAB offers the next kind; after the planner a person's name again.
        for offered in list(COMPUTERS.values())[:store - 1]:
            t.keys("Tab")
            t.wait_until(lambda r, o=offered: name_field(r) == o, "%r offered" % offered)
        t.keys("Enter")
    return t.wait_for("Impact of Decisions in Previous Period")


def committed(rows, store):
    return rows[2 * store + 6][17] == "\u221a"


def select(t, store):
    t.keys("F%d" % store)
    return t.wait_until(lambda rows: rows[18][34] == str(store), "store %d selected" % store)


def check_computer_stores(t, what):
    """Each computer store, selected, shows its name; with a store selected, the check marks
    show the computer's stores committed and the person's not."""
    for store, name in COMPUTERS.items():
        rows = select(t, store)
        check(name in rows[20], "%s: %r as store %d's manager" % (what, name, store), rows)
    rows = select(t, 1)
    check("Pat" in rows[20], "%s: the person's name" % what, rows)
    for store in COMPUTERS:
        check(committed(rows, store), "%s: store %d committed" % (what, store), rows)
    check(not committed(rows, 1), "%s: the person's store not committed" % what, rows)
    return rows


def play_period(t, period):
    """Only the person commits; End computes the period, and the computer's stores have
    committed for the next one when the message is dismissed."""
    t.keys("F1", "F10")
    t.wait_for("Decision Data for Store No. 1 now READY for COMPUTE ...")
    t.keys("End")
    rows = t.wait_for("Decision Evaluation for Period %2d now Completed for Review." % period)
    t.keys("x")
    if period == 9:
        return t.wait_for(GAME_OVER)
    t.wait_gone("now Completed for Review.")
    return check_computer_stores(t, "after period %d" % period)


def look_at_computer_store(t):
    # Its form can be opened and read, not changed.
    select(t, 3)
    t.keys("i")
    t.wait_for("D E C I S I O N S")
    t.keys("Enter")
    t.wait_for("NO FURTHER INPUT for this period.")
    t.keys("End")
    t.wait_for("Impact of Decisions in Previous Period")
    # W on the planner: the engine's reasons, then the planner's own page.
    select(t, 4)
    t.keys("w")
    t.wait_for("WHY - DEPARTMENTS")
    t.keys("End")
    rows = t.wait_for("PC planner  -  its decisions for period")
    for text in ("MARGIN (%) DEPT 1", "ADVERTISING ($)", "BEST OTHER", "Projected net worth after",
                 "the steady plan it started from", "It kept"):
        check(row_of(rows, text) != "", "the planner's page shows %r" % text, rows)
    t.keys("End")
    t.wait_for("Impact of Decisions in Previous Period")


def main():
    game, blaxinit, blaxsim, factors = sys.argv[1:5]

    def body(workdir, socket):
        t = start_game([game, "--periods", "9"], workdir, socket, after_blaxinit=True)
        try:
            set_up(t)
            check_computer_stores(t, "the new market")
            # End before the person commits: only store 1 is missing.
            t.keys("End")
            rows = t.wait_for("Store No. 1 not finished, decision submit required.")
            check(not any("Store No. 2 not finished" in r for r in rows), "only store 1", rows)
            for period in (1, 2):
                play_period(t, period)
            look_at_computer_store(t)
            play_period(t, 3)
            quit_and_save(t)
        finally:
            t.close()

        t = start_game(game, workdir, socket)
        try:
            continue_market(t, "a")
            check_computer_stores(t, "continued")
            for period in (4, 5):
                play_period(t, period)
            kill_game(t, "SIGKILL")
        finally:
            t.close()

        # The next start offers periods 4 and 5 back; the market goes on from them.
        start_safely(False)
        t = Terminal(socket, workdir, game)
        try:
            t.wait_for("to Start, or ESC to Quit")
            t.keys("Enter")
            answer_recovery(t, "A", 2, "y")
            rows = continue_market(t, "a")
            check(at(rows, 34, 18, 2) == " 6", "restored to period 6", rows)
            check_computer_stores(t, "restored")
            for period in (6, 7, 8, 9):
                play_period(t, period)
            t.keys("Escape")
            t.wait_for(" Quit (Y/N) ?")
            t.keys("y")
            rows = t.wait_for("Congratulations!")
            winner = row_of(rows, "is the WINNER")
            check(any(name in winner for name in list(COMPUTERS.values()) + ["Pat"]),
                  "the winner's manager named at END OF GAME", rows)
            t.keys("x")
            t.wait_for("Do you wish to SAVE the results of this session (Y/N) ?")
            t.keys("y")
            check(t.exit_status() == 0, "BLAX31 did not end with exit code 0")
        finally:
            t.close()

        replay = subprocess.run([blaxsim, "--replay", "BIJOURNL.DB", "A"], cwd=workdir,
                                capture_output=True, text=True, timeout=60)
        check(replay.returncode == 0, "the replay differs: %s%s" % (replay.stdout, replay.stderr))

    return in_new_game_directory("blax-practice", {"BIFACTRS.DAT": factors}, body,
                                 blaxinit=blaxinit)


if __name__ == "__main__":
    run_test(main)
