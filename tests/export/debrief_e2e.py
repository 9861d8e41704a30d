#!/usr/bin/env python3
"""blaxexport's class report of a journaled market: the PDF's figures read back with
pdftotext and compared with the journal (read with Python's own sqlite3), every store's
line found in its colour on the pages pdftoppm renders, the plain-text report against the
journal too, the market list, and the refusals.

Usage: debrief_e2e.py BLAXEXPORT MAKE_JOURNAL BIFACTRS.DAT.  Exit code 77 (skipped) when
pdftoppm, pdftotext or the factor file is missing."""

import os
import shutil
import sqlite3
import sys
import tempfile

sys.dont_write_bytecode = True
from journal_fixture import SKIP, check, make_journal, run, run_test  # noqa: E402

DECISIONS = """period,store,marginPercent[1],advertising,goodsOrdered[4]
1,1,45,900,2500
2,2,30,1500,3400
4,3,41,300,2800
"""
PERIODS = 7
MEASURES = [("SALES", "totalSales", 0), ("GROSS MARGIN", "grossMargin", 0),
            ("NET PROFIT", "netProfit", 0), ("NET WORTH", "netWorth", 0),
            ("MARKET SHARE", "marketShare", 1)]
# The stores' colours in the report.
COLOURS = {1: (0, 114, 178), 2: (213, 94, 0), 3: (0, 158, 115)}


def figure(value, decimals):
    """As the report writes a figure: whole dollars with thousands marked, or one decimal."""
    if decimals:
        return "%.1f" % value
    return "{:,}".format(int(round(value)) if value >= 0 else -int(round(-value)))


def journal_figures(path, area):
    """{(period, store): {field: value}} of the area's market, straight from its tables."""
    db = sqlite3.connect(path)
    rows = db.execute(
        "SELECT c.computation, r.store, r.totalSales, r.grossMargin, r.netProfit, r.netWorth,"
        " r.marketShare * 100 FROM store_results r"
        " JOIN computations c ON c.computation_id = r.computation_id"
        " JOIN sessions s ON s.session_id = c.session_id"
        " JOIN markets m ON m.market_id = s.market_id"
        " WHERE m.area = ? ORDER BY c.computation, r.store", (area,)).fetchall()
    db.close()
    names = ["totalSales", "grossMargin", "netProfit", "netWorth", "marketShare"]
    return {(r[0], r[1]): dict(zip(names, r[2:])) for r in rows}


def pdf_text(pdf, page, x=0, y=0):
    out = run(["pdftotext", "-layout", "-f", str(page), "-l", str(page), "-x", str(x), "-y",
               str(y), "-W", str(842 - x), "-H", str(595 - y), pdf, "-"])
    return [line.split() for line in out.stdout.splitlines() if line.split()]


def ppm(pdf, page, prefix):
    run(["pdftoppm", "-r", "72", "-f", str(page), "-l", str(page), "-singlefile", pdf, prefix])
    with open(prefix + ".ppm", "rb") as f:
        data = f.read()
    parts = data.split(maxsplit=4)
    width, height = int(parts[1]), int(parts[2])
    return width, height, parts[4][:width * height * 3]


def colour_count(pixels, colour, x0, x1, y0, y1):
    width, _, rgb = pixels
    n = 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            i = (y * width + x) * 3
            if all(abs(rgb[i + k] - colour[k]) <= 10 for k in range(3)):
                n += 1
    return n


