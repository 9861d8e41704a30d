#!/usr/bin/env python3
"""The histograms of BLAX31 in a real terminal (tmux, 80 x 25), with the title picture in
the working directory:

  1. BLAX_GRAPHICS=symbols (block symbols, which tmux shows): H without a store asks for
     one; with a store it switches to block graphics with the clock stopped, a digit draws
     that chart in its own colour, Enter goes back to the menu, other keys are ignored, and
     ? at the menu shows its help page and End there brings the menu back as it was, and
     End brings back the main screen as it was, with the clock ticking again;
  2. BLAX_GRAPHICS=none, and block symbols without the title picture: H does nothing at
     all, with or without a store selected.

Usage: histograms_e2e.py BLAX31 BLAXINIT BIFACTRS.DAT BLAX31X.PCX
Exit code 77 (skipped) when tmux, the factor file or the title picture is missing."""

import os
import re
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from blax_terminal import Terminal, at, check, without_clock  # noqa: E402
from blax_game import in_new_game_directory  # noqa: E402
from blax_game import (commit_and_end_period, new_market, quit_and_save, # noqa: E402
                       start_safely)

NAMES = ["Ann Archer", "Ben Baker"]
# The block elements, without the shades that the text screens use; of them the quadrants,
# which only a picture in block symbols shows.
BLOCKS = set(chr(c) for c in range(0x2580, 0x25A0)) - {"\u2591", "\u2592", "\u2593"}
QUADRANTS = set(chr(c) for c in range(0x2596, 0x25A0))
# The standard EGA/VGA colours of the charts' bars: PROFIT cyan, MARKET SHARE light red.
CHART_COLOURS = {1: (0, 170, 170), 5: (255, 85, 85)}
COLOUR = re.compile(r"\x1b\[([0-9;]*)m")


def colours_of(capture):
    """The foreground and background colours the escape sequences of a capture select, as
    '5;N' (256 colours) or '2;R;G;B' (direct colour)."""
    found = set()
    for params in COLOUR.findall(capture):
        parts = params.split(";")
        i = 0
        while i < len(parts):
            if parts[i] in ("38", "48") and i + 1 < len(parts):
                width = 3 if parts[i + 1] == "5" else 5
                found.add(";".join(parts[i + 1:i + width]))
                i += width
            else:
                i += 1
    return found


def terminal_forms(rgb):
    """How a terminal colour of `rgb` can appear: its direct form and the nearest entry of
    the 256-colour palette (6 x 6 x 6 cube and grey ramp)."""
    levels = [0, 95, 135, 175, 215, 255]
    palette = {16 + 36 * r + 6 * g + b: (levels[r], levels[g], levels[b])
               for r in range(6) for g in range(6) for b in range(6)}
    palette.update({232 + i: (8 + 10 * i,) * 3 for i in range(24)})
    nearest = min(palette, key=lambda n: sum((a - b) ** 2 for a, b in zip(palette[n], rgb)))
    return {"5;%d" % nearest, "2;%d;%d;%d" % rgb}


def settled(t, previous=None, timeout=10.0):
    """The capture once it differs from `previous` and has stopped changing."""
    deadline = time.time() + timeout
    last = None
    while time.time() < deadline:
        now = t.screen_with_attributes()
        if now != previous and now == last:
            return now
        last = now
        time.sleep(0.25)
    raise AssertionError("the screen did not settle; screen:\n" + "\n".join(t.screen()))


def clock_of(rows):
    return at(rows, 71, 24, 8)


def check_clock_ticks(t, what):
    """The clock shows the time of day and runs."""
    first = clock_of(t.screen())
    check(re.fullmatch(r"[ 12]\d:[0-5]\d:[0-5]\d", first) is not None,
          "%s: the clock shows %r" % (what, first))
    now = time.localtime()
    hh, mm, ss = (int(part) for part in first.split(":"))
    gap = abs((hh * 3600 + mm * 60 + ss) - (now.tm_hour * 3600 + now.tm_min * 60 + now.tm_sec))
    check(min(gap, 86400 - gap) <= 3, "%s: the clock shows %s at %s" % (
        what, first, time.strftime("%H:%M:%S", now)))
    t.wait_until(lambda rows: clock_of(rows) != first, "%s: the clock to tick" % what,
                 timeout=2.5)


def check_main_screen(rows, store, what):
    for column, row, text in [(6, 3, " BLAX INC. "),
                              (27, 2, "Impact of Decisions in Previous Period"),
                              (4, 5, " Market Area  A "), (28, 15, "HISTOGRAM"),
                              (52, 9, "BALANCE SHEET")]:
        check(at(rows, column, row, len(text)) == text, "%s: %r at (%d,%d)" % (what, text, column,
                                                                              row), rows)
    if store:
        check(at(rows, 35, 19, 1) == str(store), "%s: store %d selected" % (what, store), rows)
        name = NAMES[store - 1]
        check(at(rows, 27, 21, len(name)) == name, "%s: manager shown" % what, rows)


