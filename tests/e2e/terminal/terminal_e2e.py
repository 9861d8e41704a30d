#!/usr/bin/env python3
"""BLAX31 and its terminal in tmux at 80 x 25: what the game does with the terminal's keys
and modes, and what it leaves behind.

  keys      while the game runs the terminal is in raw mode (no signal keys, no flow
            control, no echo): Ctrl+C is the cash management report, Ctrl+B the balance
            sheet, Ctrl+S the share of market (the screen does not freeze), Ctrl+\\ and
            Ctrl+Q do nothing; after the save question the terminal's modes are as before;
  signals-STATE
            SIGTERM, SIGHUP and SIGQUIT at the main screen, in the decision form, in a
            report or in the histograms: the game ends with 128 + the signal's number and
            the terminal is given back whole (the same stty modes as before, the normal
            screen, the cursor shown, keypad off, normal colours).

  terminfo  a terminal type this machine has no description of: a close one stands in
            (xterm-256color for a 256-colour name, xterm otherwise), the game says once
            which, and plays; TERM=dumb stops it with a clear message.

Usage: terminal_e2e.py SCENARIO BLAX31 BLAXINIT BIFACTRS.DAT BLAX31X.PCX
Exit code 77 (skipped) when tmux or a data file is missing."""

import os
import re
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from blax_terminal import SHELL_LINE, Terminal, check  # noqa: E402
from blax_game import in_new_game_directory  # noqa: E402
from blax_game import new_market, start_safely, wait_for_field  # noqa: E402

NAMES = ["Ann Archer", "Ben Baker"]
QUADRANTS = set(chr(c) for c in range(0x2596, 0x25A0))
BLOCKS = set(chr(c) for c in range(0x2580, 0x25A0)) - {"\u2591", "\u2592", "\u2593"}
SIGNALS = [signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT]
SGR = re.compile(r"\x1b\[[0-9;:]*m")


def start(game, workdir, socket, graphics="none", after_blaxinit=False):
    start_safely(after_blaxinit)
    t = Terminal(socket, workdir, game, env={"BLAX_GRAPHICS": graphics}, shell_after=True)
    t.wait_until(lambda rows: any("to Start, or ESC to Quit" in r for r in rows) or
                 sum(ch in QUADRANTS for r in rows for ch in r) > 50, "the title")
    t.keys("Enter")
    t.wait_for("Summary of Games Saved")
    new_market(t, NAMES)
    t.keys("F1")
    t.wait_until(lambda rows: rows[18][34] == "1", "store 1 selected")
    return t


def stty_of(t):
    """The modes of the pane's terminal as `stty -a` shows them now, one word a mode."""
    tty = t.pane("pane_tty")[0]
    with open(tty) as f:
        return subprocess.run(["stty", "-a"], stdin=f, capture_output=True,
                              text=True).stdout.split()


def open_report(t, key, title):
    t.keys(key)
    return t.wait_until(lambda rows: title in rows[0] and "to RETURN to Main Menu" in rows[24],
                        "the report %r after %s" % (title, key))


def back_to_main(t):
    t.keys("End")
    t.wait_for("Impact of Decisions in Previous Period")


def check_given_back(t, what):
    """The pane after the game ended: modes, screen, cursor, keypad and colours as the shell
    had them."""
    before, after = t.tty_modes()
    check(before == after, "%s: the terminal's modes changed: %s -> %s" % (what, before, after))
    alternate, cursor, keypad, keypad_cursor = t.pane("alternate_on", "cursor_flag",
                                                      "keypad_flag", "keypad_cursor_flag")
    check((alternate, cursor, keypad, keypad_cursor) == ("0", "1", "0", "0"),
          "%s: alternate screen %s, cursor %s, keypad %s/%s" % (what, alternate, cursor, keypad,
                                                                 keypad_cursor), t.screen())
    capture = t.screen_with_attributes()
    line = [row for row in capture.split("\n") if SHELL_LINE in row]
    check(line, "%s: the shell's line after the game" % what, t.screen())
    check(not SGR.search(line[0]), "%s: the shell writes in colours the game left set: %r"
          % (what, line[0]))


