#!/usr/bin/env python3
"""What stays on BLAX31's screens, and what reaches the terminal.

  rows      in tmux: a store that sells nothing gets operating statement percentages wide
            enough to reach column 80; the later screens (main screen, another report, the
            decision form) clear their rows whole, so no digit of them is left behind;
  loading   on a pseudo-terminal of the test's own: the loading message reaches the terminal
            before the saved-games summary replaces it.

Usage: screens_e2e.py SCENARIO BLAX31 BLAXINIT BIFACTRS.DAT
Exit code 77 (skipped) when tmux or the factor file is missing."""

import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from blax_pty import PtyProgram  # noqa: E402
from blax_terminal import check  # noqa: E402
from blax_game import in_new_game_directory  # noqa: E402
from blax_game import (commit_and_end_period, enter_decisions, new_market, quit_and_save,  # noqa: E402
                       start_game, start_safely, wait_for_field)


def column_80(rows, first=1, last=24):
    return "".join(rows[y - 1][79] for y in range(first, last + 1))


def open_report(t, key, title):
    t.keys(key)
    return t.wait_until(lambda rows: title in rows[0] and "to RETURN to Main Menu" in rows[24],
                        "the report %r" % title)


def rows(game, workdir, socket):
    t = start_game(game, workdir, socket, after_blaxinit=True, env={"BLAX_GRAPHICS": "none"})
    try:
        new_market(t, ["Ann", "Ben"])
        # Margins of 70 %: store 1 sells nothing, and its sales are the 0.01 every total has;
        # against them the cost of much stock ordered is a percentage that widens its line.
        decisions = {"marginPercent[%d]" % d: "70" for d in range(1, 5)}
        decisions.update({"goodsOrdered[%d]" % d: "99999" for d in range(1, 5)})
        decisions.update({"saleItems[%d]" % d: "9" for d in range(1, 5)})
        enter_decisions(t, 1, decisions)
        commit_and_end_period(t, 2, 1)
        t.keys("F1")
        t.wait_until(lambda r: r[18][34] == "1", "store 1 selected")
        statement = open_report(t, "o", " OPERATING STATEMENT ")
        check(column_80(statement, 3, 23).strip(),
              "a figure of the statement reaches column 80", statement)
        t.keys("End")
        main = t.wait_for("Impact of Decisions in Previous Period")
        check(column_80(main) == " " * 24, "column 80 of the main screen is clear", main)
        sheet = open_report(t, "b", " BALANCE SHEET ")
        check(column_80(sheet, 3, 23) == " " * 21, "column 80 of the next report is clear",
              sheet)
        t.keys("End")
        t.wait_for("Impact of Decisions in Previous Period")
        t.keys("o")
        t.wait_for(" OPERATING STATEMENT ")
        t.keys("End")
        t.wait_for("Impact of Decisions in Previous Period")
        t.keys("i")
        form = t.wait_for("D E C I S I O N S")
        check(column_80(form, 3, 23) == " " * 21, "column 80 of the decision form is clear",
              form)
        t.keys("Enter")
        wait_for_field(t, 0)
        t.keys("End")
        t.wait_for("Impact of Decisions in Previous Period")
        quit_and_save(t, "n")
    finally:
        t.close()


def loading(game, workdir, socket):
    start_safely(True)
    env = dict(os.environ, TERM="xterm-256color", BLAX_GRAPHICS="none", LC_ALL="C.UTF-8")
    p = PtyProgram([game], workdir, env, screen=True)
    try:
        p.wait_screen("to Start, or ESC to Quit")
        mark = p.mark()
        p.write(b"\r")
        p.wait_screen("Summary of Games Saved")
        sent = p.output(mark)
        message = b"Loading BLAX simulation factors and data.  Stand by ..."
        check(message in sent, "the loading message reached the terminal: %r" % sent[:300])
        check(sent.index(message) < sent.index(b"Summary of Games Saved"),
              "the loading message came before the summary")
        p.write(b"\x1b")
        check(p.wait_exit() == 0, "exit code after Esc at the summary")
    finally:
        p.close()


def main():
    scenarios = {"rows": rows, "loading": loading}
    if len(sys.argv) != 5 or sys.argv[1] not in scenarios:
        print(__doc__)
        return 2
    game, blaxinit, factors = [os.path.abspath(a) for a in sys.argv[2:]]
    return in_new_game_directory(
        "blax31-screens-e2e", {"BIFACTRS.DAT": factors},
        lambda workdir, socket: scenarios[sys.argv[1]](game, workdir, socket), blaxinit)


if __name__ == "__main__":
    sys.exit(main())
