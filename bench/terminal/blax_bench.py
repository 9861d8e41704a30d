#!/usr/bin/env python3
"""The terminal benchmark: BLAX31 itself on a pseudo-terminal (TERM=xterm-256color, 80 x 25),
with pyte (Debian's python3-pyte) as an independent model of the terminal that parses every
byte the game sends. Reported, as ratios within this one run:

  1. bytes per keystroke and per clock tick against the shortest sequence that turns the
     screen pyte showed before into the one it shows after (goal: every one <= 1.2 x);
  2. CPU while the game waits, in each kind of screen (goal: <= 0.05 % of a core at the
     main screen), and how often it wakes;
  3. the time to the first screen against a minimal ncurses program (goal: <= 1.5 x), and
     the first screen's bytes against the shortest;
  4. picture bytes per mode (symbols, sixel, kitty) for the title, the histogram menu and a
     chart (goal: kitty <= 1.5 x sixel);
  5. a window dragged: 60 resizes a second for two seconds, CPU and full repaints;
  6. peak memory.

Usage: blax_bench.py BUILD_DIR   (BLAX31, blaxinit, the data files and minimal_curses built)
Exit code 1 when a goal is missed."""

import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e", "lib"))
import pyte  # noqa: E402
from pyte import graphics  # noqa: E402
from blax_pty import PtyProgram, Responder  # noqa: E402
from blax_game import start_safely  # noqa: E402

COLUMNS, ROWS = 80, 25


class Xterm(pyte.Screen):
    """pyte's screen with xterm's erase of the whole display: every cell takes the current
    attributes (pyte changes only the cells written before)."""

    def erase_in_display(self, how=0, *args, **kwargs):
        if how in (2, 3):
            for y in range(self.lines):
                line = self.buffer[y]
                for x in range(self.columns):
                    line[x] = self.cursor.attrs
            self.dirty.update(range(self.lines))
        else:
            super().erase_in_display(how, *args, **kwargs)


def program(argv, cwd, env, responder=None):
    p = PtyProgram(argv, cwd, env, COLUMNS, ROWS, responder=responder, screen=False)
    with p.lock:
        p.screen = Xterm(COLUMNS, ROWS)
        p.stream = pyte.ByteStream(p.screen)
        # The chunks read before the screen was attached.
        for _, data in p.chunks:
            p.stream.feed(data)
    return p


# --- the shortest sequence -------------------------------------------------------------

FLAGS = [("bold", "1", "22"), ("italics", "3", "23"), ("underscore", "4", "24"),
         ("reverse", "7", "27"), ("strikethrough", "9", "29")]
NAMED = {name: i for i, name in enumerate(["black", "red", "green", "brown", "blue", "magenta",
                                           "cyan", "white"])}
HEX_INDEX = {}
for n, value in enumerate(graphics.FG_BG_256):
    HEX_INDEX.setdefault(value, n)


def colour_parameter(value, base):
    if value == "default":
        return str(base + 9)
    if value in NAMED:
        return str(base + NAMED[value])
    if value in HEX_INDEX:
        return "%d;5;%d" % (base + 8, HEX_INDEX[value])
    r, g, b = (int(value[i:i + 2], 16) for i in (0, 2, 4))
    return "%d;2;%d;%d;%d" % (base + 8, r, g, b)


def style_of(ch):
    return (ch.fg, ch.bg) + tuple(getattr(ch, f) for f, _, _ in FLAGS)


def sgr_cost(frm, to):
    if frm == to:
        return 0
    changes = []
    for i, (_, on, off) in enumerate(FLAGS):
        if frm[2 + i] != to[2 + i]:
            changes.append(on if to[2 + i] else off)
    if frm[0] != to[0]:
        changes.append(colour_parameter(to[0], 30))
    if frm[1] != to[1]:
        changes.append(colour_parameter(to[1], 40))
    after_reset = [on for i, (_, on, _) in enumerate(FLAGS) if to[2 + i]]
    if to[0] != "default":
        after_reset.append(colour_parameter(to[0], 30))
    if to[1] != "default":
        after_reset.append(colour_parameter(to[1], 40))
    reset = 3 + len(";".join([""] + after_reset)) if after_reset else 3  # "\e[;...m", "\e[m"
    return min(3 + len(";".join(changes)), reset)


