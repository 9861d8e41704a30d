#!/usr/bin/env python3
"""blaxinit and BLAX31 in windows of their own on a virtual X display: typed into with
xdotool, looked at through screenshots. The title picture and the main screen must match,
pixel for pixel, what the headless PC's buffers give when drawn through the VGA's
character table; the window's close button asks the game's own quit question; without a
display the programs say so and name the terminal, and so they do without the window
module where it belongs, which neither the current directory nor the environment can
stand in for.

Usage: window_e2e.py BLAX31 blaxinit BIFACTRS.DAT blax31x.PCX window_reference x11_close
                     VGABIOS_IMAGE OUTPUT_DIR WINDOW_MODULE
Exit code 77 (skipped) when Xvfb, xdotool or xwd is missing."""

import datetime
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from blax_game import start_safely  # noqa: E402
from blax_window import (SKIP, Display, TextReader, Window, check, differences,  # noqa: E402
                         read_ppm, tools_missing, wait_for_text, wait_gone, write_png)

NEW_MARKET = "Enter 1 2 'Ann' Enter 'Ben' Enter F1"


def without_display(blax31, blaxinit):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "BLAX_FRONTEND")}
    cases = [
        ([blax31, "--window"], {}, 1,
         ["BLAX31: no display for a window (neither DISPLAY nor WAYLAND_DISPLAY is set).",
          "BLAX31: to play in the terminal, start it without --window."]),
        ([blax31], {"BLAX_FRONTEND": "window"}, 1,
         ["BLAX31: no display for a window (neither DISPLAY nor WAYLAND_DISPLAY is set).",
          "BLAX31: to play in the terminal, start it with BLAX_FRONTEND=terminal."]),
        ([blax31], {"BLAX_FRONTEND": "sdl"}, 2,
         ["BLAX31: BLAX_FRONTEND must be window or terminal"]),
        ([blaxinit, "--window"], {}, 1,
         ["blaxinit: no display for a window (neither DISPLAY nor WAYLAND_DISPLAY is set).",
          "blaxinit: to work in the terminal, start it without --window."]),
    ]
    for command, extra, code, lines in cases:
        workdir = tempfile.mkdtemp(prefix="blax-window-e2e-")
        result = subprocess.run(command, cwd=workdir, env=dict(env, **extra), timeout=20,
                                capture_output=True, text=True, stdin=subprocess.DEVNULL)
        what = " ".join(os.path.basename(c) for c in command) + " " + str(extra)
        check(result.returncode == code, "%s: exit %d" % (what, result.returncode))
        check(result.stderr.splitlines() == lines, "%s: %r" % (what, result.stderr))
        check(all(len(line) <= 80 for line in lines), "%s: a line is too long" % what)
        check(os.listdir(workdir) == [], "%s left files" % what)
        shutil.rmtree(workdir)


def without_module(blax31, module):
    """A copy of BLAX31 with no module beside it nor in ../lib/blax, started through a link
    in a class folder that holds modules in every place a careless loader might look; then
    the copy with a file that is no module beside it. Without a display: a module that was
    loaded would say that there is none."""
    base = tempfile.mkdtemp(prefix="blax-window-e2e-")
    try:
        games = os.path.join(base, "games")
        os.mkdir(games)
        program = os.path.join(games, "BLAX31")
        shutil.copy(blax31, program)
        folder = os.path.join(base, "class")
        os.makedirs(os.path.join(folder, "lib", "blax"))
        for place in (folder, os.path.join(folder, "lib", "blax")):
            shutil.copy(module, place)
        os.symlink(program, os.path.join(folder, "BLAX31"))
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "BLAX_FRONTEND")}
        env["LD_LIBRARY_PATH"] = folder
        missing = "BLAX31: blax-window.so is missing: install the package blax-window."
        cases = [
            ("nothing where it belongs", ["./BLAX31", "--window"], {},
             [missing, "BLAX31: to play in the terminal, start it without --window."]),
            ("nothing where it belongs, from the setting", ["./BLAX31"],
             {"BLAX_FRONTEND": "window"},
             [missing, "BLAX31: to play in the terminal, start it with BLAX_FRONTEND=terminal."]),
            ("no module beside it", ["./BLAX31", "--window"], {},
             ["BLAX31: the window front end cannot be loaded: invalid ELF header.",
              "BLAX31: to play in the terminal, start it without --window."]),
        ]
        for what, command, extra, lines in cases:
            if what == "no module beside it":
                with open(os.path.join(games, "blax-window.so"), "w") as f:
                    f.write("-" * 40 + " a text, not a shared object " + "-" * 40 + "\n")
            before = sorted(os.listdir(folder))
            result = subprocess.run(command, cwd=folder, env=dict(env, **extra), timeout=20,
                                    capture_output=True, text=True, stdin=subprocess.DEVNULL)
            check(result.returncode == 1, "%s: exit %d" % (what, result.returncode))
            check(result.stderr.splitlines() == lines, "%s: %r" % (what, result.stderr))
            check(all(len(line) <= 80 for line in lines), "%s: a line is too long" % what)
            check(sorted(os.listdir(folder)) == before, "%s left files" % what)
    finally:
        shutil.rmtree(base, ignore_errors=True)


