#!/usr/bin/env python3
"""BLAX31 as a teacher runs it for a class, in tmux at 80 x 25 on a fresh filebase:

  options  --periods outside 9..26, not a number or without a value: the allowed range,
           the usage text and exit code 2, and no file touched;
  play     a 9-period market (--periods 9) played to its end: the help pages of the main
           screen, a report and a half-typed decision field, each giving its screen back;
           after the ninth period the game says it is over, and Esc, Y lead to END OF GAME;
  replace  all seven areas in use: the question before the least recently played game is
           replaced, N back at the menu with nothing changed, Y on to the new market; the
           replaced game stays in the journal, and blaxexport still exports it.

Usage: classroom_e2e.py PART BLAX31 BLAXINIT BLAXEXPORT BIFACTRS.DAT.  Exit code 77 (skipped)
when tmux or the factor file is missing."""

import os
import subprocess
import sys

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from blax_terminal import at, check, row_of, without_clock  # noqa: E402
from blax_game import in_new_game_directory  # noqa: E402
from blax_game import (commit_and_end_period, new_market, quit_and_save, # noqa: E402
                       start_game, wait_for_field)

GAME_OVER = "GAME OVER: that was the last period.  Press ESC, then Y, for END OF GAME."
HELP_LEGEND = " PRESS  END  or  ESC  to RETURN to the screen you came from."


def options(game, workdir):
    for args in (["--periods", "30"], ["--periods", "8"], ["--periods=27"], ["--periods", "x"],
                 ["--periods", "12.5"], ["--periods"]):
        before = sorted(os.listdir(workdir))
        result = subprocess.run([game] + args, cwd=workdir, capture_output=True, text=True,
                                timeout=20, stdin=subprocess.DEVNULL)
        check(result.returncode == 2, "%s: exit %d, not 2" % (args, result.returncode))
        first = result.stderr.splitlines()[0] if result.stderr else ""
        check(first.startswith("BLAX31: --periods") and "9 to 26" in first,
              "%s: %r does not give the range" % (args, first))
        check("usage: BLAX31" in result.stderr, "%s: no usage text" % args)
        check(result.stdout == "", "%s: wrote to standard output" % args)
        check(sorted(os.listdir(workdir)) == before, "%s: touched the directory" % args)
    usage = subprocess.run([game, "--help"], capture_output=True, text=True, timeout=20).stdout
    check("--periods N" in usage and "? shows help" in usage, "--help lists --periods and ?")


def help_page(t, heading):
    """Opens the help page of the screen shown with '?'; the rows of the page."""
    t.keys("?")
    rows = t.wait_for(HELP_LEGEND)
    check(rows[2].startswith(" " + heading), "help page %r" % heading, rows)
    check(" HELP " in rows[0], "HELP in the header", rows)
    return rows


