#!/usr/bin/env python3
"""BLAX31's pictures as a player sees them.

  labels    in tmux (block symbols), every text of the title (its heading, the line under
            it, the store's sign and the prompt), the histogram menu and each of the five
            charts reads back with capture-pane as characters, aligned as the picture
            aligns them (the title's texts centred, the menu's options in one column), and
            the menu's status bar is its text alone;
  colours8  in a terminal of 8 colours (TERM=screen), the pictures and the bars keep their
            colours, bright ones as bold;
  colours16 in one of 16 (TERM=screen-16color), the same with the bright colours as such;
  query     on a pseudo-terminal of our own that answers as a sixel terminal, as kitty, as a
            terminal without pictures, and not at all: the game asks once at start-up and
            shows the title as sixel, as a kitty PNG, or as block symbols (after a short
            wait when nothing answers); Enter typed while it waits is kept; in tmux (whose
            answer names no pictures) the title is in symbols and nothing of the exchange
            shows.

Usage: pictures_e2e.py SCENARIO BLAX31 BLAXINIT BIFACTRS.DAT BLAX31X.PCX
Exit code 77 (skipped) when tmux or a data file is missing."""

import os
import re
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from blax_pty import PtyProgram, Responder  # noqa: E402
from blax_terminal import Terminal, check  # noqa: E402
from blax_game import in_new_game_directory  # noqa: E402
from blax_game import commit_and_end_period, new_market, quit_and_save  # noqa: E402
from blax_game import start_safely  # noqa: E402

NAMES = ["Ann Archer", "Ben Baker"]
QUADRANTS = set(chr(c) for c in range(0x2596, 0x25A0))
PROMPT = "Press ENTER to Start, or ESC to Quit"
# The title picture's own texts, each centred on the picture's middle like the prompt but
# the store's sign.
TITLE = ["BLAX INC.", "Retail Store Management Game"]
BLOCKS = set(chr(c) for c in range(0x2580, 0x25A0))
MENU = ["1    PROFIT", "2    SALES", "3    NET WORTH", "4    GROSS MARGIN", "5    MARKET SHARE",
        "END   to Return ...", "Select Option 1-5, or press END to Return ..."]
FRAME = ["Manager:  Ben Baker", "BLAX Inc.        Store 2"]
CHARTS = {
    1: ("PROFIT", ["-700", "-500", "-300", "-100", "100", "300", "500", "700"]),
    2: ("SALES", ["10K", "30K", "50K", "70K", "90K"]),
    3: ("NET WORTH", ["10K", "30K", "50K", "70K", "90K"]),
    4: ("GROSS MARGIN", ["2K", "4K", "6K", "8K", "10K"]),
    5: ("MARKET SHARE", ["20%", "40%", "60%", "80%", "100%"]),
}
AXES = ["\u2190 Period", "Press the ENTER key to Continue ..."]


def readable(rows, text):
    """`text` on one of the rows as characters of its own: not part of a longer number or
    word (so that "100" is not found in "-100")."""
    pattern = re.compile(r"(?<![0-9A-Za-z%$-])" + re.escape(text) + r"(?![0-9A-Za-z%])")
    return any(pattern.search(row) for row in rows)


def settled(t, timeout=10.0):
    deadline = time.time() + timeout
    last = None
    while time.time() < deadline:
        now = t.screen()
        if now == last:
            return now
        last = now
        time.sleep(0.2)
    raise AssertionError("the screen did not settle")


def start_in_tmux(game, workdir, socket, env, term="tmux-256color", unset=(),
                  after_blaxinit=False):
    start_safely(after_blaxinit)
    t = Terminal(socket, workdir, game, env=env, term=term, unset=unset)
    rows = t.wait_until(lambda r: sum(ch in QUADRANTS for row in r for ch in row) > 50,
                        "the title picture")
    return t, rows


def to_histograms(t):
    t.keys("Enter")
    t.wait_for("Summary of Games Saved")
    new_market(t, NAMES)
    commit_and_end_period(t, 2, 1)  # two periods of history: two bars per chart
    t.keys("F2")
    t.wait_until(lambda r: r[18][34] == "2", "store 2 selected")
    t.keys("h")
    return t.wait_for(MENU[-1])