def reference(tool, script, moment, size=(720, 540)):
    """What the window should show after `script`, the game started at `moment`."""
    out = tempfile.mktemp(suffix=".ppm")
    subprocess.run([tool, out, str(size[0]), str(size[1]), script]
                   + [str(v) for v in (moment.year, moment.month, moment.day, moment.hour,
                                       moment.minute, moment.second)],
                   check=True, timeout=60)
    image = read_ppm(out)
    os.remove(out)
    return image


def wait_for_picture(window, expected, what, timeout=15.0):
    deadline = time.time() + timeout
    while True:
        image = window.screenshot()
        count, first = differences(image, expected)
        if count == 0:
            return image
        if time.time() > deadline:
            raise AssertionError("%s: %d pixels differ, first %s" % (what, count, first))
        time.sleep(0.1)


def in_windows(blax31, blaxinit, factors, picture, tool, closer, bios, outdir):
    reader = TextReader(bios)
    display = Display()
    workdir = tempfile.mkdtemp(prefix="blax-window-e2e-")
    windows = []
    try:
        shutil.copy(factors, workdir)
        shutil.copy(picture, workdir)

        init = Window(display, [blaxinit, "--window"], workdir, "blaxinit")
        windows.append(init)
        wait_for_text(init, reader, "to START")
        init.key("Return")
        wait_for_text(init, reader, "Finished")
        init.key("x")
        check(init.wait_exit() == 0, "blaxinit: " + init.error_output())
        check(os.path.exists(os.path.join(workdir, "BI0LD.DAT")), "no filebase made")

        start_safely(after_blaxinit=True)
        game = Window(display, [blax31, "--window"], workdir, "BLAX31")
        windows.append(game)
        wait_for_picture(game, reference(tool, "", datetime.datetime.now()), "title picture")
        game.key("Return", "1", "2")
        game.type("Ann")
        game.key("Return")
        game.type("Ben")
        game.key("Return", "F1")
        image = wait_for_text(game, reader, " Ann ", rows=[21])
        # The clock ticks: the reference starts the game at the moment the window shows.
        clock = reader.row(image, 24)[70:78]
        check(clock[2] == ":" and clock[5] == ":", "clock field: %r" % clock)
        moment = datetime.datetime.now().replace(hour=int(clock[0:2]), minute=int(clock[3:5]),
                                                 second=int(clock[6:8]))
        expected = reference(tool, NEW_MARKET, moment)
        count, first = differences(image, expected)
        write_png(os.path.join(outdir, "window-main-screen.png"), image)
        check(count == 0, "main screen: %d pixels differ, first %s" % (count, first))

        # The close button: the game's own question; N plays on, Esc and Y end with the save
        # question, answered N.
        subprocess.run([closer, game.id], env=display.env(), check=True, timeout=20)
        wait_for_text(game, reader, " Quit (Y/N) ?", rows=[25])
        game.key("n")
        wait_gone(game, reader, " Quit (Y/N) ?", rows=[25])
        game.key("Escape", "y")
        wait_for_text(game, reader, "SAVE the results", rows=[25])
        game.key("n")
        check(game.wait_exit() == 0, "BLAX31: " + game.error_output())
    finally:
        for w in windows:
            w.close()
        display.close()
        shutil.rmtree(workdir, ignore_errors=True)


def main():
    blax31, blaxinit, factors, picture, tool, closer, bios, outdir, module = sys.argv[1:10]
    without_display(blax31, blaxinit)
    without_module(blax31, module)
    missing = tools_missing()
    if missing:
        print("skipped: %s missing" % ", ".join(missing))
        return SKIP
    os.makedirs(outdir, exist_ok=True)
    in_windows(blax31, blaxinit, factors, picture, tool, closer, bios, outdir)
    return 0


if __name__ == "__main__":
    sys.exit(main())