def play(game, workdir, socket):
    t = start_game([game, "--periods", "9"], workdir, socket, after_blaxinit=True)
    try:
        # The saved-games summary's page, before any market is chosen.
        summary = t.wait_for("Enter your choice ...")
        rows = help_page(t, "SUMMARY OF GAMES SAVED")
        check(row_of(rows, "LAST PLAYED").strip().startswith("LAST PLAYED"),
              "the summary's columns explained", rows)
        check("MARKET AREA" not in rows[0], "no market named in the header", rows)
        t.keys("End")
        rows = t.wait_gone(HELP_LEGEND)
        check(without_clock(rows) == without_clock(summary), "summary given back", rows)

        before = new_market(t, ["Alice", "Bob"])
        # The main screen's page, and the screen as it was (the clock ticks on).
        rows = help_page(t, "THE MAIN MARKET SCREEN")
        check(" F10 " in rows[4] and "commit the selected store's decisions" in rows[4],
              "the keys on the main screen's page", rows)
        t.keys("End")
        rows = t.wait_gone(HELP_LEGEND)
        check(without_clock(rows) == without_clock(before), "main screen given back", rows)

        # A report's page: Esc returns to the report, whose End then leaves it.
        t.keys("F1", "b")
        report = t.wait_for("NET WORTH ...")
        rows = help_page(t, "BALANCE SHEET  -")
        check(row_of(rows, "NOTES PAYABLE").strip().startswith("NOTES PAYABLE"),
              "the balance sheet's lines explained", rows)
        t.keys("Escape")
        rows = t.wait_gone(HELP_LEGEND)
        check(without_clock(rows) == without_clock(report), "report given back", rows)
        t.keys("End")
        t.wait_for("Impact of Decisions in Previous Period")

        # The form: the first field half typed, its page, and the text still there after.
        t.keys("i")
        t.wait_for("D E C I S I O N S")
        t.keys("Enter")
        wait_for_field(t, 0)
        t.type("4")
        typed = t.wait_until(lambda r: at(r, 72, 5, 2) == "4\u2193", "4 typed in row 5")
        rows = help_page(t, "MARGIN (%)  -  DEPARTMENT 1")
        check(any("Percent, 0 to 99.9" in r for r in rows), "the field's unit and range", rows)
        t.keys("End")
        rows = t.wait_gone(HELP_LEGEND)
        check(without_clock(rows) == without_clock(typed), "the form given back", rows)
        t.type("2")
        t.keys("Enter")
        rows = t.wait_until(lambda r: at(r, 62, 5, 4) == "42.0", "42.0 taken")
        t.keys("End")
        t.wait_for("Impact of Decisions in Previous Period")

        for period in range(1, 9):
            commit_and_end_period(t, 2, period)
            check(not any(GAME_OVER in r for r in t.screen()), "game over after period %d"
                  % period)
        for s in (1, 2):
            t.keys("F%d" % s, "F10")
            t.wait_for("Decision Data for Store No. %d now READY for COMPUTE ..." % s)
        t.keys("End")
        t.wait_for("Decision Evaluation for Period  9 now Completed for Review.")
        t.keys("x")
        rows = t.wait_for(GAME_OVER)
        check(rows[24].startswith(GAME_OVER) and rows[24][76:79] == "***",
              "the game over message on the message line", rows)
        t.keys("Escape")  # dismisses the message and is the next command
        t.wait_for(" Quit (Y/N) ?")
        t.keys("y")
        rows = t.wait_for("Congratulations!")
        check("After  9 periods of market competition" in row_of(rows, "After"),
              "END OF GAME after 9 periods", rows)
        t.keys("x")
        t.wait_for("Do you wish to SAVE the results of this session (Y/N) ?")
        t.keys("y")
        check(t.exit_status() == 0, "BLAX31 did not end with exit code 0")
    finally:
        t.close()


# Fields of an activity summary slot (59 bytes) in BI0LG.DAT.
SLOT = 59
PERIODS_FINISHED, PERIODS_IN_GAME, NUMBER_OF_STORES, GAME_FINISHED = 1, 2, 3, 45
LAST_PLAYED_DATE, LAST_PLAYED_TIME = 47, 54


def put_game(data, index, finished, in_game, stores):
    """An unfinished game in the slot: periods finished and in the game, number of stores."""
    base = index * SLOT
    data[base + PERIODS_FINISHED] = finished
    data[base + PERIODS_IN_GAME] = in_game
    data[base + NUMBER_OF_STORES] = stores
    data[base + GAME_FINISHED] = ord("N")


def put_stamp(data, index, date, time_of_day):
    base = index * SLOT
    data[base + LAST_PLAYED_DATE:base + LAST_PLAYED_DATE + 7] = bytes([6]) + date.encode()
    data[base + LAST_PLAYED_TIME:base + LAST_PLAYED_TIME + 5] = bytes([4]) + time_of_day.encode()


