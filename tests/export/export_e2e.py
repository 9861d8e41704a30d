#!/usr/bin/env python3
"""blaxexport and blaxsim --replay on a journal of two markets: the CSV files against
blaxsim's own results and the exported decisions computed again by blaxsim, the workbook
read back with openpyxl (formats, frozen panes, widths) and with gnumeric's ssconvert (an
independent reader) against the CSV, its charts from the file's own parts, the ranking, and
the refusals.

Usage: export_e2e.py BLAXEXPORT BLAXSIM MAKE_JOURNAL BIFACTRS.DAT.  Exit code 77 (skipped)
when openpyxl, ssconvert or the factor file is missing."""

import csv
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

sys.dont_write_bytecode = True
from journal_fixture import SKIP, check, make_journal, run, run_test  # noqa: E402

# Store 3's staff change carries its department 2 past 254 (the computation keeps it there),
# store 2 borrows and repays, store 1 orders more than its cash (an emergency loan), and a
# margin of 99.9 comes back from the record a hair above the decimal.
DECISIONS = """period,store,marginPercent[1],goodsOrdered[2],saleItems[3],advertising,\
staffChangeDepts134,borrow,staffChangeDept2,repayLoan,goodsOrdered[4]
1,1,45,2500,3,900,2,0,0,0,2000
2,2,41.5,1800,0,350,-1,5000,0,0,2000
3,3,33.3,4100,9,1200,0,0,200,0,2000
4,2,99.9,1800,0,350,0,0,0,3000,2000
4,1,30,3000,1,1500,0,0,0,0,999999
5,1,30,3000,1,1500,0,0,0,0,2000
"""
PERIODS = 5
STORES = {"A": 3, "B": 2, "C": 3}


def rows_of(path):
    with open(path, newline="") as f:
        return list(csv.reader(f))


def same_figure(cell, text):
    """A workbook cell against a CSV field: numbers to the 16 digits a workbook keeps."""
    try:
        expected = float(text)
    except ValueError:
        return cell == text or (cell is None and text.strip() == "")
    if isinstance(cell, str):  # as ssconvert writes it out
        try:
            cell = float(cell)
        except ValueError:
            return False
    if not isinstance(cell, (int, float)):
        return False
    return abs(cell - expected) <= 1e-15 * max(1.0, abs(expected))


def sheet_rows(sheet):
    return [list(r) for r in sheet.iter_rows(values_only=True)]


def compare_table(rows, csv_rows, what):
    """A results or decisions sheet: the second heading row is the CSV's header, and every
    row after it holds the CSV's figures."""
    check(rows[1][:len(csv_rows[0])] == csv_rows[0], "%s: the second heading row is the CSV's"
          " header: %s" % (what, rows[1][:5]))
    data = [r for r in rows[2:] if r[0] is not None and r[0] != ""]
    check(len(data) == len(csv_rows) - 1, "%s: %d rows in the workbook, %d in the CSV"
          % (what, len(data), len(csv_rows) - 1))
    for i, (cells, fields) in enumerate(zip(data, csv_rows[1:])):
        for name, cell, text in zip(csv_rows[0], cells, fields):
            check(same_figure(cell, text), "%s row %d, %s: workbook %r, CSV %r"
                  % (what, i + 1, name, cell, text))


def chart_parts(book_path):
    """The charts' XML by the sheet they are drawn on."""
    with zipfile.ZipFile(book_path) as z:
        names = z.namelist()
        return {n: z.read(n).decode() for n in names if n.startswith("xl/charts/chart")}


def ssconvert_sheets(book, work):
    """Every sheet of the workbook as gnumeric's ssconvert reads it, written out as CSV with
    the raw figures: {sheet name: rows}."""
    prefix = os.path.join(work, "ss")
    done = subprocess.run(["ssconvert", "-S", "--export-type=Gnumeric_stf:stf_assistant",
                           "-O", "format=raw separator=, quoting-mode=auto", book,
                           prefix + ".%s.csv"], capture_output=True, text=True, timeout=120)
    check(done.returncode == 0, "ssconvert: " + done.stderr)
    sheets = {}
    for name in os.listdir(work):
        if name.startswith("ss.") and name.endswith(".csv"):
            sheets[name[3:-4]] = rows_of(os.path.join(work, name))
    return sheets


COLOURS = ["0072B2", "D55E00", "009E73", "CC79A7"]


