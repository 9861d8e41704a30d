#!/usr/bin/env python3
"""W (why) and the decision form's forecast (F9) of BLAX31 in a real terminal (tmux,
80 x 25): a fresh filebase and a new market of two stores.

  1. W on the main screen shows both pages of the explanation of the opening computation;
     on the departments page the sales of every reason add up to each department's sales
     as shown; End returns to the main screen as it was.
  2. In the form, with a margin entered and another half typed, F9 shows the forecast and
     W its explanation; End returns to the forecast, End again to the form as it was, the
     half-typed field included. The period then ended with the same decisions brings what
     the forecast said: the operating statement's sales and the balance sheet's net worth.
  3. After a save, BLAX31 --no-forecast continues the market: W shows the same
     explanation of the last period as before the save, from the market's journal; the
     form's key says that the forecast is off, and F9 (and Alt+9) say so on the message
     line.
  4. Without its journal the continued market says on W that it has no entry for the
     period.

Usage: explain_e2e.py BLAX31 BLAXINIT BIFACTRS.DAT.  Exit code 77 (skipped) when tmux or
the factor file is missing."""

import os
import sys

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from blax_terminal import at, check, without_clock  # noqa: E402
from blax_game import in_new_game_directory  # noqa: E402
from blax_game import (continue_market, new_market, quit_and_save, # noqa: E402
                       start_game, wait_for_field)

MAIN = "Impact of Decisions in Previous Period"
# The departments page: each department's cell, value in six columns and sales in six.
CELL_COLUMNS = [23 + 14 * d for d in range(4)]
# Rows whose sales column adds up to the sales (row 20): the base demand, the effects, thin
# stock, negative demand, stock-outs and the sale-item markdown.
REASON_ROWS = [5] + list(range(7, 16)) + [18, 19]


def number(text):
    text = text.strip()
    return int(text) if text else 0


def check_sales_add_up(rows):
    for d, column in enumerate(CELL_COLUMNS, 1):
        sales = number(at(rows, column + 7, 20, 6))
        reasons = [number(at(rows, column + 7, row, 6)) for row in REASON_ROWS]
        check(sales > 0, "department %d sells" % d, rows)
        # Each shown line is rounded to the dollar.
        check(abs(sum(reasons) - sales) <= len(REASON_ROWS) // 2,
              "department %d: the reasons add up to %d, the sales are %d"
              % (d, sum(reasons), sales), rows)


def open_screen(t, key, title):
    t.keys(key)
    return t.wait_until(lambda rows: title in rows[0], "the screen %r" % title)


def back_to(t, screen, what):
    """End, and the screen as it was (the clock's row aside)."""
    t.keys("End")
    return t.wait_until(lambda rows: without_clock(rows) == without_clock(screen), what)