def leave_histograms_unsaved(t):
    """End at the histograms' menu, then quit the game without saving."""
    t.keys("End")
    t.wait_for("Impact of Decisions in Previous Period")
    quit_and_save(t, "n")


def centre_of(rows, text, after=0):
    """The doubled middle column of the first `text` on a row from `after` on, and its row."""
    for y in range(after, len(rows)):
        x = rows[y].find(text)
        if x >= 0:
            return 2 * x + len(text) - 1, y
    raise AssertionError("%r is not on the screen:\n%s" % (text, "\n".join(rows)))


def start_column(rows, text):
    return next(row.find(text) for row in rows if text in row)


def labels(game, workdir, socket):
    t, _ = start_in_tmux(game, workdir, socket, {"BLAX_GRAPHICS": "symbols"},
                         after_blaxinit=True)
    try:
        rows = t.wait_for(PROMPT)
        rows = settled(t)
        check(rows[24].strip() == PROMPT, "the title's prompt on its own on the last row", rows)
        # Every text of the title as characters: the heading, the line under it and the
        # store's sign, centred where the picture centres them.
        prompt, _ = centre_of(rows, PROMPT)
        heading, heading_row = centre_of(rows, TITLE[0])
        under, under_row = centre_of(rows, TITLE[1])
        _, sign_row = centre_of(rows, TITLE[0], heading_row + 1)
        check(abs(heading - prompt) <= 1 and abs(under - prompt) <= 1,
              "the title's texts centred like the prompt", rows)
        check(heading_row < under_row < sign_row < 24, "the title's texts in order", rows)
        for text in TITLE:
            check(readable(rows, text), "title: %r" % text, rows)
        to_histograms(t)
        menu = settled(t)
        for text in FRAME + MENU:
            check(readable(menu, text), "menu: %r" % text, menu)
        # The options start in one column, as the picture aligns them, END two to the left
        # (16 of 640 pixels over the picture's width); the status bar is its text alone.
        starts = {start_column(menu, item) for item in MENU[:5]}
        check(len(starts) == 1, "the menu's options in one column: %r" % starts, menu)
        left, right = menu[1].find("\u258c"), menu[1].find("\u2590")  # the frame's sides
        shift = round(16 * (right - left + 1) / 640)
        check(start_column(menu, MENU[5]) == starts.pop() - shift,
              "END %d columns left of the options" % shift, menu)
        check(not any(ch in BLOCKS for ch in menu[24]), "no blocks on the status bar", menu)
        for option, (name, scale) in CHARTS.items():
            t.keys(str(option))
            t.wait_for(AXES[-1])
            rows = settled(t)
            texts = FRAME + [name] + scale + AXES + (["$"] if option != 5 else [])
            for text in texts:
                check(readable(rows, text), "chart %d: %r" % (option, text), rows)
            # The period numbers under their bars, each on its own.
            check(re.search(r"[^0-9]1[^0-9%K].*[^0-9]2[^0-9%K]", rows[23]) is not None,
                  "chart %d: the periods 1 and 2 under the bars" % option, rows)
            if option == 5:
                check("$" not in "".join(rows), "the market share chart has no $", rows)
            t.keys("Enter")
            t.wait_for(MENU[0])
        leave_histograms_unsaved(t)
    finally:
        t.close()


SGR = re.compile(r"\x1b\[([0-9;]*)m")


def sgr_parameters(capture):
    found = set()
    for params in SGR.findall(capture):
        found.update(params.split(";"))
    return found


# How many colours a terminal type has: the SGR colours the picture may use there, and the
# backgrounds of PROFIT's cyan bars and MARKET SHARE's light red ones.
FEW_COLOURS = {
    8: ("screen", r"[34][0-7]", "46", "41"),
    16: ("screen-16color", r"[34][0-7]|9[0-7]|10[0-7]", "46", "101"),
}