def keys(game, workdir, socket):
    t = start(game, workdir, socket, after_blaxinit=True)
    try:
        modes = stty_of(t)
        for mode in ("-isig", "-ixon", "-icanon", "-echo", "-iexten"):
            check(mode in modes, "raw mode while the game runs: %s missing in %s" % (mode, modes))
        open_report(t, "C-c", " CASH MANAGEMENT ")
        back_to_main(t)
        open_report(t, "C-b", " BALANCE SHEET ")
        back_to_main(t)
        # Flow control would freeze the screen here until Ctrl+Q.
        open_report(t, "C-s", " SHARE OF MARKET ")
        back_to_main(t)
        for key in ("C-\\", "C-q"):
            t.keys(key)
            time.sleep(0.3)
            check(not os.path.exists(t.status_file), "the game ended on %s" % key)
            open_report(t, "b", " BALANCE SHEET ")  # still running, and the screen follows
            back_to_main(t)
        t.keys("Escape")
        t.wait_for(" Quit (Y/N) ?")
        t.keys("y")
        t.wait_for("Do you wish to SAVE the results of this session (Y/N) ?")
        t.keys("n")
        check(t.exit_status() == 0, "BLAX31 did not end with exit code 0")
        check_given_back(t, "after the save question")
    finally:
        t.close()


def at_main(t):
    pass


def in_form(t):
    t.keys("i")
    t.wait_for("D E C I S I O N S")
    t.keys("Enter")
    wait_for_field(t, 0)
    t.type("12")  # in the middle of an entry


def in_report(t):
    open_report(t, "o", " OPERATING STATEMENT ")


def in_histograms(t):
    t.keys("h")
    t.wait_until(lambda rows: sum(ch in BLOCKS for r in rows for ch in r) > 80 and
                 any("Select Option 1-5" in r for r in rows), "the histograms")
    t.keys("2")
    time.sleep(0.3)


STATES = {"main": at_main, "form": in_form, "report": in_report, "histograms": in_histograms}


def signals(state):
    def scenario(game, workdir, socket):
        for i, sig in enumerate(SIGNALS):
            t = start(game, workdir, socket, "symbols" if state == "histograms" else "none",
                      after_blaxinit=i == 0)
            try:
                STATES[state](t)
                os.kill(t.program_pid("BLAX31"), sig)
                status = t.exit_status()
                what = "%s at %s" % (signal.Signals(sig).name, state)
                check(status == 128 + sig, "%s: exit status %d" % (what, status))
                check_given_back(t, what)
                print("%s: ok" % what)
            finally:
                t.close()
    return scenario


def terminfo(game, workdir, socket):
    cases = [("blax-no-such-256color", "xterm-256color", "38;5;"),
             ("blax-no-such", "xterm", None)]
    for i, (term, stand_in, colour) in enumerate(cases):
        start_safely(i == 0)
        t = Terminal(socket, workdir, game, env={"BLAX_GRAPHICS": "none"}, term=term,
                     shell_after=True)
        try:
            t.wait_for("to Start, or ESC to Quit")
            capture = t.screen_with_attributes()
            if colour:
                check(colour in capture, "%s: 256 colours as %s has them" % (term, stand_in))
            else:
                check("38;5;" not in capture and "\x1b[4" in capture,
                      "%s: the 8 colours of %s" % (term, stand_in))
            t.keys("Escape")
            t.wait_for("E X I T  selected")
            t.keys("x")
            check(t.exit_status() == 0, "%s: exit status" % term)
            rows = t.wait_for(SHELL_LINE)
            notice = ("TERM=%s is not known on this machine; using %s."
                      % (term, stand_in))
            check(sum(notice in row for row in rows) == 1, "%s: the notice, once" % term, rows)
            print("%s: ok" % term)
        finally:
            t.close()
    t = Terminal(socket + "-dumb", workdir, game, term="dumb", shell_after=True)
    try:
        check(t.exit_status() == 1, "TERM=dumb: exit status")
        rows = t.wait_for(SHELL_LINE)
        check(any("Run-time error 25: BLAX needs a terminal that can move its cursor (check TERM)"
                  in row for row in rows), "TERM=dumb: the message", rows)
    finally:
        t.close()


def main():
    scenarios = {"keys": keys, "terminfo": terminfo}
    scenarios.update({"signals-" + s: signals(s) for s in STATES})
    if len(sys.argv) != 6 or sys.argv[1] not in scenarios:
        print(__doc__)
        return 2
    scenario = scenarios[sys.argv[1]]
    game, blaxinit, factors, picture = [os.path.abspath(a) for a in sys.argv[2:]]
    return in_new_game_directory(
        "blax31-terminal-e2e", {"BIFACTRS.DAT": factors, "blax31x.PCX": picture},
        lambda workdir, socket: scenario(game, workdir, socket), blaxinit)


if __name__ == "__main__":
    sys.exit(main())
