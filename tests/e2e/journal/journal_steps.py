"""Steps the journal's end-to-end tests share: the game's process in its tmux pane, the
journal read with Python's own sqlite3, the filebase's five files, and several games typed
into side by side."""

import os
import shutil
import signal
import sqlite3
import subprocess
import time

from blax_terminal import Terminal, check

FILEBASE = ["BISYSLOG.DAT", "BI0LG.DAT", "BI0DR.DAT", "BI0SD.DAT", "BI0LD.DAT"]


def game_pid(t):
    """The game's process: the child of the shell that the pane runs."""
    shell = t.tmux("display-message", "-p", "-t", "e2e", "#{pane_pid}").strip()
    for _ in range(100):
        out = subprocess.run(["pgrep", "-P", shell], capture_output=True, text=True).stdout.split()
        if out:
            return int(out[0])
        time.sleep(0.05)
    raise AssertionError("the game's process was not found")


def gone(pid, timeout=10.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        try:
            os.kill(pid, 0)
        except ProcessLookupError:
            return True
        # A child that ended stays a zombie of tmux's shell until it is reaped.
        try:
            with open("/proc/%d/stat" % pid) as f:
                if f.read().split(") ")[1].startswith("Z"):
                    return True
        except (FileNotFoundError, ProcessLookupError):
            # Reaped between the test and the read: the file goes away under the reader.
            return True
        time.sleep(0.05)
    return False


def kill_game(t, how):
    """SIGKILL to the game, or SIGHUP as a closed window sends it (the tmux server goes)."""
    pid = game_pid(t)
    if how == "SIGKILL":
        os.kill(pid, signal.SIGKILL)
    else:
        subprocess.run(t.base + ["kill-server"], capture_output=True)
    check(gone(pid), "the game did not end on %s" % how)
    t.close()


def query(workdir, sql):
    """Rows of a query on the game directory's journal, read-only."""
    path = os.path.join(workdir, "BIJOURNL.DB")
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True)
    try:
        return db.execute(sql).fetchall()
    finally:
        db.close()


def filebase(workdir):
    out = {}
    for name in FILEBASE:
        with open(os.path.join(workdir, name), "rb") as f:
            out[name] = f.read()
    return out


def copy_game_dir(source, target):
    shutil.copytree(source, target, ignore=shutil.ignore_patterns("BILOCK.LCK"))


class Side:
    """Keys typed into several games one after the other, each waiting as a person would."""

    def __init__(self, terminals):
        self.ts = list(terminals)

    def keys(self, *keys):
        for key in keys:
            for t in self.ts:
                t.tmux("send-keys", "-t", "e2e", key)
            time.sleep(0.03)

    def type(self, text):
        for t in self.ts:
            t.tmux("send-keys", "-t", "e2e", "-l", "--", text)
        time.sleep(0.05)

    def wait_for(self, text):
        for t in self.ts:
            t.wait_for(text)

    def wait_until(self, predicate, what):
        for t in self.ts:
            t.wait_until(predicate, what)

    def wait_gone(self, text):
        for t in self.ts:
            t.wait_gone(text)

    def drop(self, t):
        self.ts.remove(t)


def commit_and_end_period(side, stores, period):
    for s in range(1, stores + 1):
        side.keys("F%d" % s, "F10")
        side.wait_for("Decision Data for Store No. %d now READY for COMPUTE ..." % s)
    side.keys("End")
    side.wait_for("Decision Evaluation for Period %2d now Completed for Review." % period)


def dismiss(side):
    side.keys("x")
    side.wait_gone("now Completed for Review.")


def answer_recovery(t, area, periods, answer):
    """The question at the start, as it stands on rows 24 and 25, and the answer."""
    one = periods == 1
    statement = " Market area %s: %d %s played after the last save %s not saved." % (
        area, periods, "period" if one else "periods", "was" if one else "were")
    rows = t.wait_for(statement)
    check(rows[23].startswith(statement), "the question's first line on row 24", rows)
    question = " Restore it (Y/N) ?" if one else " Restore them (Y/N) ?"
    check(rows[24].startswith(question), "the question on row 25", rows)
    t.keys(answer)
    return t.wait_for("Summary of Games Saved")