def main():
    blaxexport, make_journal_tool, factors = sys.argv[1:4]
    if shutil.which("pdftoppm") is None or shutil.which("pdftotext") is None:
        print("poppler-utils is missing")
        return SKIP
    if not os.path.exists(factors):
        print("no factor file at %s" % factors)
        return SKIP
    work = tempfile.mkdtemp(prefix="blax-debrief-")
    try:
        journal = make_journal(make_journal_tool, work, factors, DECISIONS, PERIODS)
        pdf = os.path.join(work, "debrief.pdf")
        text = os.path.join(work, "debrief.txt")

        # Two markets in the journal: a class report needs one.
        both = run([blaxexport, "--journal", journal, "--pdf", pdf])
        check(both.returncode == 1 and "areas A, B, C" in both.stderr and "--area X or --market N"
              in both.stderr and not os.path.exists(pdf), "one market asked for: " + both.stderr)
        for args, code, words in ((["--market", "9", "--pdf", pdf], 1, "numbered 9"),
                                  (["--market", "x", "--pdf", pdf], 2, "--market must be"),
                                  (["--market", "1", "--area", "A", "--pdf", pdf], 2,
                                   "give one"),
                                  (["--pdf", os.path.join(work, "no", "d.pdf"), "--area", "A"],
                                   1, "cannot be written")):
            r = run([blaxexport, "--journal", journal] + args)
            check(r.returncode == code and words in r.stderr,
                  "%s: exit %d, %r" % (args, r.returncode, r.stderr))

        listed = run([blaxexport, "--journal", journal, "--list"])
        check(listed.returncode == 0, "--list: " + listed.stderr)
        lines = listed.stdout.splitlines()
        check(lines[1].split()[:5] == ["1", "A", "3", "2027-01-04", "09:05"] and
              "%d of 26" % PERIODS in lines[1] and lines[2].split()[:3] == ["2", "B", "2"],
              "the market list:\n" + listed.stdout)

        done = run([blaxexport, "--journal", journal, "--area", "A", "--pdf", pdf, "--text", text])
        check(done.returncode == 0, "blaxexport: " + done.stderr)
        figures = journal_figures(journal, "A")
        periods = sorted({p for p, _ in figures})
        check(periods == list(range(PERIODS + 1)), "the journal's computations: %s" % periods)

        # Title page: the start in the ISO form, the ranking by the journal's final net worth.
        check("3 stores, started 2027-01-04 09:05." in run(["pdftotext", pdf, "-"]).stdout,
              "the title page's start")
        final = sorted((-figures[(PERIODS, s)]["netWorth"], s) for s in (1, 2, 3))
        ranking = [w for w in pdf_text(pdf, 1) if len(w) >= 7 and w[0] in "123" and
                   w[1] in "123" and len(w[0]) == 1]
        check([int(w[1]) for w in ranking] == [s for _, s in final],
              "the ranking on the title page: %s" % ranking)
        check(ranking[0][-4] == figure(-final[0][0], 0), "the winner's net worth")

        # Each measure's page: every figure beside the chart is the journal's, and every
        # store's line is in the plot in its colour.
        for page, (name, field, decimals) in enumerate(MEASURES, 2):
            rows = pdf_text(pdf, page, 590, 85)
            check(rows[0] == ["Period", "Store", "1", "Store", "2", "Store", "3"],
                  "%s: the figures' heading %s" % (name, rows[0]))
            check(len(rows) == PERIODS + 2, "%s: a row per computation" % name)
            for row in rows[1:]:
                period = 0 if row[0] == "start" else int(row[0])
                want = [figure(figures[(period, s)][field], decimals) for s in (1, 2, 3)]
                check(row[1:] == want, "%s, period %d: report %s, journal %s"
                      % (name, period, row[1:], want))
            pixels = ppm(pdf, page, os.path.join(work, "page%d" % page))
            for store, colour in COLOURS.items():
                n = colour_count(pixels, colour, 100, 540, 100, 500)
                check(n > 150, "%s: store %d's line has %d pixels of its colour" % (name, store, n))

        # The text report: the same figures, in 80 columns.
        with open(text) as f:
            report = f.read().splitlines()
        check(all(len(line) <= 80 for line in report), "a text line wider than 80 columns")
        for name, field, decimals in MEASURES:
            start = next(i for i, line in enumerate(report) if line.startswith(name))
            for k in range(PERIODS + 1):
                words = report[start + 3 + k].split()
                period = 0 if words[0] == "start" else int(words[0])
                want = [figure(figures[(period, s)][field], decimals) for s in (1, 2, 3)]
                check(words[1:] == want, "text %s, period %d: %s, journal %s"
                      % (name, period, words[1:], want))

        other = run([blaxexport, "--journal", journal, "--market", "2", "--text", "-"])
        check(other.returncode == 0 and "MARKET AREA B" in other.stdout and
              "Store 2: Ed" in other.stdout, "--market 2 to standard output: " + other.stderr)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    run_test(main)
