#!/usr/bin/env python3
"""BLAX31 started through `runuser` in tmux as the account nobody, by a shell command (-c),
so that it runs in a session of its own: no hangup signal reaches it when the terminal
goes, only the end of its input. The tmux server is killed at the title, at the main
screen with a period played and not saved, and at the quit question with one. Each time the game is gone within a second, and the next start
offers the period for recovery where one was played. blaxinit too, at its first screen.

Usage: hangup_e2e.py BLAX31 blaxinit BIFACTRS.DAT
Exit code 77 (skipped) when not run as root, or runuser, tmux or the factor file is missing."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean of caches
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "lib"))
sys.path.insert(0, os.path.join(HERE, "..", "journal"))
from blax_game import (commit_and_end_period, continue_market, new_market,  # noqa: E402
                       quit_and_save, run_blaxinit, start_game, start_safely)
from blax_terminal import Terminal, check, run_test, tmux_missing  # noqa: E402
from journal_steps import answer_recovery, copy_game_dir, gone  # noqa: E402

SKIP = 77
ACCOUNT = "nobody"


def give_to_account(path):
    for folder, dirs, files in os.walk(path):
        for name in [folder] + [os.path.join(folder, n) for n in dirs + files]:
            shutil.chown(name, ACCOUNT)


def game_pid(t, name="BLAX31"):
    """The program, which the shell that runuser started became, under the pane's shell."""
    runuser = t.program_pid("runuser")
    deadline = time.time() + 10
    while time.time() < deadline:
        found = subprocess.run(["pgrep", "-P", str(runuser), "-x", name],
                               capture_output=True, text=True).stdout.split()
        if found:
            return int(found[0])
        time.sleep(0.05)
    raise AssertionError("%s is not running under runuser" % name)


def end_of(pid):
    """Kills what a failed run left spinning."""
    try:
        os.kill(pid, 9)
    except ProcessLookupError:
        pass


def hang_up(t, where, name="BLAX31"):
    pid = game_pid(t, name)
    t.close()  # the tmux server goes, and the terminal with it
    ended = gone(pid, timeout=1.0)
    end_of(pid)
    check(ended, "%s: %s still runs a second after its terminal went" % (where, name))


def blaxinit_gone(blaxinit, work, factors):
    d = os.path.join(work, "blaxinit")
    os.mkdir(d)
    shutil.copy(factors, d)
    give_to_account(d)
    program = os.path.join(work, "bin", "blaxinit")
    shutil.copy(blaxinit, program)
    os.chmod(program, 0o755)
    t = Terminal("blax-hu-%d-blaxinit" % os.getpid(), d,
                 ["runuser", "-s", "/bin/sh", "-c",
                  "exec " + program, ACCOUNT])
    try:
        t.wait_for("to START")
        hang_up(t, "blaxinit", "blaxinit")
    finally:
        t.close()


def offers_recovery(game, d, where):
    start_safely(False)
    t = Terminal("blax-hu-%d-check" % os.getpid(), d, game)
    try:
        t.wait_for("to Start, or ESC to Quit")
        t.keys("Enter")
        answer_recovery(t, "A", 1, "n")
    except AssertionError as e:
        raise AssertionError("%s: %s" % (where, e))
    finally:
        t.close()


def scenario(game, base, work, where):
    d = os.path.join(work, where)
    copy_game_dir(base, d)
    give_to_account(d)
    start_safely(False)
    # The shell execs the game in the session runuser made for the command.
    t = Terminal("blax-hu-%d-%s" % (os.getpid(), where), d,
                 ["runuser", "-s", "/bin/sh", "-c", "exec " + game, ACCOUNT])
    try:
        t.wait_for("to Start, or ESC to Quit")
        if where != "title":
            t.keys("Enter")
            t.wait_for("Summary of Games Saved")
            continue_market(t, "a")
            commit_and_end_period(t, 2, 1)
            if where == "dialog":
                t.keys("Escape")
                t.wait_for(" Quit (Y/N) ?")
        hang_up(t, where)
    finally:
        t.close()
    if where != "title":
        offers_recovery(game, d, where)


def main():
    game, blaxinit, factors = (os.path.abspath(a) for a in sys.argv[1:4])
    if os.geteuid() != 0:
        print("skipped: runuser and a second account need root")
        return SKIP
    if tmux_missing() or shutil.which("runuser") is None or not os.path.exists(factors):
        print("skipped: tmux, runuser or the factor file is missing")
        return SKIP
    work = tempfile.mkdtemp(prefix="blax-hangup-")
    try:
        os.chmod(work, 0o755)
        # A copy of the game the account can reach, whatever the build folder's modes.
        os.mkdir(os.path.join(work, "bin"))
        os.chmod(os.path.join(work, "bin"), 0o755)
        program = os.path.join(work, "bin", "BLAX31")
        shutil.copy(game, program)
        os.chmod(program, 0o755)
        if subprocess.run(["runuser", "-s", "/bin/sh", "-c", program + " --help", ACCOUNT],
                          capture_output=True).returncode != 0:
            print("skipped: runuser -u %s cannot start the game" % ACCOUNT)
            return SKIP
        base = os.path.join(work, "base")
        os.mkdir(base)
        shutil.copy(factors, os.path.join(base, "BIFACTRS.DAT"))
        socket = "blax-hu-%d" % os.getpid()
        run_blaxinit(blaxinit, base, socket)
        t = start_game(program, base, socket, after_blaxinit=True)
        try:
            new_market(t, ["Ann", "Ben"])
            quit_and_save(t)
        finally:
            t.close()
        for where in ("title", "main", "dialog"):
            scenario(program, base, work, where)
        blaxinit_gone(blaxinit, work, factors)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("the game ends with its terminal at the title, the main screen and a dialog: ok")
    return 0


if __name__ == "__main__":
    run_test(main)