def explain_and_forecast(game, workdir, socket):
    t = start_game(game, workdir, socket, after_blaxinit=True)
    try:
        new_market(t, ["Ann", "Ben"])
        t.keys("F1")
        main = t.wait_until(lambda rows: rows[18][34] == "1", "store 1 selected")

        rows = open_screen(t, "w", " WHY - DEPARTMENTS ")
        check("to RETURN to Main Menu," in rows[24] and "PGDN" in rows[24], "legend", rows)
        for label in ("BASE DEMAND", "MARKUP, YOURS/MARKET", "PRICE", "ADVERTISING",
                      "PROMOTIONS", "SALE ITEMS", "SALE-ITEMS MIX", "SATISFACTION 1,3,4",
                      "DEPT 2 STAFF LOAD", "THIN STOCK, HEADROOM", "DEMAND", "GOODS AVAILABLE",
                      "STOCK-OUTS", "SALE-ITEMS MARKDOWN", "SALES", "MARKDOWN OF EXCESS",
                      "SHRINKAGE"):
            check(any(row.startswith(" " + label + " ") for row in rows), "line %r" % label,
                  rows)
        check(at(rows, 2, 3, 9) == "PERIOD  1", "the period explained", rows)
        check(rows[22].strip() ==
              "NET PROFIT VS AVERAGE: NO REASON STANDS OUT, THE STORES ARE ALIKE",
              "foot line of a market of equal stores", rows)
        check_sales_add_up(rows)
        rows = open_screen(t, "NPage", " WHY - THE STORE ")
        for label in ("STAFFING AND HOURS", "LOANS AND INTEREST", "EMERGENCY LOAN",
                      "AGAINST THE MARKET'S AVERAGE", "NET PROFIT"):
            check(label in "".join(rows), "line %r" % label, rows)
        back_to(t, main, "the main screen as it was before W")

        # The form: margin 45 in department 1 entered, "3" typed on row 6.
        t.keys("i")
        rows = t.wait_for("D E C I S I O N S")
        check(at(rows, 60, 23, 13) == " F9  FORECAST", "the forecast key", rows)
        t.keys("Enter")
        wait_for_field(t, 0)
        t.type("45")
        t.keys("Enter")
        wait_for_field(t, 1)
        t.type("3")
        form = t.wait_until(lambda rows: at(rows, 72, 6, 1) == "3", "the typed 3")

        rows = open_screen(t, "F9", " FORECAST ")
        check("RIVALS ARE ASSUMED TO KEEP THEIR LAST PERIOD'S DECISIONS." in "".join(rows),
              "the forecast says what it assumes", rows)
        check("to RETURN to Decisions," in rows[24], "forecast legend", rows)
        projected_sales = number(at(rows, 41, 5, 12))
        projected_worth = number(at(rows, 41, 9, 12))
        check(projected_sales != number(at(rows, 30, 5, 11)), "the margin changes the sales",
              rows)
        forecast = rows
        rows = open_screen(t, "w", " WHY - DEPARTMENTS ")
        check(at(rows, 2, 3, 19) == "FORECAST, PERIOD  1", "explanation of the forecast", rows)
        check("to RETURN to Forecast," in rows[24], "legend back to the forecast", rows)
        check_sales_add_up(rows)
        back_to(t, forecast, "the forecast as it was")
        back_to(t, form, "the form as it was, the typed 3 in its field")
        t.keys("BSpace", "Enter")
        wait_for_field(t, 2)
        t.keys("End")
        t.wait_for(MAIN)

        # The period with the same decisions.
        for s in (1, 2):
            t.keys("F%d" % s, "F10")
            t.wait_for("Decision Data for Store No. %d now READY for COMPUTE ..." % s)
        t.keys("End")
        t.wait_for("Decision Evaluation for Period  1 now Completed for Review.")
        t.keys("x")
        t.wait_gone("now Completed for Review.")
        t.keys("F1")
        t.wait_until(lambda rows: rows[18][34] == "1", "store 1 selected")
        rows = open_screen(t, "o", " OPERATING STATEMENT ")
        check(number(at(rows, 16, 4, 6)) == projected_sales,
              "sales as forecast: %d" % projected_sales, rows)
        t.keys("End")
        t.wait_for(MAIN)
        rows = open_screen(t, "b", " BALANCE SHEET ")
        check(number(at(rows, 61, 18, 6)) == projected_worth,
              "net worth as forecast: %d" % projected_worth, rows)
        t.keys("End")
        t.wait_for(MAIN)
        rows = open_screen(t, "w", " WHY - DEPARTMENTS ")
        check(at(rows, 2, 23, 36) == "NET PROFIT VS AVERAGE, MAIN REASON: ",
              "the foot line names a reason once the stores differ", rows)
        explained = rows
        t.keys("End")
        t.wait_for(MAIN)
        quit_and_save(t, "y")
        return explained
    finally:
        t.close()


def continued(game, workdir, socket, explained):
    t = start_game([game, "--no-forecast"], workdir, socket)
    try:
        continue_market(t, "A")
        t.keys("F1")
        t.wait_until(lambda rows: rows[18][34] == "1", "store 1 selected")
        rows = open_screen(t, "w", " WHY - DEPARTMENTS ")
        check(rows[2:23] == explained[2:23],
              "the continued market explains its last period as before the save", rows)
        t.keys("End")
        t.wait_for(MAIN)
        t.keys("i")
        rows = t.wait_for("D E C I S I O N S")
        check(at(rows, 60, 23, 17) == " F9  FORECAST OFF", "the key says it is off", rows)
        t.keys("F9")
        t.wait_for("The forecast is switched off for this run.")
        t.keys("x")  # dismissed; the form waits for Enter, End or Esc again
        t.wait_gone("The forecast is switched off for this run.")
        t.keys("M-9")  # Alt+9, for terminals that keep F9 for themselves
        t.wait_for("The forecast is switched off for this run.")
        t.keys("End")
        t.wait_for(MAIN)
        quit_and_save(t, "n")
    finally:
        t.close()


def without_journal(game, workdir, socket):
    for name in os.listdir(workdir):
        if name.startswith("BIJOURNL.DB"):
            os.remove(os.path.join(workdir, name))
    t = start_game(game, workdir, socket)
    try:
        continue_market(t, "A")
        t.keys("F1")
        t.wait_until(lambda rows: rows[18][34] == "1", "store 1 selected")
        t.keys("w")
        rows = t.wait_for("No reasons kept for period  1: the market's journal has no entry for it.")
        check(rows[24].rstrip().endswith("***"), "the message waits for a key", rows)
        t.keys("x")
        t.wait_gone("No reasons kept")
        quit_and_save(t, "n")
    finally:
        t.close()


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    game, blaxinit, factors = sys.argv[1:]

    def sessions(workdir, socket):
        explained = explain_and_forecast(game, workdir, socket)
        continued(game, workdir, socket, explained)
        without_journal(game, workdir, socket)

    return in_new_game_directory("blax31-explain", {"BIFACTRS.DAT": factors}, sessions, blaxinit)


if __name__ == "__main__":
    sys.exit(main())