def replace(game, workdir, socket, blaxexport):
    # Area A: 3 of 14 periods played and saved.
    t = start_game([game, "--periods", "14"], workdir, socket, after_blaxinit=True)
    try:
        new_market(t, ["Alice", "Bob"])
        for period in (1, 2, 3):
            commit_and_end_period(t, 2, period)
        quit_and_save(t)
    finally:
        t.close()
    # Areas B to G in use and unfinished, all played later than A.
    path = os.path.join(workdir, "BI0LG.DAT")
    with open(path, "rb") as f:
        data = bytearray(f.read())
    put_stamp(data, 0, "000101", "1200")
    for area in range(1, 7):
        put_game(data, area * 4, 5, 12, 2)
        put_stamp(data, area * 4, "000102", "1200")
    with open(path, "wb") as f:
        f.write(data)
    files = {name: open(os.path.join(workdir, name), "rb").read()
             for name in os.listdir(workdir) if name.endswith(".DAT")}

    question = "Market area A holds an unfinished game (3 of 14 periods).  Replace it (Y/N) ?"
    t = start_game(game, workdir, socket)
    try:
        t.keys("1")
        rows = t.wait_for(question)
        check(rows[24].startswith(question), "the question on the message line", rows)
        t.keys("Enter", "Escape", "x", "n")  # only Y and N answer it
        rows = t.wait_for("Enter your choice ...")
        check("START NEW MARKET" in row_of(rows, "START NEW MARKET"), "back at the menu", rows)
        t.keys("1")
        t.wait_for(question)
        t.keys("y")
        t.wait_for("Market area assigned is A.  Enter No. of stores (2-4) ...")
        t.keys("Escape")  # leave the entry, then the menu: nothing is saved
        t.keys("Escape")
        check(t.exit_status() == 0, "BLAX31 did not end with exit code 0")
    finally:
        t.close()
    for name, content in files.items():
        with open(os.path.join(workdir, name), "rb") as f:
            check(f.read() == content, "%s changed without a new market being started" % name)

    # Replaced for real: the new market plays a period and is saved.
    t = start_game(game, workdir, socket)
    try:
        t.keys("1")
        t.wait_for(question)
        t.keys("y")
        t.wait_for("Enter No. of stores (2-4)")
        t.keys("2")
        for i, name in enumerate(["Cleo", "Dan"], 1):
            t.wait_for("Enter the Manager's Name for Store No. %d" % i)
            t.type(name)
            t.keys("Enter")
        t.wait_for("Impact of Decisions in Previous Period")
        commit_and_end_period(t, 2, 1)
        quit_and_save(t)
    finally:
        t.close()
    # The filebase holds the new market alone; the journal holds both, and the old one is
    # exported by its number.
    listed = subprocess.run([blaxexport, "--list"], cwd=workdir, capture_output=True, text=True,
                            timeout=20)
    rows = [line.split() for line in listed.stdout.splitlines()[1:]]
    check(listed.returncode == 0 and len(rows) == 2 and rows[0][:2] == ["1", "A"] and
          rows[1][:2] == ["2", "A"], "both markets of area A listed:\n" + listed.stdout)
    check("3 of 14" in listed.stdout.splitlines()[1] and
          "replaced by a later market" in listed.stdout.splitlines()[1],
          "the first one replaced:\n" + listed.stdout)
    old = subprocess.run([blaxexport, "--market", "1", "--text", "-"], cwd=workdir,
                         capture_output=True, text=True, timeout=20)
    check(old.returncode == 0 and "Store 1: Alice" in old.stdout and
          "3 of 14 periods played" in old.stdout, "the replaced game exported: " + old.stderr)
    latest = subprocess.run([blaxexport, "--area", "A", "--text", "-"], cwd=workdir,
                            capture_output=True, text=True, timeout=20)
    check("Store 1: Cleo" in latest.stdout, "the new market is the area's latest")


def main():
    if len(sys.argv) != 6:
        print(__doc__)
        return 2
    part, game, blaxinit, blaxexport, factors = sys.argv[1:]
    if part == "options":
        return in_new_game_directory("blax31-classroom-options", {"BIFACTRS.DAT": factors},
                                     lambda workdir, socket: options(game, workdir),
                                     needs_tmux=False)

    def session(workdir, socket):
        if part == "play":
            play(game, workdir, socket)
        else:
            replace(game, workdir, socket, blaxexport)

    return in_new_game_directory("blax31-classroom-" + part, {"BIFACTRS.DAT": factors}, session,
                                 blaxinit)


if __name__ == "__main__":
    sys.exit(main())
