#!/usr/bin/env python3
"""blaxexport and blaxsim --replay on a journal of two markets: the CSV files against
blaxsim's own results, the workbook read back with openpyxl (an independent reader) against
the CSV, its charts from the file's own parts, the ranking, and the refusals.

Usage: export_e2e.py BLAXEXPORT BLAXSIM MAKE_JOURNAL BIFACTRS.DAT.  Exit code 77 (skipped)
when openpyxl or the factor file is missing."""

import csv
import os
import shutil
import sys
import tempfile
import zipfile

sys.dont_write_bytecode = True
from journal_fixture import SKIP, check, make_journal, run, run_test  # noqa: E402

DECISIONS = """period,store,marginPercent[1],goodsOrdered[2],saleItems[3],advertising,staffChangeDepts134,borrow
1,1,45,2500,3,900,2,0
2,2,41.5,1800,0,350,-1,5000
3,3,33.3,4100,9,1200,0,0
5,1,30,3000,1,1500,0,0
"""
PERIODS = 5


def rows_of(path):
    with open(path, newline="") as f:
        return list(csv.reader(f))


def same_figure(cell, text):
    """A workbook cell against a CSV field: numbers to the 16 digits a workbook keeps."""
    try:
        expected = float(text)
    except ValueError:
        return cell == text or (cell is None and text.strip() == "")
    if not isinstance(cell, (int, float)):
        return False
    return abs(cell - expected) <= 1e-15 * max(1.0, abs(expected))


def block(sheet, title):
    """The header and the data rows of the block below the bold heading `title`."""
    rows = list(sheet.iter_rows(values_only=True))
    start = next(i for i, r in enumerate(rows) if r[0] == title)
    header = [c for c in rows[start + 1] if c is not None]
    data = []
    for r in rows[start + 2:]:
        if r[0] is None:
            break
        data.append(list(r[:len(header)]))
    return header, data


def compare_block(sheet, title, csv_rows, what):
    header, data = block(sheet, title)
    check(header == csv_rows[0], "%s: the workbook's columns are the CSV's" % what)
    check(len(data) == len(csv_rows) - 1, "%s: %d rows in the workbook, %d in the CSV"
          % (what, len(data), len(csv_rows) - 1))
    for i, (cells, fields) in enumerate(zip(data, csv_rows[1:])):
        for name, cell, text in zip(header, cells, fields):
            check(same_figure(cell, text), "%s row %d, %s: workbook %r, CSV %r"
                  % (what, i + 1, name, cell, text))


def check_chart(book_path, area, part, managers, rows):
    with zipfile.ZipFile(book_path) as z:
        chart = z.read("xl/charts/chart%d.xml" % part).decode()
    check("<c:lineChart>" in chart, "area %s: a line chart" % area)
    check(chart.count("<c:ser>") == len(managers), "area %s: one series per store" % area)
    for store, name in enumerate(managers, 1):
        check("Store %d (%s)" % (store, name) in chart, "area %s: series of store %d named"
              % (area, store))
        column = chr(ord("A") + store)
        check("'Area %s'!$%s$" % (area, column) in chart,
              "area %s: store %d's series reads its net worth column" % (area, store))
    check("Net worth per store, market area %s" % area in chart, "area %s: chart title" % area)
    check("<c:ptCount val=\"%d\"/>" % rows in chart or "Period" in chart,
          "area %s: the periods on the axis" % area)


