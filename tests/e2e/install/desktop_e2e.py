#!/usr/bin/env python3
"""The installed game as a desktop starts it, on a virtual X display (Xvfb): the desktop
entry's command on a new game directory opens one window, the game's, never blaxinit's
before it; the window's class is the entry's StartupWMClass, and its icon (_NET_WM_ICON)
is the installed 64 px icon pixel for pixel.

Usage: desktop_e2e.py CMAKE BUILD_DIR SOURCE_DIR
Exit code 77 (skipped) when Xvfb, xdotool or xprop is missing, or the window is not built."""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean of caches
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "lib"))
from blax_window import SKIP, Display  # noqa: E402


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def windows(display, title):
    result = subprocess.run(["xdotool", "search", "--name", "^%s$" % title],
                            env=display.env(), capture_output=True, text=True)
    return result.stdout.split()


def xprop(display, window, *names):
    return subprocess.run(["xprop", "-notype", "-id", window] + list(names), env=display.env(),
                          capture_output=True, text=True, check=True, timeout=20).stdout


def first_start_from_the_menu(display, prefix, base, look):
    """Runs the desktop entry's Exec line (its full path is the configured prefix's, so the
    staged launcher stands in for it), watches every window that opens, and calls
    look(window, the entry's StartupWMClass) while the game's is open."""
    entry = open(os.path.join(prefix, "share/applications/blax.desktop")).read()
    command = shlex.split(re.search(r"^Exec=(.*)$", entry, re.M).group(1))
    wm_class = re.search(r"^StartupWMClass=(.*)$", entry, re.M).group(1)
    check(command[1:] == ["--window"] and command[0].endswith("/blax"), "Exec: %r" % command)
    home = os.path.join(base, "home")
    os.mkdir(home)
    env = display.env({"HOME": home})
    env.pop("XDG_DATA_HOME", None)
    process = subprocess.Popen([os.path.join(prefix, "bin", "blax")] + command[1:], cwd=base,
                               env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    try:
        deadline = time.time() + 30
        game = []
        while not game:
            check(time.time() < deadline, "no BLAX31 window appeared")
            if process.poll() is not None:
                raise AssertionError("blax ended: %s" % process.stderr.read().decode())
            check(not windows(display, "blaxinit"), "a blaxinit window opened first")
            game = windows(display, "BLAX31")
            time.sleep(0.05)
        made = set(os.listdir(os.path.join(home, ".local/share/blax")))
        check({"BISYSLOG.DAT", "BI0LG.DAT", "BIFACTRS.DAT"} <= made, "the game folder: %s" % made)
        look(game[0], wm_class)
    finally:
        if process.poll() is None:
            process.terminate()
        process.wait(timeout=10)


def icon_of(display, window):
    """_NET_WM_ICON's first icon: (width, height, [0xAARRGGBB, ...])."""
    values = [int(v, 0) for v in
              re.findall(r"0x[0-9a-f]+|\d+", xprop(display, window, "-f", "_NET_WM_ICON", "32c",
                                                    "_NET_WM_ICON").split("=", 1)[1])]
    check(len(values) >= 2, "the window has no icon")
    width, height = values[0], values[1]
    return width, height, values[2:2 + width * height]


def main():
    cmake, build, source = sys.argv[1:4]
    missing = [t for t in ("Xvfb", "xdotool", "xprop") if shutil.which(t) is None]
    if missing:
        print("not found: %s; the desktop start is skipped" % ", ".join(missing))
        return SKIP
    base = tempfile.mkdtemp(prefix="blax-desktop-e2e-")
    display = None
    try:
        prefix = os.path.join(base, "prefix")
        subprocess.run([cmake, "--install", build, "--prefix", prefix], check=True,
                       capture_output=True)
        if not os.path.exists(os.path.join(prefix, "share/applications/blax.desktop")):
            print("the window front end is not built: the desktop start is skipped")
            return SKIP
        display = Display()
        sys.path.insert(0, os.path.join(source, "cmake"))
        from icon_pixels import rows_of  # the build's own PNG reader
        with open(os.path.join(prefix, "share/icons/hicolor/64x64/apps/blax.png"), "rb") as f:
            size, _, rows = rows_of(f.read())
        expected = [a << 24 | r << 16 | g << 8 | b
                    for line in rows for r, g, b, a in zip(*[iter(line)] * 4)]

        def look(window, wm_class):
            names = xprop(display, window, "WM_CLASS")
            check(names.strip() == 'WM_CLASS = "%s", "%s"' % (wm_class, wm_class),
                  "the window's class: %r, the entry's StartupWMClass: %r" % (names, wm_class))
            width, height, pixels = icon_of(display, window)
            check((width, height) == (size, size), "the icon is %d x %d" % (width, height))
            check(pixels == expected, "the window's icon is not the installed 64 px icon")

        first_start_from_the_menu(display, prefix, base, look)
        return 0
    except AssertionError as e:
        print("FAILED:", e)
        return 1
    finally:
        if display:
            display.close()
        shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