def few_colours(count):
    def scenario(game, workdir, socket):
        term, allowed, profit, share = FEW_COLOURS[count]
        t, _ = start_in_tmux(game, workdir, socket, {"BLAX_GRAPHICS": "symbols"}, term=term,
                             after_blaxinit=True)
        try:
            title = t.screen_with_attributes()
            used = sgr_parameters(title)
            colours = {p for p in used if re.fullmatch(allowed, p)}
            check(len(colours) >= 6, "the title in colour on %d colours: %r"
                  % (count, sorted(colours)))
            check("38" not in used and "48" not in used, "only the %d colours: %r"
                  % (count, sorted(used)))
            to_histograms(t)
            for option, background in ((1, profit), (5, share)):
                t.keys(str(option))
                t.wait_for(AXES[-1])
                settled(t)
                used = sgr_parameters(t.screen_with_attributes())
                check(background in used, "chart %d's bars in %s: %r" % (option, background,
                                                                         sorted(used)))
                t.keys("Enter")
                t.wait_for(MENU[0])
            leave_histograms_unsaved(t)
        finally:
            t.close()
    return scenario


def query(game, workdir, socket):
    # tmux answers for itself, naming no pictures: symbols, and no trace of the exchange.
    t, rows = start_in_tmux(game, workdir, socket, {}, term="xterm-256color",
                            unset=("TMUX", "BLAX_GRAPHICS"), after_blaxinit=True)
    try:
        rows = settled(t)
        check(readable(rows, PROMPT), "the prompt over the title", rows)
        text = "".join(rows)
        check(not re.search(r"[0-9];|Gi=|\?6", text), "the query's answer shows", rows)
    finally:
        t.close()

    env = {k: v for k, v in os.environ.items() if k not in ("TMUX", "STY", "BLAX_GRAPHICS")}
    env.update(TERM="xterm-256color", LC_ALL="C.UTF-8")
    cases = [
        ("sixel", Responder(b"\x1b[?62;4;22c"), re.compile(rb"\x1bP[0-9;]*q\"")),
        ("kitty", Responder(b"\x1b[?62;22c", kitty=True),
         re.compile(rb"\x1b_Ga=T,f=100,q=2,C=1,c=\d+,r=\d+,m=1;iVBORw0KGgo")),
        ("no pictures", Responder(b"\x1b[?62;22c"), re.compile("\u259f".encode())),
        ("no answer", Responder(None), re.compile("\u259f".encode())),
    ]
    for name, responder, picture in cases:
        p = PtyProgram([game], workdir, env, responder=responder)
        try:
            deadline = time.monotonic() + 10
            while not picture.search(p.output()) and time.monotonic() < deadline:
                time.sleep(0.02)
            out = p.output()
            check(picture.search(out) is not None, "%s: the title as expected; got %r"
                  % (name, out[-300:]))
            check(out.count(b"\x1b[c") == 1, "%s: asked once" % name)
            if name != "sixel":
                check(not re.search(rb"\x1bP[0-9;]*q", out), "%s: no sixel" % name)
            if name != "kitty":
                check(b"f=100" not in out, "%s: no kitty picture" % name)
            # The wait for an answer that never comes is short.
            first = next(at for at, data in p.chunks if picture.search(data) or
                         "\u2580".encode() in data)
            waited = first - (responder.asked - p.start)
            if name == "no answer":
                check(0.15 <= waited <= 1.0, "no answer: the title after %.2f s" % waited)
            p.write(b"\x1b")
            p.wait_output(b"E X I T")
            p.write(b"x")
            check(p.wait_exit() == 0, "%s: exit code" % name)
            print("query, %s: ok (title after %.3f s)" % (name, waited))
        finally:
            p.close()

    # Enter typed before the answer is not lost: the game goes on past the title.
    start_safely(False)
    responder = Responder(b"\x1b[?62;22c", delay=0.1)
    p = PtyProgram([game], workdir, env, responder=responder, screen=True)
    try:
        p.wait_output(b"\x1b[c")
        p.write(b"\r")
        p.wait_screen("Summary of Games Saved")
        p.write(b"\x1b")
        check(p.wait_exit() == 0, "exit code after Esc at the summary")
    finally:
        p.close()


def main():
    scenarios = {"labels": labels, "colours8": few_colours(8), "colours16": few_colours(16),
                 "query": query}
    if len(sys.argv) != 6 or sys.argv[1] not in scenarios:
        print(__doc__)
        return 2
    game, blaxinit, factors, picture = [os.path.abspath(a) for a in sys.argv[2:]]
    return in_new_game_directory(
        "blax31-pictures-e2e", {"BIFACTRS.DAT": factors, "blax31x.PCX": picture},
        lambda workdir, socket: scenarios[sys.argv[1]](game, workdir, socket), blaxinit)


if __name__ == "__main__":
    sys.exit(main())