def csi(n, final):
    return 3 + (len(str(n)) if n != 1 else 0)


def horizontal(c0, c, row, shown, current):
    if c0 == c:
        return 0
    best = 3 + len(str(c + 1)) if c else 3  # CHA ("\e[G" is column 1)
    if c > c0:
        best = min(best, csi(c - c0, "C"))
        again, ok = 0, True
        for x in range(c0, c):
            ok = ok and style_of(shown[row][x]) == current
            again += len(shown[row][x].data.encode())
        if ok:
            best = min(best, again)
    else:
        best = min(best, csi(c0 - c, "D"), c0 - c)  # CUB or backspaces
    return best


def move_cost(pos, target, shown, current):
    r, c = target
    best = 3 + (len(str(r + 1)) if r else 0) + (1 + len(str(c + 1)) if c else 0)  # CUP
    if pos is None or pos[0] is None:
        return best
    r0, c0 = pos
    verticals = [0] if r == r0 else [3 + len(str(r + 1))]  # VPA
    if r > r0:
        verticals += [csi(r - r0, "B"), r - r0]  # CUD or line feeds
    elif r < r0:
        verticals += [csi(r0 - r, "A")] + ([2] if r0 - r == 1 else [])  # CUU or RI
    for v in verticals:
        if c0 is not None:
            best = min(best, v + horizontal(c0, c, r, shown, current))
        best = min(best, v + 1 + horizontal(0, c, r, shown, current))  # CR first
    return best


def shortest(before, after, cursor, attrs):
    """The fewest bytes that turn `before` into `after` (rows of pyte characters) with the
    cursor at `cursor` ((row, column), column None past the last column) and the attributes
    `attrs`: for each cell to change, in order, the cheapest move, attribute sequence and
    character, with runs of blanks erased (ECH, EL) where that is cheaper; or all of it
    after clearing the screen in the commonest blank."""
    def run(shown, pos, current, extra):
        shown = [list(row) for row in shown]
        cost = extra
        for r in range(ROWS):
            c = 0
            while c < COLUMNS:
                if shown[r][c] == after[r][c]:
                    c += 1
                    continue
                target = after[r][c]
                style = style_of(target)
                if target.data == " ":
                    end, last = c, c
                    while end < COLUMNS and after[r][end].data == " " and \
                            style_of(after[r][end]) == style:
                        if shown[r][end] != after[r][end]:
                            last = end
                        end += 1
                    needed = last - c + 1
                    erase = None
                    if end == COLUMNS and 3 < needed:
                        erase, span = 3, COLUMNS - c
                    elif 3 + len(str(needed)) + 4 < needed:
                        erase, span = 3 + len(str(needed)), needed
                    if erase is not None:
                        cost += move_cost(pos, (r, c), shown, current) + sgr_cost(current, style)
                        cost += erase
                        current = style
                        for x in range(c, c + span):
                            shown[r][x] = after[r][x]
                        pos = (r, c)
                        c += span
                        continue
                if pos != (r, c):
                    cost += move_cost(pos, (r, c), shown, current)
                cost += sgr_cost(current, style) + len(target.data.encode())
                current = style
                shown[r][c] = target
                pos = (r, c + 1) if c + 1 < COLUMNS else (r, None)
                c += 1
        return cost

    plain = run(before, cursor, style_of(attrs), 0)
    blanks = {}
    for row in after:
        for ch in row:
            if ch.data == " ":
                blanks[style_of(ch)] = blanks.get(style_of(ch), 0) + 1
    if not blanks:
        return plain
    common = max(blanks, key=blanks.get)
    template = next(ch for row in after for ch in row if ch.data == " " and
                    style_of(ch) == common)
    cleared = [[template] * COLUMNS for _ in range(ROWS)]
    return min(plain, run(cleared, (0, 0), common, sgr_cost(style_of(attrs), common) + 7))


# --- driving the game --------------------------------------------------------------------

def snapshot(p):
    with p.lock:
        s = p.screen
        rows = [[s.buffer[y][x] for x in range(COLUMNS)] for y in range(ROWS)]
        x = s.cursor.x
        return rows, (s.cursor.y, x if x < COLUMNS else None), s.cursor.attrs


