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
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"]


class Terminal:
    """One program in its own tmux server."""

    def __init__(self, socket, workdir, program):
        self.base = ["tmux", "-L", socket, "-f", "/dev/null"]
        self.status_file = os.path.join(workdir, ".exit-status")
        if os.path.exists(self.status_file):
            os.remove(self.status_file)
        command = "env TERM=tmux-256color %s; echo $? > %s" % (
            shlex.quote(program), shlex.quote(self.status_file))
        self.tmux("new-session", "-d", "-x", "80", "-y", "25", "-s", "e2e", "-c", workdir,
                  command, ";", "set", "-g", "remain-on-exit", "on", ";",
                  "set", "-g", "escape-time", "0")

    def tmux(self, *args):
        return subprocess.run(self.base + list(args), check=True, capture_output=True,
                              text=True).stdout

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", "e2e").split("\n")

    def keys(self, *keys):
        for key in keys:
            self.tmux("send-keys", "-t", "e2e", key)
            time.sleep(0.03)

    def type(self, text):
        self.tmux("send-keys", "-t", "e2e", "-l", text)
        time.sleep(0.05)

    def wait_for(self, text, timeout=10.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            rows = self.screen()
            if any(text in row for row in rows):
                return rows
            time.sleep(0.03)
        raise AssertionError("timed out waiting for %r; screen:\n%s"
                             % (text, "\n".join(self.screen())))

    def wait_gone(self, text, timeout=10.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            rows = self.screen()
            if not any(text in row for row in rows):
                return rows
            time.sleep(0.03)
        raise AssertionError("%r did not go away; screen:\n%s" % (text, "\n".join(self.screen())))

    def exit_status(self, timeout=10.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                with open(self.status_file) as f:
                    text = f.read().strip()
                if text:
                    return int(text)
            except FileNotFoundError:
                pass
            time.sleep(0.05)
        raise AssertionError("program did not end; screen:\n%s" % "\n".join(self.screen()))

    def close(self):
        subprocess.run(self.base + ["kill-server"], capture_output=True)


def check(condition, message, rows=None):
    if not condition:
        raise AssertionError(message + ("" if rows is None else "; screen:\n" + "\n".join(rows)))


def row_of(rows, text):
    for row in rows:
        if text in row:
            return row
    return ""


def start_safely(after_blaxinit):
    """The date check wants every start strictly later than the logged one: a later second
    than the run before, and after blaxinit (which writes seconds with a leading '0') no
    start in the same minute with seconds below 10, which sort earlier (blank before '0')."""
    time.sleep(1.1)
    while after_blaxinit and time.localtime().tm_sec < 10:
        time.sleep(0.2)


def run_blaxinit(blaxinit, workdir, socket):
    t = Terminal(socket, workdir, blaxinit)
    try:
        t.wait_for("to START")
        t.keys("Enter")
        t.wait_for("Finished")
        t.keys("Enter")
        check(t.exit_status() == 0, "blaxinit failed")
    finally:
        t.close()


def start_game(game, workdir, socket, after_blaxinit=False):
    start_safely(after_blaxinit)
    t = Terminal(socket, workdir, game)
    t.wait_for("to Start, or ESC to Quit")
    t.keys("Enter")
    t.wait_for("Summary of Games Saved")
    return t


def new_market(t, names):
    t.keys("1")
    t.wait_for("Enter No. of stores (2-4)")
    t.keys(str(len(names)))
    for i, name in enumerate(names, 1):
        t.wait_for("Enter the Manager's Name for Store No. %d" % i)
        t.type(name)
        t.keys("Enter")
    return t.wait_for("Impact of Decisions in Previous Period")


def commit_and_end_period(t, stores, period):
    for s in range(1, stores + 1):
        t.keys("F%d" % s, "F10")
        t.wait_for("Decision Data for Store No. %d now READY for COMPUTE ..." % s)
    t.keys("End")
    rows = t.wait_for("Decision Evaluation for Period %2d now Completed for Review." % period)
    t.keys("x")
    t.wait_gone("now Completed for Review.")
    return rows


def quit_and_save(t, answer="y"):
    t.keys("Escape")
    t.wait_for(" Quit (Y/N) ?")
    t.keys("y")
    t.wait_for("Do you wish to SAVE the results of this session (Y/N) ?")
    t.keys(answer)
    check(t.exit_status() == 0, "BLAX31 did not end with exit code 0")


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
        t.keys("2")
        t.wait_for("ENTER MARKET AREA (A-G) ...")
        t.keys("b")
        t.wait_for("Impact of Decisions in Previous Period")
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
    if shutil.which("tmux") is None:
        print("tmux is missing")
        return SKIP
    if not os.path.exists(factors):
        print("no factor file at %s" % factors)
        return SKIP
    workdir = tempfile.mkdtemp(prefix="blax31-e2e-")
    socket = "blax31-e2e-%d" % os.getpid()
    try:
        shutil.copy(factors, os.path.join(workdir, "BIFACTRS.DAT"))
        run_blaxinit(blaxinit, workdir, socket)
        first_session(game, workdir, socket)
        second_session(game, workdir, socket)
        short_game(game, workdir, socket)
    except AssertionError as e:
        print("FAILED:", e)
        return 1
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
