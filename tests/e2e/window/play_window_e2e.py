#!/usr/bin/env python3
"""./play.sh --window on a clean copy of the source tree (the files git knows, as they are
now, without any build): it builds the programs, blaxinit makes the filebase in its window,
and a whole game of two stores is played in BLAX31's window up to its END OF GAME screen
and saved. The text is read back from screenshots through the VGA's character table.

Usage: play_window_e2e.py SOURCE_DIR VGABIOS_IMAGE OUTPUT_DIR
Exit code 77 (skipped) when Xvfb, xdotool, xwd or git is missing."""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from blax_window import (SKIP, Display, TextReader, Window, check, tools_missing,  # noqa: E402
                         wait_for_text, wait_gone, wait_until, write_png)

MAX_PERIODS = 26


def clean_copy(source, into):
    """The files git knows of `source` (tracked, and new ones not ignored), copied."""
    listed = subprocess.run(["git", "-C", source, "ls-files", "-z", "--cached", "--others",
                             "--exclude-standard"], check=True, capture_output=True).stdout
    for name in sorted({n for n in listed.decode().split("\0") if n}):
        path = os.path.join(source, name)
        if not os.path.isfile(path):
            continue  # deleted in the working tree
        target = os.path.join(into, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(path, target)


def message(reader, image):
    return reader.row(image, 25)


def play(source, bios, outdir):
    reader = TextReader(bios)
    display = Display()
    clone = tempfile.mkdtemp(prefix="blax-play-window-")
    window = None
    try:
        clean_copy(source, clone)
        # The build comes first: the window of blaxinit opens once the programs are built.
        window = Window(display, ["./play.sh", "--window"], clone, "blaxinit", timeout=900)
        wait_for_text(window, reader, "to START")
        # The date check wants BLAX31's start strictly later than blaxinit's logged time,
        # and within the same minute not at seconds 0..9 (they sort before blaxinit's).
        while not 10 <= time.localtime().tm_sec <= 55:
            time.sleep(0.2)
        window.key("Return")
        wait_for_text(window, reader, "Finished")
        time.sleep(1.1)
        window.key("x")

        window.find("BLAX31")
        wait_until(window, reader, lambda r, image: any(any(row) for row in image[2]),
                   "the title picture")
        window.key("Return")
        wait_for_text(window, reader, "Summary of Games Saved")
        window.key("1")
        wait_for_text(window, reader, "Enter No. of stores (2-4)")
        window.key("2")
        for i, name in enumerate(["Ann", "Ben"], 1):
            wait_for_text(window, reader, "Enter the Manager's Name for Store No. %d" % i)
            window.type(name)
            window.key("Return")
        wait_for_text(window, reader, "Impact of Decisions in Previous Period")

        periods = 0
        while True:
            window.key("F1", "F10")
            image = wait_until(window, reader,
                               lambda r, im: "now READY for COMPUTE" in message(r, im)
                               or "Game FINISHED" in message(r, im), "store 1 committed")
            if "Game FINISHED" in message(reader, image):
                break
            check(periods < MAX_PERIODS, "more than %d periods" % MAX_PERIODS)
            window.key("x", "F2", "F10")
            wait_for_text(window, reader, "Decision Data for Store No. 2 now READY", rows=[25])
            window.key("x", "End")
            periods += 1
            wait_for_text(window, reader,
                          "Decision Evaluation for Period %2d now Completed" % periods,
                          rows=[25])
            window.key("x")
            wait_gone(window, reader, "now Completed for Review.", rows=[25])
        check(periods >= 9, "a game of %d periods" % periods)
        window.key("x")
        wait_for_text(window, reader, "You may review the final results", rows=[25])
        window.key("x", "Escape")
        wait_for_text(window, reader, " Quit (Y/N) ?", rows=[25])
        window.key("y")
        image = wait_for_text(window, reader, "Congratulations!", rows=[11])
        write_png(os.path.join(outdir, "window-end-of-game.png"), image)
        check("After %2d periods of market competition" % periods in reader.row(image, 6),
              "END OF GAME: %r" % reader.row(image, 6))
        window.key("x")
        wait_for_text(window, reader, "Do you wish to SAVE the results", rows=[25])
        window.key("y")
        check(window.wait_exit(timeout=30) == 0, "BLAX31 failed: " + window.error_output())
        with open(os.path.join(clone, "run", "BI0LG.DAT"), "rb") as f:
            summaries = f.read()
        for slot in (0, 1):  # area A, stores 1 and 2: finished
            check(summaries[59 * slot + 45:59 * slot + 46] == b"Y",
                  "activity summary %d not finished" % slot)
    finally:
        if window:
            window.close()
        display.close()
        shutil.rmtree(clone, ignore_errors=True)


def main():
    source, bios, outdir = sys.argv[1:4]
    missing = tools_missing() + [t for t in ("git",) if shutil.which(t) is None]
    if missing or subprocess.run(["git", "-C", source, "rev-parse"],
                                 capture_output=True).returncode != 0:
        print("skipped: %s" % (", ".join(missing) + " missing" if missing else "no git tree"))
        return SKIP
    os.makedirs(outdir, exist_ok=True)
    play(source, bios, outdir)
    return 0


if __name__ == "__main__":
    sys.exit(main())