def start(game, workdir, socket, graphics, after_blaxinit):
    start_safely(after_blaxinit)
    t = Terminal(socket, workdir, game, env={"BLAX_GRAPHICS": graphics})
    if graphics == "none" or not os.path.exists(os.path.join(workdir, "blax31x.PCX")):
        t.wait_for("to Start, or ESC to Quit")
    else:
        t.wait_until(lambda rows: sum(ch in QUADRANTS for row in rows for ch in row) > 50,
                     "the title picture")
    title = settled(t)
    t.keys("Enter")
    t.wait_for("Summary of Games Saved")
    new_market(t, NAMES)
    commit_and_end_period(t, 2, 1)  # two periods of history: two bars per chart
    return t, title


def symbols(game, workdir, socket):
    t, title = start(game, workdir, socket, "symbols", after_blaxinit=True)
    try:
        check(sum(ch in QUADRANTS for ch in title) > 50, "the title picture is shown in block "
              "symbols")
        # No store selected: H asks for one, as every store command does.
        t.keys("h")
        t.wait_for("Store No. ? ")
        t.keys("F2")  # dismisses the message and, read again, selects store 2
        t.wait_gone("Store No. ? ")
        rows = t.wait_until(lambda r: r[18][34] == "2", "store 2 selected")
        check_main_screen(rows, 2, "before the histograms")
        before = t.screen()
        main_screen = t.screen_with_attributes()

        t.keys("h")
        menu = settled(t, main_screen)
        text = t.screen()
        check(sum(ch in BLOCKS for row in text for ch in row) > 80,
              "the histograms show block graphics", text)
        check("Impact of Decisions" not in "".join(text), "the main screen is gone", text)
        check(len(colours_of(menu)) >= 3, "the graphics screen is in colour: %r"
              % colours_of(menu))
        time.sleep(1.2)
        check(t.screen_with_attributes() == menu, "the clock is stopped under the graphics")
        t.keys("x", "9", "Enter", "Escape")
        time.sleep(0.5)
        check(t.screen_with_attributes() == menu, "keys other than 1-5 and End are ignored in "
              "the menu")

        charts = {}
        for option in (1, 5):
            t.keys(str(option))
            chart = settled(t, menu)
            new = colours_of(chart) - colours_of(menu)
            expected = terminal_forms(CHART_COLOURS[option])
            check(new & expected, "chart %d is drawn in its colour %r; new colours %r"
                  % (option, sorted(expected), sorted(new)))
            t.keys("3", "End", "Escape")
            time.sleep(0.5)
            check(t.screen_with_attributes() == chart, "keys other than Enter are ignored "
                  "under chart %d" % option)
            charts[option] = chart
            t.keys("Enter")
            back = settled(t, chart)
            check(back == menu, "Enter under chart %d goes back to the menu as it was" % option)
        check(charts[1] != charts[5], "the two charts differ")

        # ? at the menu: the help page in text, and End brings the menu back as it was.
        t.keys("?")
        rows = t.wait_for("to RETURN to the screen you came from.")
        check(rows[2].startswith(" HISTOGRAMS  -") and " HELP " in rows[0],
              "the histograms' help page", rows)
        check(any("MARKET SHARE:" in r for r in rows), "the five charts explained", rows)
        page = settled(t)
        t.keys("End")
        back = settled(t, page)
        check(back == menu, "the menu as it was after the help page")

        t.keys("End")
        rows = t.wait_for("Impact of Decisions in Previous Period")
        rows = t.wait_until(lambda r: without_clock(r) == without_clock(before),
                            "the main screen as it was before the histograms")
        check_main_screen(rows, 2, "after the histograms")
        check_clock_ticks(t, "after the histograms")
        quit_and_save(t, "n")
    finally:
        t.close()


def no_graphics(game, workdir, socket):
    h_does_nothing(game, workdir, socket, "none")


def no_picture(game, workdir, socket):
    # Graphics work, but without the title picture the histograms are not offered either.
    os.remove(os.path.join(workdir, "blax31x.PCX"))
    h_does_nothing(game, workdir, socket, "symbols")


def h_does_nothing(game, workdir, socket, graphics):
    t, title = start(game, workdir, socket, graphics, after_blaxinit=False)
    try:
        check(not any(ch in QUADRANTS for ch in title), "no title picture")
        # Neither without a store (no "Store No. ? ") nor with one does H change the screen.
        for store in (None, 1):
            if store:
                t.keys("F1")
                t.wait_until(lambda r: r[18][34] == "1", "store 1 selected")
            time.sleep(0.3)
            before = t.screen_with_attributes().split("\n")
            t.keys("h")
            time.sleep(1.0)
            after = t.screen_with_attributes().split("\n")
            check(without_clock(after) == without_clock(before),
                  "H without the title picture changed the screen (store %s)" % store,
                  t.screen())
            check_main_screen(t.screen(), store, "after H")
            check_clock_ticks(t, "after H")
        quit_and_save(t, "n")
    finally:
        t.close()


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    game, blaxinit, factors, picture = [os.path.abspath(a) for a in sys.argv[1:]]

    def scenarios(workdir, socket):
        for scenario in (symbols, no_graphics, no_picture):
            scenario(game, workdir, socket)
            print("%s: ok" % scenario.__name__)

    return in_new_game_directory("blax31-histograms-e2e",
                                 {"BIFACTRS.DAT": factors, "blax31x.PCX": picture}, scenarios,
                                 blaxinit)


if __name__ == "__main__":
    sys.exit(main())
