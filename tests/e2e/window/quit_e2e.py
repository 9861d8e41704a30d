#!/usr/bin/env python3
"""Windows opened and closed many times under a window manager (openbox) on a virtual X
display: blaxinit's window made and left, BLAX31 left at its title with Esc, and at its
main screen by the window manager's close (then Y) and by Esc then Y. Every ending is exit
status 0 with nothing on stderr, however the server orders the requests of the program's
connections. Then, with openbox, a window asked for at 1200 x 500 keeps its picture whole
("HISTOGRAM" reads as it should); with no window manager, Alt+Enter and back shows the
main screen as before; and the display's server ended under the game ends it as a hangup
does, with the period it played offered at the next start.

Usage: quit_e2e.py BLAX31 blaxinit BIFACTRS.DAT blax31x.PCX VGABIOS_IMAGE window_reference
                   [ROUNDS]
Exit code 77 (skipped) when Xvfb, xdotool, xwd, openbox or wmctrl is missing."""

import datetime
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from blax_game import start_safely  # noqa: E402
from blax_window import (SKIP, Display, TextReader, Window, check, differences,  # noqa: E402
                         read_ppm, tools_missing, wait_for_text, wait_until, xdotool)

NEW_MARKET = "Enter 1 2 'Ann' Enter 'Ben' Enter F1"