def main():
    blaxexport, blaxsim, make_journal_tool, factors = sys.argv[1:5]
    try:
        import openpyxl
    except ImportError:
        print("openpyxl is missing (python3-openpyxl)")
        return SKIP
    if not os.path.exists(factors):
        print("no factor file at %s" % factors)
        return SKIP

    work = tempfile.mkdtemp(prefix="blax-export-")
    try:
        journal = make_journal(make_journal_tool, work, factors, DECISIONS, PERIODS)
        out = os.path.join(work, "out")
        book = os.path.join(out, "market.xlsx")
        done = run([blaxexport, "--journal", journal, "--csv", out, "--xlsx", book])
        check(done.returncode == 0, "blaxexport: " + done.stderr)
        check(sorted(os.listdir(out)) == ["area-A-decisions.csv", "area-A-results.csv",
                                          "area-B-decisions.csv", "area-B-results.csv",
                                          "market.xlsx"], "files written: %s" % os.listdir(out))

        # The results are blaxsim's, byte for byte; so are those of the exported decisions.
        sim = run([blaxsim, "--factors", factors, "--stores", "3", "--periods", str(PERIODS),
                   "--decisions", os.path.join(work, "decisions.csv")])
        check(sim.returncode == 0, "blaxsim: " + sim.stderr)
        with open(os.path.join(out, "area-A-results.csv")) as f:
            results_a = f.read()
        check(results_a == sim.stdout, "area A's results are blaxsim's")
        again = run([blaxsim, "--factors", factors, "--stores", "3", "--periods", str(PERIODS),
                     "--decisions", os.path.join(out, "area-A-decisions.csv")])
        check(again.returncode == 0 and again.stdout == sim.stdout,
              "blaxsim on the exported decisions computes the same market: " + again.stderr)
        results_b = rows_of(os.path.join(out, "area-B-results.csv"))
        check(len(results_b) == 1 + 3 * 2, "area B: opening and two periods of two stores")

        wb = openpyxl.load_workbook(book)
        check(wb.sheetnames == ["Area A", "Area B", "Ranking"], "sheets %s" % wb.sheetnames)
        check(wb["Area A"]["A1"].value ==
              "Market area A: 3 stores, a game of 26 periods, started 93/MAR/03 at 9:05",
              "area A's title: %r" % wb["Area A"]["A1"].value)
        check(wb["Area B"]["A1"].value ==
              "Market area B: 2 stores, a game of 26 periods, started 93/MAR/03 at 14:20",
              "area B's title: %r" % wb["Area B"]["A1"].value)
        for area, managers in (("A", ["Ann", "Ben", "Cy"]), ("B", ["Dora", "Ed"])):
            sheet = wb["Area " + area]
            results = rows_of(os.path.join(out, "area-%s-results.csv" % area))
            compare_block(sheet, "Results", results, "area %s results" % area)
            compare_block(sheet, "Decisions",
                          rows_of(os.path.join(out, "area-%s-decisions.csv" % area)),
                          "area %s decisions" % area)
            # The net worth table under the chart: every computation, every store.
            header, data = block(sheet, "Net worth")
            check(header == ["after period"] + ["Store %d (%s)" % (s, n)
                                                for s, n in enumerate(managers, 1)],
                  "area %s net worth columns %s" % (area, header))
            worth = results[0].index("netWorth")
            for line in results[1:]:
                computation, store = int(line[0]), int(line[2])
                check(same_figure(data[computation][store], line[worth]),
                      "area %s: net worth of store %d after computation %d"
                      % (area, store, computation))
            check_chart(book, area, 1 if area == "A" else 2, managers, len(data))

        # The ranking: each area's stores by their last net worth, a tie to the lower number.
        ranking = list(wb["Ranking"].iter_rows(values_only=True))
        check(list(ranking[0]) == ["area", "rank", "store", "manager", "net worth",
                                   "periods played", "game length", "finished"],
              "ranking columns %s" % (ranking[0],))
        for area, periods, stores in (("A", PERIODS, 3), ("B", 2, 2)):
            results = rows_of(os.path.join(out, "area-%s-results.csv" % area))
            worth = results[0].index("netWorth")
            last = [(float(r[worth]), int(r[2])) for r in results[1:] if int(r[0]) == periods]
            expected = sorted(last, key=lambda v: (-v[0], v[1]))
            got = [r for r in ranking[1:] if r[0] == area]
            check(len(got) == stores, "area %s: %d stores ranked" % (area, stores))
            for rank, (row, (value, store)) in enumerate(zip(got, expected), 1):
                check(row[1] == rank and row[2] == store and same_figure(row[4], repr(value)),
                      "area %s rank %d: %s, expected store %d with %r"
                      % (area, rank, row, store, value))
                check(row[5] == periods and row[6] == 26 and row[7] == "no",
                      "area %s rank %d: periods, length, finished %s" % (area, rank, row))

        # Only the area asked for.
        only = os.path.join(work, "only")
        done = run([blaxexport, "--journal", journal, "--area", "b", "--csv", only])
        check(done.returncode == 0 and sorted(os.listdir(only)) ==
              ["area-B-decisions.csv", "area-B-results.csv"], "--area b: %s" % done.stderr)

        # Replay: every computation of area A matches; another factor table is named.
        replay = run([blaxsim, "--replay", journal, "A", "--factors", factors])
        check(replay.returncode == 0 and replay.stdout ==
              "All %d computations of market area A match the journal.\n" % (PERIODS + 1),
              "replay: %r %r" % (replay.stdout, replay.stderr))
        changed = os.path.join(work, "CHANGED.DAT")
        with open(factors, "rb") as f:
            table = bytearray(f.read())
        table[6 * 136 + 2] ^= 0x01  # a low bit of F137, the opening cash
        with open(changed, "wb") as f:
            f.write(table)
        replay = run([blaxsim, "--replay", journal, "A", "--factors", changed])
        check(replay.returncode == 1, "replay with another table exits 1: %r" % replay.stdout)
        check(replay.stdout.startswith("Replay of market area A: ") and " differs: " in
              replay.stdout and "The factor table is not the one the market was played with"
              in replay.stdout, "replay names the difference and its cause: %r" % replay.stdout)

        # Refusals.
        garbage = os.path.join(work, "GARBAGE.DB")
        with open(garbage, "wb") as f:
            f.write(b"#" * 5000)
        for args, code, text in (
                (["--journal", os.path.join(work, "NONE.DB"), "--csv", out], 1,
                 "there is no such journal"),
                (["--journal", garbage, "--csv", out], 1, "the journal is damaged"),
                (["--journal", journal, "--area", "C", "--csv", out], 1,
                 "holds no computed market of area C"),
                (["--journal", journal, "--area", "Z", "--csv", out], 2,
                 "--area must be a letter A-G"),
                (["--journal", journal], 2, "say what to write"),
                (["--journal", journal, "--ods", "x.ods"], 2, "unknown option: --ods")):
            done = run([blaxexport] + args)
            check(done.returncode == code and text in done.stderr,
                  "blaxexport %s: exit %d, %r" % (args, done.returncode, done.stderr))
        replay = run([blaxsim, "--replay", garbage, "A", "--factors", factors])
        check(replay.returncode == 2 and "damaged" in replay.stderr,
              "replay of a damaged journal: %r" % replay.stderr)
        replay = run([blaxsim, "--replay", journal, "C", "--factors", factors])
        check(replay.returncode == 2 and "holds no market of area C" in replay.stderr,
              "replay of an area without a market: %r" % replay.stderr)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("blaxexport and replay: ok")
    return 0


if __name__ == "__main__":
    run_test(main)