def settle(p, quiet=0.08, timeout=5.0, since=None):
    """Waits until nothing has come for `quiet` seconds (and something came after chunk
    `since`)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        with p.lock:
            n = len(p.chunks)
            last = p.chunks[-1][0] + p.start if p.chunks else p.start
        if (since is None or n > since) and time.monotonic() - last >= quiet:
            return
        time.sleep(0.01)


def next_tick(p, timeout=1.3):
    """Waits for the clock's next second to be drawn and to settle; False if none came."""
    mark = p.mark()
    deadline = time.monotonic() + timeout
    while p.mark() == mark and time.monotonic() < deadline:
        time.sleep(0.005)
    if p.mark() == mark:
        return False
    settle(p, quiet=0.02)
    return True


def screen_has(p, text):
    return any(text in row for row in p.display())


def wait_text(p, text, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if screen_has(p, text):
            return
        time.sleep(0.01)
    raise AssertionError("timed out waiting for %r:\n%s" % (text, "\n".join(p.display())))


class Recorder:
    def __init__(self):
        self.keys = []

    def key(self, p, name, data, expect=None, clock=True):
        """One keystroke's bytes against the shortest; with `clock` it is sent just after a
        clock second, so that no tick falls into what is measured."""
        if clock:
            next_tick(p)
        before, cursor, attrs = snapshot(p)
        mark = p.mark()
        p.write(data)
        if expect:
            wait_text(p, expect)
        settle(p, since=mark)
        sent = len(p.output(mark))
        after, _, _ = snapshot(p)
        best = shortest(before, after, cursor, attrs)
        self.keys.append((name, sent, best))
        return sent


def new_market(p, rec=None):
    def key(name, data, expect=None):
        if rec:
            rec.key(p, name, data, expect, clock=False)
        else:
            p.write(data)
            if expect:
                wait_text(p, expect)
    key("Enter at the title", b"\r", "Summary of Games Saved")
    key("1 at the summary", b"1", "Enter No. of stores (2-4)")
    key("2 stores", b"2", "Manager's Name for Store No. 1")
    key("a letter of a name", b"A")
    key("the second letter", b"n")
    key("Backspace in a name", b"\x7f")
    p.write(b"nn\r")
    wait_text(p, "Manager's Name for Store No. 2")
    p.write(b"Ben\r")
    wait_text(p, "Impact of Decisions in Previous Period")
    settle(p)


def quit_game(p):
    p.write(b"\x1b")
    wait_text(p, "Quit (Y/N) ?")
    p.write(b"y")
    wait_text(p, "Do you wish to SAVE")
    p.write(b"n")
    p.wait_exit()


def cpu_ns(pid):
    with open("/proc/%d/schedstat" % pid) as f:
        return int(f.read().split()[0])


def wakes(pid):
    n = 0
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                n += int(line.split()[1])
    return n


def idle(p, seconds=5.0):
    settle(p)
    time.sleep(0.5)
    c0, w0, t0 = cpu_ns(p.pid), wakes(p.pid), time.monotonic()
    time.sleep(seconds)
    c1, w1, t1 = cpu_ns(p.pid), wakes(p.pid), time.monotonic()
    return (c1 - c0) / 1e9 / (t1 - t0) * 100, (w1 - w0) / (t1 - t0)


def peak_memory(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM"):
                return line.split(":")[1].strip()
    return "?"


def first_screens(starts, runs=15):
    """For each of `starts` (argv, cwd, env, responder), the median time from starting the
    program to the last byte of its first screen, and that screen's bytes against the
    shortest. The starts are taken in turn, one of each per round, so that a change in the
    machine's load reaches every program alike. `responder` makes a Responder for each
    start, if the terminal is to answer the program's question."""
    times = [[] for _ in starts]
    sizes = [[] for _ in starts]
    best = [None for _ in starts]
    for _ in range(runs):
        for i, (argv, cwd, env, responder) in enumerate(starts):
            p = program(argv, cwd, env, responder() if responder else None)
            try:
                settle(p, quiet=0.3, since=0)
                with p.lock:
                    times[i].append(p.chunks[-1][0])
                sizes[i].append(len(p.output()))
                if best[i] is None:
                    blank = pyte.Screen(COLUMNS, ROWS)
                    empty = [[blank.buffer[y][x] for x in range(COLUMNS)] for y in range(ROWS)]
                    after, _, _ = snapshot(p)
                    best[i] = shortest(empty, after, (0, 0), blank.cursor.attrs)
            finally:
                p.close()
    return [(statistics.median(t), statistics.median(n), b) for t, n, b in zip(times, sizes, best)]


# --- the run -----------------------------------------------------------------------------

def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    build = os.path.abspath(sys.argv[1])
    game = os.path.join(build, "apps", "BLAX31")
    blaxinit = os.path.join(build, "apps", "blaxinit")
    minimal = os.path.join(build, "bench", "terminal", "minimal_curses")
    work = tempfile.mkdtemp(prefix="blax-terminal-bench-")
    env = {k: v for k, v in os.environ.items() if k not in ("TMUX", "STY", "BLAX_GRAPHICS")}
    env.update(TERM="xterm-256color", LC_ALL="C.UTF-8")
    failures = []

    def goal(ok, text):
        print("    %s %s" % ("ok  " if ok else "MISS", text))
        if not ok:
            failures.append(text)

    try:
        for name in ("BIFACTRS.DAT", "blax31x.PCX"):
            shutil.copy(os.path.join(build, "data", name), work)
        p = program([blaxinit], work, env)
        wait_text(p, "to START")
        p.write(b"\r")
        wait_text(p, "Finished")
        p.write(b"\r")
        p.wait_exit()
        p.close()
        start_safely(True)

        # 1 and 2: one session of keystrokes, ticks and waits, in block symbols.
        rec = Recorder()
        states = []
        p = program([game], work, dict(env, BLAX_GRAPHICS="symbols"))
        try:
            settle(p, quiet=0.3, since=0)
            states.append(("title (picture)",) + idle(p))
            new_market(p, rec)
            states.append(("main screen",) + idle(p))
            ticks = []
            next_tick(p)
            for _ in range(8):
                before, cursor, attrs = snapshot(p)
                mark = p.mark()
                next_tick(p)
                after, _, _ = snapshot(p)
                ticks.append((len(p.output(mark)), shortest(before, after, cursor, attrs)))
            rec.key(p, "F1: a store", b"\x1bOP", "Ann")
            rec.key(p, "F2: another store", b"\x1bOQ", "Ben")
            rec.key(p, "b: a report", b"b", " BALANCE SHEET ")
            states.append(("report",) + idle(p))
            rec.key(p, "End: back to the main screen", b"\x1bOF",
                    "Impact of Decisions in Previous Period")
            rec.key(p, "i: the decision form", b"i", "D E C I S I O N S")
            rec.key(p, "Enter: the first field", b"\r")
            states.append(("decision form field",) + idle(p))
            rec.key(p, "a digit in a field", b"1")
            rec.key(p, "the second digit", b"2")
            rec.key(p, "Backspace in a field", b"\x7f")
            rec.key(p, "Enter: the next field", b"\r")
            rec.key(p, "End: leave the form", b"\x1bOF",
                    "Impact of Decisions in Previous Period")
            rec.key(p, "h: the histograms", b"h", "Select Option 1-5")
            states.append(("histogram menu (picture)",) + idle(p))
            rec.key(p, "1: a chart", b"1", "Press the ENTER key", clock=False)
            rec.key(p, "Enter: the menu again", b"\r", "Select Option 1-5", clock=False)
            rec.key(p, "End: leave the histograms", b"\x1bOF",
                    "Impact of Decisions in Previous Period", clock=False)

            # 5: a window dragged over the main screen.
            settle(p)
            c0, mark, t0 = cpu_ns(p.pid), p.mark(), time.monotonic()
            for i in range(120):
                p.resize(COLUMNS + (i % 2), ROWS + (i % 2))
                time.sleep(1 / 60)
            p.resize(COLUMNS, ROWS)
            time.sleep(0.5)
            settle(p)
            resize_cpu = (cpu_ns(p.pid) - c0) / 1e9 / (time.monotonic() - t0) * 100
            resize_out = p.output(mark)
            resize_paints = resize_out.count(b"\x1b[2J")
            memory = peak_memory(p.pid)
            quit_game(p)
        finally:
            p.close()

        print("== 1. bytes per keystroke and clock tick against the shortest (goal <= 1.2)")
        for name, sent, best in rec.keys:
            ratio = sent / best if best else (1.0 if sent == 0 else float("inf"))
            goal(ratio <= 1.2, "%-34s %6d bytes, shortest %6d: %.2f" % (name, sent, best, ratio))
        sizes = sorted(set(ticks))
        for sent, best in sizes:
            goal(sent <= 1.2 * best, "%-34s %6d bytes, shortest %6d: %.2f  (%d of %d ticks)"
                 % ("clock tick", sent, best, sent / best, ticks.count((sent, best)), len(ticks)))

        print("== 2. CPU while waiting (5 s each), wakes per second")
        for name, cpu, wake in states:
            line = "%-34s %.4f %% of a core, %.1f wakes a second" % (name, cpu, wake)
            if name == "main screen":
                goal(cpu <= 0.05, line + " (goal <= 0.05 %)")
            else:
                print("         " + line)

        print("== 3. the first screen (median of 15 starts, the programs taken in turn)")
        # Left to choose, the game asks the terminal; this one answers at once.
        answering = lambda: Responder(b"\x1b[?62;22c")  # noqa: E731
        start_safely(False)
        (ref_time, ref_bytes, ref_best), text, picture, asking = first_screens([
            ([minimal], work, env, None),
            ([game], work, dict(env, BLAX_GRAPHICS="none"), None),
            ([game], work, dict(env, BLAX_GRAPHICS="symbols"), None),
            ([game], work, env, answering),
        ])
        print("         minimal ncurses program     %.2f ms, %d bytes (shortest %d)"
              % (ref_time * 1000, ref_bytes, ref_best))
        for (t, n, best), what, judged in ((text, "BLAX31, text title", True),
                                           (picture, "BLAX31, picture title", False)):
            goal(t <= 1.5 * ref_time if judged else True,
                 "%-34s %.2f ms: %.2f x the minimal program%s; %d bytes, shortest %d: %.2f"
                 % (what, t * 1000, t / ref_time, " (goal <= 1.5)" if judged else "",
                    n, best, n / best))
        print("         BLAX31, asking the terminal %.2f ms: %.2f x the minimal program"
              % (asking[0] * 1000, asking[0] / ref_time))

        print("== 4. picture bytes per mode")
        pictures = {}
        for mode in ("symbols", "sixel", "kitty"):
            start_safely(False)
            p = program([game], work, dict(env, BLAX_GRAPHICS=mode))
            try:
                settle(p, quiet=0.3, since=0)
                title = len(p.output())
                new_market(p)
                p.write(b"\x1bOP")
                wait_text(p, "Ann")
                settle(p)
                r = Recorder()
                menu = r.key(p, "menu", b"h", clock=True)
                chart = r.key(p, "chart", b"1", clock=False)
                r.key(p, "menu", b"\r", clock=False)
                p.write(b"\x1bOF")
                wait_text(p, "Impact of Decisions in Previous Period")
                quit_game(p)
                pictures[mode] = (title, menu, chart)
            finally:
                p.close()
        for mode, (title, menu, chart) in pictures.items():
            print("         %-8s title %7d  histogram menu %7d  chart %7d bytes"
                  % (mode, title, menu, chart))
        for i, what in enumerate(("title", "histogram menu", "chart")):
            ratio = pictures["kitty"][i] / pictures["sixel"][i]
            goal(ratio <= 1.5, "kitty / sixel, %-20s %.2f (goal <= 1.5)" % (what, ratio))

        print("== 5. a window dragged: 120 resizes in 2 s over the main screen")
        goal(resize_paints == 1, "%.2f %% of a core, %d bytes, %d full repaints"
             % (resize_cpu, len(resize_out), resize_paints))
        print("== 6. peak memory (VmHWM) %s" % memory)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("goals missed: %d" % len(failures))
        return 1
    print("every goal met")
    return 0


if __name__ == "__main__":
    sys.exit(main())
