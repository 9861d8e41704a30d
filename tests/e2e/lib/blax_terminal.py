"""One program in its own tmux server at 80 x 25, driven as a person at the keyboard would
drive it, and the screen read back as text (and with colours, for the graphics screens)."""

import os
import shlex
import shutil
import subprocess
import tempfile
import time

SKIP = 77  # the exit code with which ctest counts a test as skipped


def tmux_missing():
    return shutil.which("tmux") is None


class Terminal:
    """`program` runs in `workdir` with TERM=tmux-256color; `env` adds variables and
    `unset` removes inherited ones, so that the outside environment cannot steer it."""

    def __init__(self, socket, workdir, program, env=None, unset=()):
        self.base = ["tmux", "-L", socket, "-f", "/dev/null"]
        # tmux does not always learn a pane's exit status, so the shell writes it down,
        # outside the working directory, whose contents the tests check.
        self.status_dir = tempfile.mkdtemp(prefix="blax-e2e-status-")
        self.status_file = os.path.join(self.status_dir, "status")
        settings = ["TERM=tmux-256color"] + ["%s=%s" % kv for kv in sorted((env or {}).items())]
        words = ["env"] + ["-u%s" % name for name in unset] + settings + [program]
        command = "%s; echo $? > %s" % (" ".join(shlex.quote(w) for w in words),
                                        shlex.quote(self.status_file))
        self.tmux("new-session", "-d", "-x", "80", "-y", "25", "-s", "e2e", "-c", workdir,
                  command, ";", "set", "-g", "remain-on-exit", "on", ";",
                  "set", "-g", "escape-time", "0")

    def tmux(self, *args):
        return subprocess.run(self.base + list(args), check=True, capture_output=True,
                              text=True).stdout

    def screen(self):
        """The 25 rows as text, each padded to 80 characters."""
        rows = self.tmux("capture-pane", "-p", "-t", "e2e").split("\n")[:25]
        rows += [""] * (25 - len(rows))
        return [row.ljust(80) for row in rows]

    def screen_with_attributes(self):
        """The screen with its colour and attribute escape sequences (capture-pane -e)."""
        return self.tmux("capture-pane", "-p", "-e", "-t", "e2e")

    def keys(self, *keys):
        for key in keys:
            self.tmux("send-keys", "-t", "e2e", key)
            time.sleep(0.03)

    def type(self, text):
        self.tmux("send-keys", "-t", "e2e", "-l", text)
        time.sleep(0.05)

    def wait_until(self, predicate, what, timeout=10.0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            rows = self.screen()
            if predicate(rows):
                return rows
            time.sleep(0.03)
        raise AssertionError("timed out waiting for %s; screen:\n%s"
                             % (what, "\n".join(self.screen())))

    def wait_for(self, text, timeout=10.0):
        return self.wait_until(lambda rows: any(text in row for row in rows), repr(text),
                               timeout)

    def wait_gone(self, text, timeout=10.0):
        return self.wait_until(lambda rows: not any(text in row for row in rows),
                               "%r to go away" % text, timeout)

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
        shutil.rmtree(self.status_dir, ignore_errors=True)


def check(condition, message, rows=None):
    if not condition:
        raise AssertionError(message + ("" if rows is None else "; screen:\n" + "\n".join(rows)))


def row_of(rows, text):
    for row in rows:
        if text in row:
            return row
    return ""


def at(rows, column, row, length):
    """The text of `length` cells from 1-based (column, row)."""
    return rows[row - 1][column - 1:column - 1 + length]
