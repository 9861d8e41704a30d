"""One program in its own tmux server at 80 x 25, driven as a person at the keyboard would
drive it, and the screen read back as text (and with colours, for the graphics screens)."""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77  # the exit code with which ctest counts a test as skipped
SHELL_LINE = "BLAX-SHELL-AFTER"  # what the shell writes after the program (shell_after)


def tmux_missing():
    return shutil.which("tmux") is None


class Terminal:
    """`program` (a path, or a list of the path and its arguments) runs in `workdir` with
    TERM=tmux-256color (or `term`); `env` adds variables and `unset` removes inherited ones,
    so that the outside environment cannot steer it."""

    def __init__(self, socket, workdir, program, env=None, unset=(), term="tmux-256color",
                 shell_after=False):
        """With `shell_after` the pane records the terminal's modes (stty -g) before and
        after the program and then stays open, with a line of plain text written after the
        program, so that what the program left behind can be examined."""
        self.base = ["tmux", "-L", socket, "-f", "/dev/null"]
        # tmux does not always learn a pane's exit status, so the shell writes it down,
        # outside the working directory, whose contents the tests check.
        self.status_dir = tempfile.mkdtemp(prefix="blax-e2e-status-")
        self.status_file = os.path.join(self.status_dir, "status")
        settings = ["TERM=%s" % term] + ["%s=%s" % kv for kv in sorted((env or {}).items())]
        command_line = [program] if isinstance(program, str) else list(program)
        words = ["env"] + ["-u%s" % name for name in unset] + settings + command_line
        command = "%s; echo $? > %s" % (" ".join(shlex.quote(w) for w in words),
                                        shlex.quote(self.status_file))
        if shell_after:
            modes = lambda name: shlex.quote(os.path.join(self.status_dir, name))  # noqa: E731
            command = ("stty -g > %s; %s; stty -g > %s; echo %s; exec sleep 600"
                       % (modes("tty.before"), command, modes("tty.after"), SHELL_LINE))
        # A server of the same name that was just killed may still be on its way out.
        for attempt in range(5):
            try:
                self.tmux("new-session", "-d", "-x", "80", "-y", "25", "-s", "e2e", "-c",
                          workdir, command, ";", "set", "-g", "remain-on-exit", "on", ";",
                          "set", "-g", "escape-time", "0")
                break
            except subprocess.CalledProcessError:
                if attempt == 4:
                    raise
                time.sleep(0.2)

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

    def cells(self):
        """The screen as 25 rows of 80 (character, style) pairs; style is (foreground,
        background, bold, blink, reverse) as the terminal was told, colours as SGR text."""
        return parse_capture(self.screen_with_attributes())

    def keys(self, *keys):
        for key in keys:
            self.tmux("send-keys", "-t", "e2e", key)
            time.sleep(0.03)

    def type(self, text):
        self.tmux("send-keys", "-t", "e2e", "-l", "--", text)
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

    def tty_modes(self, timeout=10.0):
        """(before, after): the terminal's modes as `stty -g` gave them before the program
        started and after it ended (shell_after)."""
        paths = [os.path.join(self.status_dir, name) for name in ("tty.before", "tty.after")]
        deadline = time.time() + timeout
        while time.time() < deadline:
            texts = []
            for path in paths:
                try:
                    with open(path) as f:
                        texts.append(f.read().strip())
                except FileNotFoundError:
                    texts.append("")
            if all(texts):
                return tuple(texts)
            time.sleep(0.05)
        raise AssertionError("the terminal's modes were not recorded; screen:\n%s"
                             % "\n".join(self.screen()))

    def pane(self, *names):
        """tmux's view of the pane: the values of the given format variables (such as
        alternate_on, cursor_flag, keypad_flag, pane_tty, pane_pid)."""
        text = self.tmux("display", "-p", "-t", "e2e", "\t".join("#{%s}" % n for n in names))
        return text.rstrip("\n").split("\t")

    def program_pid(self, name, timeout=10.0):
        """The process id of the program `name` that the pane's shell started."""
        shell = self.pane("pane_pid")[0]
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = subprocess.run(["pgrep", "-P", shell, "-x", name], capture_output=True,
                                   text=True).stdout.split()
            if found:
                return int(found[0])
            time.sleep(0.05)
        raise AssertionError("%s is not running" % name)

    def close(self):
        subprocess.run(self.base + ["kill-server"], capture_output=True)
        shutil.rmtree(self.status_dir, ignore_errors=True)


def check(condition, message, rows=None):
    if not condition:
        raise AssertionError(message + ("" if rows is None else "; screen:\n" + "\n".join(rows)))


def run_test(main):
    """Ends the process with main()'s exit code, or 1 after the check that failed."""
    try:
        code = main()
    except AssertionError as e:
        print("FAILED: %s" % e)
        code = 1
    sys.exit(code)


def row_of(rows, text):
    for row in rows:
        if text in row:
            return row
    return ""


def without_clock(rows):
    """The screen rows without row 24, where the clock ticks."""
    return rows[:23] + rows[24:]


def at(rows, column, row, length):
    """The text of `length` cells from 1-based (column, row)."""
    return rows[row - 1][column - 1:column - 1 + length]


_SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def parse_capture(capture):
    fg, bg, bold, blink, reverse = "default", "default", False, False, False
    grid = []
    for line in capture.split("\n")[:25]:
        row, pos = [], 0
        for m in list(_SGR.finditer(line)) + [None]:
            end = m.start() if m else len(line)
            style = (fg, bg, bold, blink, reverse)
            row += [(ch, style) for ch in line[pos:end]]
            if m is None:
                break
            pos = m.end()
            params = [p for p in m.group(1).split(";")] or ["0"]
            i = 0
            while i < len(params):
                p = params[i] or "0"
                if p in ("38", "48") and i + 1 < len(params):
                    width = 3 if params[i + 1] == "5" else 5
                    colour = ";".join(params[i + 1:i + width])
                    if p == "38":
                        fg = colour
                    else:
                        bg = colour
                    i += width
                    continue
                n = int(p)
                if n == 0:
                    fg, bg, bold, blink, reverse = "default", "default", False, False, False
                elif n == 1:
                    bold = True
                elif n == 22:
                    bold = False
                elif n == 5:
                    blink = True
                elif n == 25:
                    blink = False
                elif n == 7:
                    reverse = True
                elif n == 27:
                    reverse = False
                elif 30 <= n <= 37 or 90 <= n <= 97:
                    fg = str(n)
                elif n == 39:
                    fg = "default"
                elif 40 <= n <= 47 or 100 <= n <= 107:
                    bg = str(n)
                elif n == 49:
                    bg = "default"
                i += 1
        row += [(" ", (fg, bg, bold, blink, reverse))] * (80 - len(row))
        grid.append(row[:80])
    grid += [[(" ", ("default",) * 2 + (False,) * 3)] * 80] * (25 - len(grid))
    return grid


def style_at(cells, column, row):
    """The style of the cell at 1-based (column, row)."""
    return cells[row - 1][column - 1][1]