def start_openbox(display):
    wm = subprocess.Popen(["openbox", "--sm-disable", "--config-file", "/dev/null"],
                          env=display.env(), stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    deadline = time.time() + 20
    while time.time() < deadline:
        if subprocess.run(["wmctrl", "-m"], env=display.env(), capture_output=True).returncode == 0:
            return wm
        time.sleep(0.05)
    wm.kill()
    raise AssertionError("openbox did not start")


def ended_cleanly(window, what, failures):
    status = window.wait_exit()
    errors = window.error_output()
    if status != 0 or errors:
        failures.append("%s: exit %d, stderr %r" % (what, status, errors))


def new_market(game, reader):
    game.key("Return", "1", "2")
    game.type("Ann")
    game.key("Return")
    game.type("Ben")
    game.key("Return", "F1")
    return wait_for_text(game, reader, " Ann ", rows=[21])


def at_title(game):
    """The title picture is up once the window shows something other than black."""
    deadline = time.time() + 20
    while time.time() < deadline:
        _, _, rows = game.screenshot()
        if any(p != 0 for row in rows for p in row):
            return
        time.sleep(0.05)
    raise AssertionError("the title did not show")


def quits(blax31, blaxinit, workdir, reader, display, rounds):
    failures = []
    count = 0
    for i in range(rounds):
        init = Window(display, [blaxinit, "--window"], workdir, "blaxinit")
        try:
            wait_for_text(init, reader, "to START")
            init.key("Return")
            wait_for_text(init, reader, "Finished")
            init.key("x")
            ended_cleanly(init, "blaxinit, round %d" % i, failures)
            count += 1
        finally:
            init.close()
    start_safely(after_blaxinit=True)
    for i in range(rounds):
        for how in ("title", "closed", "esc"):
            game = Window(display, [blax31, "--window"], workdir, "BLAX31")
            try:
                if how == "title":
                    at_title(game)
                    game.key("Escape")
                    wait_for_text(game, reader, "E X I T", rows=[20])
                    game.key("Return")
                else:
                    at_title(game)
                    new_market(game, reader)
                    if how == "closed":
                        subprocess.run(["wmctrl", "-i", "-c", game.id], env=display.env(),
                                       check=True, timeout=20)
                    else:
                        game.key("Escape")
                    wait_for_text(game, reader, " Quit (Y/N) ?", rows=[25])
                    game.key("y")
                    wait_for_text(game, reader, "SAVE the results", rows=[25])
                    game.key("n")
                ended_cleanly(game, "BLAX31 %s, round %d" % (how, i), failures)
                count += 1
            finally:
                game.close()
            start_safely(after_blaxinit=False)
    print("%d quits, %d with an error" % (count, len(failures)))
    for failure in failures:
        print("  " + failure)
    check(not failures, "%d of %d quits failed" % (len(failures), count))


def full_screen_and_back(blax31, workdir, reader, display):
    """Alt+Enter twice with no window manager: the same pixels as before."""
    game = Window(display, [blax31, "--window"], workdir, "BLAX31")
    try:
        at_title(game)
        before = new_market(game, reader)
        game.key("alt+Return")
        full = wait_until(game, reader, lambda r, image: image[:2] != before[:2],
                          "the full screen")
        check(full[:2] == (1600, 900), "full screen is %d x %d" % full[:2])
        wait_for_text(game, reader, "H  HISTOGRAM", rows=[15])
        game.key("alt+Return")
        # The clock may have moved on meanwhile: row 24 is left out of the comparison.
        wait_until(game, reader,
                   lambda r, image: image[:2] == before[:2] and
                   differences(masked(image, r), masked(before, r))[0] == 0,
                   "the window as before")
        game.key("Escape", "y")
        wait_for_text(game, reader, "SAVE the results", rows=[25])
        game.key("n")
        check(game.wait_exit() == 0, "BLAX31 after Alt+Enter: " + game.error_output())
    finally:
        game.close()


def masked(image, reader):
    """The image with the clock's row blacked out."""
    width, height, rows = image
    x, y, w, h = reader.view(width, height)
    top = y + 23 * h // 25
    bottom = y + 24 * h // 25
    return width, height, [([0] * width if top <= n < bottom else row)
                           for n, row in enumerate(rows)]


def small_window(blax31, workdir, reader, display, tool):
    """Asked for 1200 x 500 under openbox, the window keeps its smallest height, and the
    main screen shows every pixel column: "HISTOGRAM" reads right, and the pixels are the
    headless PC's screen drawn as the window places it (the clock's row aside)."""
    game = Window(display, [blax31, "--window"], workdir, "BLAX31")
    try:
        at_title(game)
        before = new_market(game, reader)
        xdotool(display, "windowsize", "--sync", game.id, "1200", "500")
        image = wait_until(game, reader, lambda r, image: image[:2] != before[:2],
                           "the window resized")
        image = wait_for_text(game, reader, "H  HISTOGRAM", rows=[15])
        check(image[0] >= 720 and image[1] >= 540, "the window is %d x %d" % image[:2])
        expected = reference(tool, NEW_MARKET, datetime.datetime.now(), size=image[:2])
        count, first = differences(masked(image, reader), masked(expected, reader))
        check(count == 0, "the main screen at %d x %d: %d pixels differ, first %s"
              % (image[0], image[1], count, first))
        game.key("Escape", "y")
        wait_for_text(game, reader, "SAVE the results", rows=[25])
        game.key("n")
        check(game.wait_exit() == 0, "BLAX31 in a small window: " + game.error_output())
    finally:
        game.close()


def reference(tool, script, moment, size):
    """What the window should show after `script`, the game started at `moment`."""
    out = tempfile.mktemp(suffix=".ppm")
    subprocess.run([tool, out, str(size[0]), str(size[1]), script]
                   + [str(v) for v in (moment.year, moment.month, moment.day, moment.hour,
                                       moment.minute, moment.second)],
                   check=True, timeout=60)
    image = read_ppm(out)
    os.remove(out)
    return image


def lost_display(blax31, workdir, reader):
    """The display's server ends under the game with a period played and not saved: the
    game ends within a second as on a hangup (SIGHUP), says nothing, and the next start
    offers the period."""
    display = Display(1600, 900)
    try:
        game = Window(display, [blax31, "--window"], workdir, "BLAX31")
        try:
            at_title(game)
            new_market(game, reader)
            game.key("F1", "F10")
            wait_for_text(game, reader, "Decision Data for Store No. 1 now READY", rows=[25])
            game.key("x", "F2", "F10")
            wait_for_text(game, reader, "Decision Data for Store No. 2 now READY", rows=[25])
            game.key("x", "End")
            wait_for_text(game, reader, "Decision Evaluation for Period  1 now Completed",
                          rows=[25])
            display.close()
            try:
                status = game.process.wait(timeout=1.0)
            except subprocess.TimeoutExpired:
                raise AssertionError("BLAX31 still runs a second after its display ended")
            check(status == -signal.SIGHUP, "BLAX31 ended with %d, not as on SIGHUP" % status)
            check(game.error_output() == "", "BLAX31 said: %r" % game.error_output())
        finally:
            game.close()
    finally:
        if display.process.poll() is None:
            display.close()
    start_safely(after_blaxinit=False)
    display = Display(1600, 900)
    try:
        game = Window(display, [blax31, "--window"], workdir, "BLAX31")
        try:
            at_title(game)
            game.key("Return")
            wait_for_text(game, reader, " Restore it (Y/N) ?", rows=[25])
        finally:
            game.close()
    finally:
        display.close()


def main():
    blax31, blaxinit, factors, picture, bios, tool = (os.path.abspath(a) for a in sys.argv[1:7])
    rounds = int(sys.argv[7]) if len(sys.argv) > 7 else 6
    missing = tools_missing() + [t for t in ("openbox", "wmctrl") if shutil.which(t) is None]
    if missing:
        print("skipped: %s missing" % ", ".join(missing))
        return SKIP
    reader = TextReader(bios)
    workdir = tempfile.mkdtemp(prefix="blax-window-quit-")
    try:
        shutil.copy(factors, workdir)
        shutil.copy(picture, workdir)
        # Wide enough for a window of 1200 to be seen whole; the windows open at 720 x 540.
        display = Display(1600, 900)
        try:
            wm = start_openbox(display)
            try:
                quits(blax31, blaxinit, workdir, reader, display, rounds)
                small_window(blax31, workdir, reader, display, tool)
            finally:
                wm.terminate()
                wm.wait(timeout=10)
            full_screen_and_back(blax31, workdir, reader, display)
        finally:
            display.close()
        lost_display(blax31, workdir, reader)
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