def main():
    blaxexport, blaxsim, make_journal_tool, factors = sys.argv[1:5]
    try:
        import openpyxl
    except ImportError:
        print("openpyxl is missing (python3-openpyxl)")
        return SKIP
    if shutil.which("ssconvert") is None:
        print("ssconvert is missing (gnumeric)")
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
        check(sorted(os.listdir(out)) == ["area-%s-%s.csv" % (a, k) for a in "ABC"
                                          for k in ("decisions", "results")] + ["market.xlsx"],
              "files written: %s" % os.listdir(out))

        # The results are blaxsim's, byte for byte; so are those of the exported decisions,
        # for every area, and of the same file as a spreadsheet saves it ("CSV UTF-8": a
        # byte-order mark, CR LF).
        sim = run([blaxsim, "--factors", factors, "--stores", "3", "--periods", str(PERIODS),
                   "--decisions", os.path.join(work, "decisions.csv")])
        check(sim.returncode == 0, "blaxsim: " + sim.stderr)
        with open(os.path.join(out, "area-A-results.csv")) as f:
            results_a = f.read()
        check(results_a == sim.stdout, "area A's results are blaxsim's")
        # Area C was started over an earlier game of its area.
        for area, periods in (("A", PERIODS), ("B", 2), ("C", 3)):
            decisions = os.path.join(out, "area-%s-decisions.csv" % area)
            with open(os.path.join(out, "area-%s-results.csv" % area)) as f:
                results = f.read()
            with open(decisions, "rb") as f:
                saved = os.path.join(work, "saved-%s.csv" % area)
                with open(saved, "wb") as g:
                    g.write(b"\xef\xbb\xbf" + f.read().replace(b"\n", b"\r\n"))
            for path in (decisions, saved):
                again = run([blaxsim, "--factors", factors, "--area", area.lower(), "--stores",
                             str(STORES[area]), "--periods", str(periods), "--decisions", path])
                check(again.returncode == 0 and again.stdout == results,
                      "area %s: blaxsim on %s computes the journal's market: %s"
                      % (area, os.path.basename(path), again.stderr))
        # What the decisions set off: a clamped staff count, a loan repaid, an emergency loan.
        results = rows_of(os.path.join(out, "area-A-results.csv"))
        col = {name: k for k, name in enumerate(results[0])}
        by = {(int(r[0]), int(r[2])): r for r in results[1:]}
        check(by[(3, 3)][col["staffDept2"]] == "205" and by[(4, 3)][col["staffDept2"]] == "254" and
              by[(5, 3)][col["staffDept2"]] == "254",
              "store 3's department 2 staff held at 254: %s" % by[(4, 3)][col["staffDept2"]])
        check(float(by[(4, 1)][col["emergencyLoan"]]) > 0,
              "store 1 took an emergency loan in period 4")
        check(float(by[(2, 2)][col["notesPayable"]]) > float(by[(1, 2)][col["notesPayable"]]) >
              0 and float(by[(4, 2)][col["notesPayable"]]) < float(by[(3, 2)][col["notesPayable"]]),
              "store 2 borrowed in period 2 and repaid in period 4")

        # The workbook: a summary sheet per area, then each area's results and decisions.
        wb = openpyxl.load_workbook(book)
        check(wb.sheetnames == ["Area A", "Area B", "Area C"] +
              ["Area %s %s" % (a, k) for a in "ABC" for k in ("results", "decisions")],
              "sheets %s" % wb.sheetnames)
        sheets = ssconvert_sheets(book, work)
        check(sorted(sheets) == sorted(wb.sheetnames), "ssconvert reads the sheets %s"
              % sorted(sheets))
        charts = chart_parts(book)
        check(len(charts) == 15, "five charts an area: %d" % len(charts))
        for area, managers, time in (("A", ["Ann", "Ben", "Cy"], "09:05"),
                                     ("B", ["Dora", "Ed"], "14:20"),
                                     ("C", ["Gus", "Hal", "Ida"], "16:30")):
            periods = {"A": PERIODS, "B": 2, "C": 3}[area]
            results = rows_of(os.path.join(out, "area-%s-results.csv" % area))
            decisions = rows_of(os.path.join(out, "area-%s-decisions.csv" % area))
            summary = wb["Area " + area]
            check(summary["A1"].value == "Market area %s: %d stores, a game of 26 periods, "
                  "started 2027-01-04 %s" % (area, len(managers), time),
                  "area %s's title: %r" % (area, summary["A1"].value))
            rows = sheet_rows(summary)
            # The ranking: by the last net worth, a tie to the lower store number.
            worth = results[0].index("netWorth")
            last = sorted((-float(r[worth]), int(r[2])) for r in results[1:]
                          if int(r[0]) == periods)
            start = next(i for i, r in enumerate(rows) if r[0] == "Rank")
            check(rows[start][:7] == ["Rank", "Store", "Manager", "Net worth", "Net profit",
                                      "Sales", "Market share"], "ranking headings %s" % rows[start])
            for rank, (value, store) in enumerate(last, 1):
                row = rows[start + rank]
                check(row[0] == rank and row[1] == store and row[2] == managers[store - 1] and
                      same_figure(row[3], repr(-value)), "area %s rank %d: %s" % (area, rank, row))
            check(summary.cell(start + 2, 4).number_format == "#,##0" and
                  summary.cell(start + 2, 7).number_format == "0.0%", "the ranking's formats")
            # Each chart: a line per store in the store's colour, its title and axis titles,
            # drawing the figures of the table below it, which are the journal's.
            for measure, field in (("Sales", "totalSales"), ("Gross margin", "grossMargin"),
                                   ("Net profit", "netProfit"), ("Net worth", "netWorth"),
                                   ("Market share", "marketShare")):
                title = "%s per store, market area %s" % (measure, area)
                xml = [x for x in charts.values() if title in x]
                check(len(xml) == 1, "a chart titled %r" % title)
                xml = xml[0]
                check("<c:lineChart>" in xml and xml.count("<c:ser>") == len(managers),
                      "%s: a line per store" % title)
                check("Period (start: the opening computation)" in xml and
                      ("Dollars" in xml or "Share of the market" in xml), "%s: axis titles" % title)
                for store, (name, colour) in enumerate(zip(managers, COLOURS), 1):
                    check("Store %d (%s)" % (store, name) in xml and
                          '<a:srgbClr val="%s"/>' % colour in xml,
                          "%s: store %d's line named and in %s" % (title, store, colour))
                heading = next(i for i, r in enumerate(rows) for c in r if c is not None and
                               str(c).startswith(measure + " ("))
                column = rows[heading].index(next(c for c in rows[heading] if c is not None and
                                                  str(c).startswith(measure + " (")))
                check(rows[heading + 1][column:column + 1 + len(managers)] ==
                      ["After period"] + ["Store %d (%s)" % (k, n)
                                          for k, n in enumerate(managers, 1)],
                      "%s: the table's headings" % title)
                index = results[0].index(field)
                for r in results[1:]:
                    computation, store = int(r[0]), int(r[2])
                    cells = rows[heading + 2 + computation]
                    check(cells[column] == ("start" if computation == 0 else computation) and
                          same_figure(cells[column + store], r[index]),
                          "%s: store %d after computation %d" % (title, store, computation))
            # The results and the decisions: the reports' wording, the CSV's names below it,
            # the figures formatted, the headings and the store and period columns frozen.
            for kind, table, frozen in (("results", results, "D3"), ("decisions", decisions, "C3")):
                sheet = wb["Area %s %s" % (area, kind)]
                compare_table(sheet_rows(sheet), table, "area %s %s" % (area, kind))
                compare_table(sheets["Area %s %s" % (area, kind)], table,
                              "ssconvert, area %s %s" % (area, kind))
                check(sheet.freeze_panes == frozen, "%s: frozen at %s" % (kind, sheet.freeze_panes))
            sheet = wb["Area %s results" % area]
            headings = {sheet.cell(2, c).value: c for c in range(1, sheet.max_column + 1)}
            for name, text, form in (("totalSales", "Total sales", "#,##0"),
                                     ("deptMarkupGap[2]", "Dept 2 markup gap", "0.00"),
                                     ("grossMarginPercent", "Gross margin (% of sales)", "0.0"),
                                     ("marketShare", "Market share", "0.0%"),
                                     ("staffDept2", "Staff for dept 2", "0")):
                c = headings[name]
                check(sheet.cell(1, c).value == text and sheet.cell(3, c).number_format == form,
                      "%s: headed %r, formatted %r" % (name, sheet.cell(1, c).value,
                                                       sheet.cell(3, c).number_format))
                letter = openpyxl.utils.get_column_letter(c)
                width = sheet.column_dimensions[letter].width
                check(width is not None and width >= max(len(w) for w in text.split()) + 1,
                      "%s: a column %s wide" % (name, width))
            sheet = wb["Area %s decisions" % area]
            check(sheet["C1"].value == "Dept 1 margin (%)" and sheet["C3"].number_format == "0.0"
                  and sheet["G3"].number_format == "#,##0", "the decisions' headings and formats")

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

        # Every line of the tools' help within 80 columns.
        for tool in (blaxexport, blaxsim):
            shown = run([tool, "--help"]).stdout.splitlines()
            check(shown and max(len(line) for line in shown) <= 80,
                  "%s --help: a line wider than 80 columns" % os.path.basename(tool))

        # Refusals.
        garbage = os.path.join(work, "GARBAGE.DB")
        with open(garbage, "wb") as f:
            f.write(b"#" * 5000)
        for args, code, text in (
                (["--journal", os.path.join(work, "NONE.DB"), "--csv", out], 1,
                 "there is no such journal"),
                (["--journal", garbage, "--csv", out], 1, "the journal is damaged"),
                (["--journal", journal, "--area", "D", "--csv", out], 1,
                 "holds no computed market of area D"),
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
        replay = run([blaxsim, "--replay", journal, "D", "--factors", factors])
        check(replay.returncode == 2 and "holds no market of area D" in replay.stderr,
              "replay of an area without a market: %r" % replay.stderr)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("blaxexport and replay: ok")
    return 0


if __name__ == "__main__":
    run_test(main)
