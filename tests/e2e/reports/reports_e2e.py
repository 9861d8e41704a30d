#!/usr/bin/env python3
"""The reports of BLAX31 in a real terminal (tmux, 80 x 25): a fresh filebase, a new market
of 2, 3 or 4 stores, decisions typed into the form for every store, two periods ended; then
for one store each screen report (B, C, G, O, N, S, P) and the printed report (R) is opened
and read back; after a save, the market is continued in a new run and every report must
show what it showed before.

The expected figures come from outside the program's report code: after the session is
saved, the store, decision and history records are decoded from the filebase files
byte by byte, and the same decisions run through blaxsim must give the same store records.

With "offline" in place of the store count: a new market whose printer is not ready.

Usage: reports_e2e.py 2|3|4|offline BLAX31 BLAXINIT BLAXSIM BIFACTRS.DAT
Exit code 77 (skipped) when tmux or the factor file is missing."""

import csv
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from blax_terminal import SKIP, at, check, style_at, tmux_missing, without_clock  # noqa: E402
from blax_game import (continue_market, enter_decisions, new_market, quit_and_save, run_blaxinit,  # noqa: E402
                       start_game)
from blax_files import (decision_records, history_records, real6,  # noqa: E402
                        store_records)
from blax_format import fixed, integer  # noqa: E402

MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"]
NAMES = ["Alice Avery", "Bob Brown", "Carol Chen", "Dmitri Sixteen12"]  # 16: the longest

# Decisions typed per (period, store); fields left out are skipped with Enter and keep the
# value from before. Chosen so that the stores differ and every kind of field is used.
DECISIONS = {
    (1, 1): {"marginPercent[1]": "40.5", "marginPercent[2]": "36", "marginPercent[3]": "44",
             "marginPercent[4]": "38", "goodsOrdered[1]": "4200", "goodsOrdered[2]": "2300",
             "goodsOrdered[3]": "3100", "goodsOrdered[4]": "2900", "saleItems[1]": "2",
             "saleItems[2]": "1", "saleItems[3]": "3", "saleItems[4]": "0",
             "advertising": "800", "promotionsPercent": "1.5", "staffChangeDept2": "1",
             "staffChangeDepts134": "-2", "borrow": "1000"},
    (1, 2): {"marginPercent[1]": "37", "marginPercent[2]": "33.5", "marginPercent[4]": "35",
             "goodsOrdered[1]": "3800", "goodsOrdered[3]": "2800", "saleItems[1]": "1",
             "saleItems[2]": "2", "saleItems[4]": "4", "advertising": "500",
             "promotionsPercent": "2.0", "staffChangeDepts134": "1", "repayLoan": "500"},
    (1, 3): {"marginPercent[1]": "42", "goodsOrdered[2]": "2600", "saleItems[3]": "5",
             "advertising": "1200", "staffChangeDept2": "-1", "borrow": "2500"},
    (1, 4): {"marginPercent[4]": "44", "advertising": "0", "saleItems[2]": "9"},
    (2, 4): {"goodsOrdered[4]": "0", "promotionsPercent": "0"},
    (2, 1): {"marginPercent[3]": "41.5", "goodsOrdered[1]": "4000", "saleItems[1]": "0",
             "staffChangeDept2": "0", "staffChangeDepts134": "0", "borrow": "0"},
    (2, 2): {"goodsOrdered[2]": "2500", "advertising": "650", "repayLoan": "0"},
    (2, 3): {"marginPercent[2]": "30", "advertising": "900", "staffChangeDept2": "0",
             "borrow": "0"},
}
PERIODS = 2
REPORTS = [("b", " BALANCE SHEET "), ("c", " CASH MANAGEMENT "), ("g", " GENERAL REPORT "),
           ("o", " OPERATING STATEMENT "), ("n", " NET WORTH COMPARISON "),
           ("s", " SHARE OF MARKET "), ("p", " PAST PERFORMANCE ")]


def fmt(v):
    return fixed(v, 6, 0)


def check_at(rows, column, row, text, what):
    shown = at(rows, column, row, len(text))
    check(shown == text, "%s at (%d,%d): expected %r, shown %r" % (what, column, row, text, shown),
          rows)


def check_items(rows, items, what):
    for column, row, text in items:
        check_at(rows, column, row, text, what)


def check_header(rows, area, store, period, title, legend=True):
    check_at(rows, 2, 1, " BLAX INC. ", "header")
    check_at(rows, 14, 1, "MARKET AREA", "header")
    check_at(rows, 26, 1, area, "area letter")
    check_at(rows, 30, 1, "STORE No", "header")
    check_at(rows, 39, 1, str(store), "store number")
    check_at(rows, 43, 1, "PERIOD", "header")
    check_at(rows, 51, 1, "%2d" % period, "period")
    check_at(rows, 78 - len(title), 1, title, "title")
    if legend:
        check_at(rows, 1, 25, " PRESS  END  to RETURN to Main Menu,  PRESS  ESC  to QUIT BLAX.",
                 "return legend")


def open_report(t, key, title):
    t.keys(key)
    return t.wait_until(lambda rows: title in rows[0] and "to RETURN to Main Menu" in rows[24],
                        "the report %r" % title)


def back_to_main(t, main_screen):
    """End leaves a report for the main screen, redrawn as it was before the report."""
    t.keys("End")
    t.wait_until(lambda rows: without_clock(rows) == without_clock(main_screen),
                 "the main screen as it was before the report")


def check_main_screen(rows, store, name):
    check_at(rows, 6, 3, " BLAX INC. ", "main screen")
    check_at(rows, 23, 3, "TOTAL SALES   GROSS MARGIN   NET PROFIT   NET WORTH", "main screen")
    check_at(rows, 52, 9, "BALANCE SHEET", "main screen")
    check_at(rows, 52, 21, "SHARE OF MARKET", "main screen")
    check_at(rows, 35, 19, str(store), "selected store")
    check_at(rows, 27, 21, name[:15], "selected manager")


# --- expected report bodies, from the decoded records ------------------------------------

def balance_sheet(sd):
    return [
        (21, 5, "ASSETS"),
        (26, 6, "CASH ................... " + fmt(sd["cash"])),
        (26, 7, "INVENTORY .............. " + fmt(sd["totalInventory"])),
        (26, 8, "FIXTURES & EQUIPMENT ... " + fmt(sd["fixturesEquipment"])),
        (26, 9, "ACCOUNTS RECEIVABLE .... " + fmt(sd["accountsReceivable"])),
        (26, 10, "TOTAL ASSETS ........... " + " " * 10 + fmt(sd["totalAssets"])),
        (21, 12, "LIABILITIES"),
        (26, 13, "ACCOUNTS PAYABLE ....... " + fmt(sd["accountsPayable"])),
        (26, 14, "NOTES PAYABLE .......... " + fmt(sd["notesPayable"])),
        (26, 15, "FIXED LIABILITIES ...... " + fmt(sd["fixedLiabilities"])),
        (26, 16, "TOTAL LIABILITIES ...... " + " " * 10 + fmt(sd["totalLiabilities"])),
        (21, 18, "NET WORTH ................... " + " " * 10 + fmt(sd["netWorth"])),
    ]


def cash_management(sd, dec, f111):
    dots = " . . . . . . . . . . . . ."
    items = [(2, 3, "TOTAL CASH AVAILABLE" + dots + "   " + fmt(sd["cash"])),
             (2, 5, "INVENTORY ADDITIONS - DEPT 1 ...... " + fmt(dec["goodsOrdered[1]"]))]
    for d in (2, 3, 4):
        items.append((2, 4 + d,
                      " " * 20 + "- DEPT %d ...... " % d + fmt(dec["goodsOrdered[%d]" % d])))
    items.append((2, 10, "OPERATING EXPENSES"))
    expenses = [("STAFF FOR DEPTS 1,3,4", sd["staffCostDepts134"] + sd["overtimeDepts134"]),
                ("STAFF FOR DEPT 2", sd["staffCostDept2"] + sd["overtimeDept2"]),
                ("ADVERTISING", sd["advertisingCost"]), ("PROMOTIONS", sd["promotionsCost"]),
                ("INTEREST CHARGES", sd["interestPaid"]), ("FIXED COSTS", sd["fixedCosts"]),
                ("OTHER VARIABLE COSTS", sd["otherExpenses"])]
    for i, (label, value) in enumerate(expenses):
        items += [(10, 11 + i, label), (38, 11 + i, fmt(value))]
    items += [(2, 19, "TOTAL CASH OUTLAY  . . . . . . . . . . . . . .   "
               + fmt(sd["totalCashOutlay"] + f111)),
              (2, 21, "EMERGENCY LOAN OUTSTANDING . . . . . . . . . .   "
               + fmt(sd["emergencyLoan"]))]
    return items


def general_report(sd):
    def row(label, total, field):
        text = label + (" " * 6 if total is None else fmt(sd[total]))
        return text + "".join(" " * 5 + fmt(sd["%s[%d]" % (field, d)]) for d in range(1, 5))

    def hours(minimum, needed):
        return sd[needed] if sd[needed] > sd[minimum] else sd[minimum]

    return [
        (27, 5, " TOTAL     DEPT 1     DEPT 2     DEPT 3     DEPT 4"),
        (2, 7, row("MARKETING LOSS ($)       ", "totalMarketingLoss", "deptMarketingLoss")),
        (2, 8, row("STOCK OUTS ($)           ", "totalStockOuts", "deptStockOuts")),
        (2, 9, row("INVENTORY ($)            ", "totalInventory", "inventory")),
        (2, 10, row("EST. ANNUAL STOCK TURNS  ", None, "deptStockTurns")),
        (38, 12, "HOURS      CUSTOMER"),
        (26, 13, "STAFFING    WORKED     SATISFACTION INDEX"),
        (11, 15, "DEPT. 1,3,4       " + integer(sd["staffDepts134"], 2) + " " * 6
         + fixed(hours("minimumHoursDepts134", "hoursNeededDepts134"), 7, 2) + " " * 10
         + fixed(sd["satisfactionDepts134"], 5, 3)),
        (11, 16, "DEPT. 2           " + integer(sd["staffDept2"], 2) + " " * 6
         + fixed(hours("minimumHoursDept2", "hoursNeededDept2"), 7, 2) + " " * 10
         + fixed(sd["satisfactionDept2"], 5, 3)),
        (11, 19, "NET WORTH TO FIXED ASSETS RATIO ....   "
         + fixed(sd["netWorthToFixedAssets"], 5, 3)),
        (11, 20, "$ SALES PER SQUARE FEET ............  " + fixed(sd["salesPerSquareFoot"], 6, 3)),
        (11, 21, "NUMBER OF CUSTOMERS ................   " + integer(sd["customerCount"], 5)),
    ]


EXPENSE_ROWS = [("- DEPT 1,3,4 STAFF      ", "staffCostDepts134"),
                ("- DEPT 1,3,4 OVERTIME   ", "overtimeDepts134"),
                ("- DEPT 2 STAFF          ", "staffCostDept2"),
                ("- DEPT 2 OVERTIME       ", "overtimeDept2"),
                ("- ADVERTISING           ", "advertisingCost"),
                ("- PROMOTIONS            ", "promotionsCost"),
                ("- INTEREST PAID         ", "interestPaid"),
                ("- OTHER EXPENSES        ", "otherExpenses")]
EXPENSE_PERCENTS = ["staffCostDepts134Percent", "overtimeDepts134Percent",
                    "staffCostDept2Percent", "overtimeDept2Percent", "advertisingPercent",
                    "promotionsPercentOfSales", "interestPercent", "otherExpensesPercent"]


def controllable_percent(sd):
    total = 0.0
    for name in EXPENSE_PERCENTS:
        total += sd[name]
    return total


def operating_statement(sd):
    def p(v):
        return " " + fixed(v, 4, 1)

    sales = fmt(sd["totalSales"]) + " 100.0" + "".join(
        "  " + fmt(sd["deptSales[%d]" % d]) + p(sd["deptSalesPercent[%d]" % d])
        for d in range(1, 5))
    cost = (fmt(sd["totalCostOfGoods"]) + "  " + fixed(sd["costOfGoodsPercent"], 4, 1) + "  "
            + fmt(sd["deptCostOfGoods[1]"])
            + "".join(" " * 7 + fmt(sd["deptCostOfGoods[%d]" % d]) for d in (2, 3, 4)))
    margin = (fmt(sd["grossMargin"]) + "  " + fixed(sd["grossMarginPercent"], 4, 1) + "".join(
        "  " + fmt(sd["deptGrossMargin[%d]" % d]) + p(sd["deptGrossMarginPercent[%d]" % d])
        for d in range(1, 5)))
    items = [(16, 3, " TOTAL    %   DEPT 1   %   DEPT 2   %   DEPT 3   %   DEPT 4   %"),
             (2, 4, "SALES"), (16, 4, sales), (2, 5, "COST OF GOODS"), (16, 5, cost),
             (2, 6, "GROSS MARGIN"), (16, 6, margin), (65, 8, "<== % OF SALES"),
             (2, 8, "CONTROLLABLE EXPENSES ")]
    for i, (label, field) in enumerate(EXPENSE_ROWS):
        items.append((24, 8 + i, label + fmt(sd[field]) + " " * 5
                      + fixed(sd[EXPENSE_PERCENTS[i]], 4, 1)))
    items += [
        (24, 16, "- T O T A L             " + fmt(sd["totalExpenses"] - sd["fixedCosts"])
         + " " * 5 + fixed(controllable_percent(sd), 4, 1)),
        (2, 17, "NON CONTROLLABLE EXPENSES "),
        (28, 17, " " * 20 + fmt(sd["fixedCosts"]) + " " * 5 + fixed(sd["fixedCostsPercent"], 4, 1)),
        (2, 18, "TOTAL EXPENSES  . . . . . "),
        (28, 18, ". . . . . . . . . . " + fmt(sd["totalExpenses"]) + " " * 5
         + fixed(sd["totalExpensesPercent"], 4, 1)),
        (2, 20, "NET OPERATING MARGIN      "),
        (28, 20, " " * 20 + fmt(sd["netOperatingMargin"]) + " " * 5
         + fixed(sd["netOperatingMarginPercent"], 4, 1)),
        (2, 21, "OTHER INCOME              "),
        (28, 21, " " * 20 + fmt(sd["otherIncome"]) + " " * 5
         + fixed(sd["otherIncomePercent"], 4, 1)),
        (2, 22, "TOTAL NET PROFIT/LOSS   . "),
        (28, 22, ". . . . . . . . . . " + fmt(sd["netProfit"]) + " " * 5
         + fixed(sd["netProfitPercent"], 4, 1)),
    ]
    return items


def net_worth_comparison(stores):
    items = [(12, 7, "STORE No."), (12, 9, "NET PROFIT ................."),
             (12, 10, "NET PROFIT AS % OF SALES ..."), (12, 12, "ASSETS ....................."),
             (12, 13, "LIABILITIES ................"), (12, 15, "NET WORTH ..................")]
    for t, sd in enumerate(stores, 1):
        x = 10 * t + 34
        percent = sd["netProfitPercent"] if sd["netProfit"] >= 0 else 0.0
        items += [(x, 7, "    %d " % t), (x, 9, fmt(sd["netProfit"])),
                  (x, 10, "  " + fixed(percent, 4, 1)), (x, 12, fmt(sd["totalAssets"])),
                  (x, 13, fmt(sd["totalLiabilities"])), (x, 15, fmt(sd["netWorth"]))]
    for t in range(len(stores) + 1, 5):  # no column for a store the market does not have
        items += [(10 * t + 34, row, " " * 6) for row in (7, 9, 10, 12, 13, 15)]
    return items


def share_of_market(stores, decisions):
    items = [(18, 4, "--- MARKET SHARE % BY DEPT ---"), (64, 4, "SALES ITEMS"),
             (2, 6, "STORE   %TOTAL  DEPT 1  DEPT 2  DEPT 3  DEPT 4  $ADVERT.    [1] [2] [3] [4]")]
    for t, (sd, dec) in enumerate(zip(stores, decisions), 1):
        y = 2 * t + 6
        text = fixed(sd["marketShare"] * 100, 5, 1) + "   "
        text += "".join(fixed(sd["deptMarketSharePercent[%d]" % d], 5, 1) + "   "
                        for d in range(1, 5))
        text += fmt(sd["advertisingCost"]) + " " * 6
        text += "   ".join(str(dec["saleItems[%d]" % d]) for d in range(1, 5))
        items += [(3, y, " %d " % t), (11, y, text)]
    for t in range(len(stores) + 1, 5):
        items.append((1, 2 * t + 6, " " * 79))
    return items


HISTORY_GROUPS = [(3, "storeNetProfit", 6, 0, [(3, "NET"), (4, "PROFIT")]),
                  (7, "storeSales", 6, 0, [(7, "SALES")]),
                  (11, "storeNetWorth", 6, 0, [(11, "NET"), (12, "WORTH")]),
                  (15, "storeGrossMargin", 6, 0, [(15, "GROSS"), (16, "MARGIN")]),
                  (19, "storeShareOfSales", 5, 1, [(19, "SHARE OF"), (20, "SALES")])]


def past_performance(history, store_count, period):
    n = min(period, 6)
    items = []
    for first_row, field, width, decimals, labels in HISTORY_GROUPS:
        items += [(2, row, label) for row, label in labels]
        shift = 1 if field == "storeShareOfSales" else 0
        for t in range(1, 5):
            y = first_row + t - 1
            if t > store_count:
                items.append((13, y, " " * 60))  # the row of an absent store stays empty
                continue
            items.append((13, y, " %d " % t))
            for p in range(1, n + 1):
                value = history[p - 1]["%s[%d]" % (field, t)]
                items.append((10 * p + 11 + shift, y, fixed(value, width, decimals)))
            for p in range(n + 1, 7):  # no column for a period not yet played
                items.append((10 * p + 11 + shift, y, " " * width))
    items.append((2, 23, "GRAND TOTAL SALES"))
    for p in range(1, n + 1):
        items.append((10 * p + 11, 23, fmt(history[p - 1]["marketTotalSales"])))
    return items


def check_highlights(cells, store, store_count):
    """The selected store's figures stand out; the other stores' are in the plain text
    attribute; every store label is in the label attribute."""
    plain = style_at(cells["n"], 12, 9)  # "NET PROFIT ..."
    check(style_at(cells["n"], 12, 7) != plain, "the heading STORE No. is highlighted")
    for report, position in [("n", lambda t: (10 * t + 34 + 5, 9)),  # net profit's last digit
                             ("s", lambda t: (15, 2 * t + 6))]:      # %TOTAL's last digit
        label_style = None
        for t in range(1, store_count + 1):
            style = style_at(cells[report], *position(t))
            if t == store:
                check(style != plain, "%s report: store %d (selected) is highlighted"
                      % (report, t))
            else:
                check(style == plain, "%s report: store %d (not selected) is plain text: %r, %r"
                      % (report, t, style, plain))
            label = (10 * t + 34 + 4, 7) if report == "n" else (4, 2 * t + 6)
            if label_style is None:
                label_style = style_at(cells[report], *label)
                check(label_style not in (plain, style_at(cells[report], *position(store))),
                      "%s report: the store labels have their own attribute" % report)
            check(style_at(cells[report], *label) == label_style,
                  "%s report: store %d's label attribute" % (report, t))


# --- the printed report ------------------------------------------------------------------

EPSON = [b"\x1b@", b"\x1bE\x1bG", b"\x1bF\x1bH", b"\x1bW1", b"\x1b@\x0f\x1bQ\x84", b"\x1b0",
         b"\x0c"]
HP = [b"\x1bE", b"\x1b(s3B", b"\x1b(s0B", b"\x1b(s5H", b"\x1b&a132M\x1b(s20H",
      b"\x1b(s20H\x1b(s8V\x1b&l6C", b"\x1b&l0H"]


def strip_codes(data, codes):
    # Longest first, so that a sequence is never taken apart by a shorter one in it.
    for code in sorted(codes, key=len, reverse=True):
        data = data.replace(code, b"")
    return data


def printed_lines(sd, dec, stores, names, history, f111, area, store, period, start, hhmm):
    """A selection of the page's lines, by line number, built from the records."""
    yy, mm, dd = start.tm_year % 100, start.tm_mon, start.tm_mday
    name = names[store - 1].ljust(16)
    lines = {
        1: "   BLAX INC." + " " * 50 + "DATE  %02d/%s/%02d" % (yy, MONTHS[mm - 1], dd),
        2: [" MARKET AREA " + area + " " * 10 + "MANAGER    " + name + " " * 11 + "TIME      "
            + "%2d:%02d" % hm for hm in hhmm],
        3: " STORE No. %d" % store + " " * 12 + "PERIOD    " + "%2d" % period,
        4: " " * 26 + "STATUS REPORT",
        7: " " + "-" * 39 + "+" + "-" * 42 + "+" + "-" * 48,
        11: " " * 8 + "MARGIN (%) DEPT 1   " + fixed(dec["marginPercent[1]"], 4, 1) + " " * 8
            + "| ASSETS" + " " * 35 + "| TOTAL CASH AVAILABLE" + " " * 13 + fmt(sd["cash"]),
        15: " GOODS ORDERED ($) DEPT 1 " + fmt(dec["goodsOrdered[1]"]) + " " * 8
            + "|   ACCOUNTS RECEIVABLE   " + fmt(sd["accountsReceivable"]) + " " * 11 + "|"
            + " " * 18 + "DEPT 3   " + fmt(dec["goodsOrdered[3]"]),
        19: " No. OF SALE ITEMS DEPT 1" + " " * 6 + integer(dec["saleItems[1]"], 1) + " " * 8
            + "|   ACCOUNTS PAYABLE" + " " * 6 + fmt(sd["accountsPayable"]) + " " * 11
            + "|    STAFF - DEPTS 1,3,4   " + fmt(sd["staffCostDepts134"] + sd["overtimeDepts134"]),
        24: " PROMOTIONS AS % OF SALES   " + fixed(dec["promotionsPercent"], 4, 1) + " " * 8
            + "| NET WORTH" + " " * 22 + fmt(sd["netWorth"]) + " " * 4 + "|    FIXED COSTS"
            + " " * 11 + fmt(sd["fixedCosts"]),
        25: "   STAFFING CHANGE DEPT 2" + " " * 4 + integer(dec["staffChangeDept2"], 3) + " " * 8
            + "|" + " " * 42 + "|    OTHER VARIABLE COSTS  " + fmt(sd["otherExpenses"]),
        27: " " * 15 + "BORROW ($) " + fmt(dec["borrow"]) + " " * 8 + "|" + " " * 42
            + "| TOTAL CASH OUTLAY" + " " * 16 + fmt(sd["totalCashOutlay"] + f111),
        33: " SALES" + " " * 11 + fmt(sd["totalSales"]) + "   100.0" + "".join(
            " " * 8 + fmt(sd["deptSales[%d]" % d]) + "   "
            + fixed(sd["deptSalesPercent[%d]" % d], 5, 1)
            for d in range(1, 5)),
        36: " MARKET SHARE" + " " * 13 + fixed(sd["marketShare"] * 100, 5, 1) + "".join(
            " " * 17 + fixed(sd["deptMarketSharePercent[%d]" % d], 5, 1) for d in range(1, 5)),
        47: " " * 32 + "- T O T A L" + " " * 18 + fmt(sd["totalExpenses"] - sd["fixedCosts"])
            + "    " + fixed(controllable_percent(sd), 4, 1) + " " * 8 + "NET MARGIN" + " " * 14
            + fmt(sd["netOperatingMargin"]) + "    " + fixed(sd["netOperatingMarginPercent"], 4, 1),
        49: " " * 10 + "TOTAL EXPENSES  . . . . . . . . . . . . . ." + " " * 8
            + fmt(sd["totalExpenses"]) + "    " + fixed(sd["totalExpensesPercent"], 4, 1) + " " * 8
            + "TOTAL NET PROFIT" + " " * 8 + fmt(sd["netProfit"]) + "    "
            + fixed(sd["netProfitPercent"], 4, 1),
        50: " " + "-" * 91 + "+" + "-" * 39,
        54: " STORE No.  MANAGER" + " " * 11 + "PROFIT" + " " * 8 + "SALES" + " " * 9 + "WORTH"
            + " " * 8 + "MARGIN" + " " * 7 + "OF SALES|",
    }
    h = history[0]
    for t in range(1, len(stores) + 1):
        lines[55 + t] = (" " * 4 + str(t) + " " * 5 + names[t - 1].ljust(16) + " " * 4
                         + fmt(h["storeNetProfit[%d]" % t]) + " " * 7
                         + fmt(h["storeSales[%d]" % t]) + " " * 8
                         + fmt(h["storeNetWorth[%d]" % t]) + " " * 8
                         + fmt(h["storeGrossMargin[%d]" % t]) + " " * 8
                         + fixed(h["storeShareOfSales[%d]" % t], 5, 1) + "  |")
    after = 56 + len(stores)
    lines[after] = " " * 92 + "|"
    lines[after + 1] = ("  GRAND TOTAL SALES" + " " * 24 + fmt(h["marketTotalSales"]) + " " * 43
                        + "|")
    return lines


def check_printed(workdir, family, expected, area, store, period, store_count):
    codes = HP if family == "hp" else EPSON
    with open(os.path.join(workdir, "BLAXPRN.PRN"), "rb") as f:
        data = f.read()
    reset, bold_on, bold_off, wide, pitch, spacing, page_end = codes
    raw = data.split(b"\r\n")
    # Where the control sequences stand: the header's bold and wide print, the body's pitch
    # and spacing on a line of their own, and page end and reset after the last line end.
    for number, ok in [(1, raw[0].startswith(reset + b"   BLAX INC.")),
                       (2, raw[1].startswith(bold_on + b" MARKET AREA ")
                        and bold_off + b"TIME      " in raw[1]),
                       (3, raw[2].startswith(bold_on + b" STORE No. ")),
                       (4, raw[3] == bold_off + wide + b" " * 26 + b"STATUS REPORT"),
                       (5, raw[4] == pitch + spacing),
                       (len(raw), raw[-1] == page_end + reset)]:
        check(ok, "%s control sequences on printed line %d: %r" % (family, number,
                                                                   raw[number - 1]))
    other = EPSON if family == "hp" else HP
    check(other[4] not in data, "no body sequence of the other printer family")
    text_name = "REPORT-%s-S%d-P%02d.TXT" % (area, store, period)
    with open(os.path.join(workdir, text_name), "rb") as f:
        copy = f.read()
    plain = strip_codes(data, codes).replace(b"\r\n", b"\n")
    check(plain == copy, "the text copy %s is the printed page without its control sequences"
          % text_name)
    lines = copy.decode("ascii").split("\n")
    check(len(lines) >= 61, "the page has %d lines" % len(lines))
    for number, text in expected.items():
        shown = lines[number - 1]
        ok = shown in text if isinstance(text, list) else shown == text
        check(ok, "printed line %d:\n  expected %r\n  printed  %r" % (number, text, shown))
    # Competition lines only for the stores of the market.
    for t in range(store_count + 1, 5):
        check(not any(line.startswith("    %d     " % t) for line in lines),
              "no competition line for store %d, which the market does not have" % t)


# --- the session -------------------------------------------------------------------------

def new_market_decisions(factors):
    values = {"marginPercent[%d]" % d: factor(factors, 149 + d) for d in range(1, 5)}
    values.update({"goodsOrdered[%d]" % d: factor(factors, 153 + d) for d in range(1, 5)})
    values.update({"saleItems[1]": 1, "saleItems[2]": 1, "saleItems[3]": 2, "saleItems[4]": 1})
    values.update({"advertising": factor(factors, 158), "promotionsPercent": factor(factors, 159),
                   "staffChangeDept2": 0, "staffChangeDepts134": 0, "borrow": 0, "repayLoan": 0})
    return values


def write_decisions_csv(path, factors, store_count):
    """Every period's whole decision set per store: what was typed over what stood before."""
    columns = list(new_market_decisions(factors))
    with open(path, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["period", "store"] + columns)
        for s in range(1, store_count + 1):
            current = new_market_decisions(factors)
            for p in range(1, PERIODS + 1):
                current.update({k: float(v) for k, v in DECISIONS[(p, s)].items()})
                w.writerow([p, s] + [repr(current[c]) if isinstance(current[c], float)
                                     else current[c] for c in columns])


def read_sim(blaxsim, factors, decisions_csv, store_count):
    out = subprocess.run([blaxsim, "--factors", factors, "--stores", str(store_count),
                          "--periods", str(PERIODS), "--decisions", decisions_csv],
                         check=True, capture_output=True, text=True).stdout
    return [row for row in csv.DictReader(io.StringIO(out)) if row["computation"] == str(PERIODS)]


def factor(factors, n):
    with open(factors, "rb") as f:
        data = f.read()
    return real6(data[6 * (n - 1):6 * n])


def run(store_count, game, blaxinit, blaxsim, factors, workdir, socket):
    names = NAMES[:store_count]
    area = "A"
    shutil.copy(factors, os.path.join(workdir, "BIFACTRS.DAT"))
    run_blaxinit(blaxinit, workdir, socket)
    # No printer device here, so the page must go to the print file in the game's directory.
    printers = [p for p in ("/dev/lp0", "/dev/lp1", "/dev/lp2", "/dev/usb/lp0", "/dev/usb/lp1",
                            "/dev/usb/lp2") if os.path.exists(p)]
    env = {"BLAX_GRAPHICS": "none"}
    if printers:
        env["BLAX_PRINTER"] = os.path.join(workdir, "BLAXPRN.PRN")
    start = time.localtime()
    t = start_game(game, workdir, socket, after_blaxinit=True, env=env, unset=["BLAX_PRINTER"])
    screens, cells = {}, {}
    try:
        new_market(t, names)
        for period in range(1, PERIODS + 1):
            for s in range(1, store_count + 1):
                enter_decisions(t, s, DECISIONS[(period, s)])
                t.keys("F10")
                t.wait_for("Decision Data for Store No. %d now READY for COMPUTE ..." % s)
            t.keys("End")
            t.wait_for("Decision Evaluation for Period %2d now Completed for Review." % period)
            t.keys("x")
            t.wait_gone("now Completed for Review.")
        period = PERIODS + 1

        # The reports of the last store: its column and row are not the first ones.
        store = store_count
        t.keys("F%d" % store)
        rows = t.wait_until(lambda r: r[18][34] == str(store), "store %d selected" % store)
        check_main_screen(rows, store, names[store - 1])
        main_screen = rows
        for key, title in REPORTS:
            rows = open_report(t, key, title)
            check_header(rows, area, store, period, title)
            screens[key] = rows
            cells[key] = t.cells()
            back_to_main(t, main_screen)

        # Esc in a report asks to quit; N goes back with the same store selected.
        open_report(t, "B", " BALANCE SHEET ")
        t.keys("Escape")
        t.wait_for(" Quit (Y/N) ?")
        t.keys("n")
        t.wait_until(lambda rows: without_clock(rows) == without_clock(main_screen),
                     "the main screen after N, with store %d still selected" % store)

        # End at the printer prompt prints nothing.
        t.keys("r")
        t.wait_for("The default is an EPSON FX or LQ compatible printer.")
        t.keys("x")
        t.wait_for(" EPSON FX or LQ compatibility assumed ... ")
        t.wait_for("Ready Printer for Output and Align Paper ...")
        t.keys("End")
        t.wait_for("to RETURN to Main Menu")
        back_to_main(t, main_screen)
        printed = [n for n in os.listdir(workdir) if n.endswith((".PRN", ".TXT"))]
        check(not printed, "End at the printer prompt printed %r" % printed)

        # The printed report: HP DeskJet for 2 stores, the Epson default (Enter) otherwise.
        family = "hp" if store_count == 2 else "epson"
        t.keys("r")
        rows = t.wait_for("The default is an EPSON FX or LQ compatible printer.")
        check_header(rows, area, store, period, " PRINTED REPORT ", legend=False)
        t.keys("D" if family == "hp" else "Enter")
        t.wait_for("HP DeskJet compatibility assumed" if family == "hp"
                   else "EPSON FX or LQ compatibility assumed")
        t.wait_for("Ready Printer for Output and Align Paper ...")
        before = time.localtime()
        t.keys("Enter")
        text_name = "REPORT-%s-S%d-P%02d.TXT" % (area, store, period)
        rows = t.wait_for("Text copy of the report: " + text_name)
        after = time.localtime()
        check("to RETURN to Main Menu" in rows[24], "return legend after printing", rows)
        back_to_main(t, main_screen)
        quit_and_save(t)
    finally:
        t.close()

    reports_after_reload(game, workdir, socket, store, screens)

    stores = store_records(workdir, area, store_count)
    decisions = decision_records(workdir, area, store_count)
    history = history_records(workdir, area)
    f111 = factor(factors, 111)
    sd, dec = stores[store - 1], decisions[store - 1]

    # The decisions typed reached the records, and the engine's results equal blaxsim's.
    for (p, s), values in DECISIONS.items():
        if p == PERIODS and s <= store_count:
            for name, text in values.items():
                check(abs(decisions[s - 1][name] - float(text)) < 1e-9,
                      "store %d %s saved as %r, typed %s" % (s, name, decisions[s - 1][name], text))
    sim_csv = os.path.join(workdir, "decisions.csv")
    write_decisions_csv(sim_csv, factors, store_count)
    sim = read_sim(blaxsim, factors, sim_csv, store_count)
    check(len(sim) == store_count, "blaxsim gave %d stores" % len(sim))
    for s, line in enumerate(sim, 1):
        for name in ("cash", "netWorth", "totalSales", "netProfit", "marketShare",
                     "staffDept2", "staffDepts134", "customerCount", "totalExpenses"):
            game_value, sim_value = stores[s - 1][name], float(line[name])
            check(abs(game_value - sim_value) <= 1e-6 * max(1.0, abs(sim_value)),
                  "store %d %s: the game computed %r, blaxsim %r" % (s, name, game_value,
                                                                    sim_value))
    check(history[0]["periodNumber"] == PERIODS and history[2]["periodNumber"] == 1,
          "history slots hold periods %r" % [h["periodNumber"] for h in history[:3]])

    check_items(screens["b"], balance_sheet(sd), "balance sheet")
    check_items(screens["c"], cash_management(sd, dec, f111), "cash management")
    check_items(screens["g"], general_report(sd), "general report")
    check_items(screens["o"], operating_statement(sd), "operating statement")
    check_items(screens["n"], net_worth_comparison(stores), "net worth comparison")
    check_items(screens["s"], share_of_market(stores, decisions), "share of market")
    check_highlights(cells, store, store_count)
    check_items(screens["p"], past_performance(history, store_count, period), "past performance")

    hhmm = sorted({(before.tm_hour, before.tm_min), (after.tm_hour, after.tm_min)})
    expected = printed_lines(sd, dec, stores, names, history, f111, area, store, period, start,
                             hhmm)
    check_printed(workdir, family, expected, area, store, period, store_count)


def reports_after_reload(game, workdir, socket, store, screens):
    """The saved market, continued in a new run, shows every report as it was."""
    t = start_game(game, workdir, socket)
    try:
        continue_market(t, "a")
        t.keys("F%d" % store)
        main_screen = t.wait_until(lambda r: r[18][34] == str(store), "store selected")
        for key, title in REPORTS:
            rows = open_report(t, key, title)
            check(without_clock(rows) == without_clock(screens[key]),
                  "%s after the market was saved and continued differs from before:\n%s"
                  % (title, "\n".join(screens[key])), rows)
            back_to_main(t, main_screen)
        quit_and_save(t, "n")
    finally:
        t.close()


def printer_offline(game, blaxinit, factors, workdir, socket):
    """A printer that is not on-line: Enter asks to check it and the dialog goes on
    waiting; End then leaves without printing anything. Also, in this new market, the past
    performance shows one period."""
    shutil.copy(factors, os.path.join(workdir, "BIFACTRS.DAT"))
    run_blaxinit(blaxinit, workdir, socket)
    missing = os.path.join(workdir, "no-such-directory", "page.prn")
    t = start_game(game, workdir, socket, after_blaxinit=True,
                   env={"BLAX_GRAPHICS": "none", "BLAX_PRINTER": missing})
    try:
        new_market(t, NAMES[:2])
        t.keys("F1")
        main_screen = t.wait_until(lambda r: r[18][34] == "1", "store 1 selected")
        t.keys("r")
        t.wait_for("The default is an EPSON FX or LQ compatible printer.")
        t.keys("Enter")
        t.wait_for("Ready Printer for Output and Align Paper ...")
        for _ in range(2):  # the dialog keeps waiting after each refusal
            t.keys("Enter")
            rows = t.wait_for(" Please check printer ... ")
            check(at(rows, 77, 25, 3) == "***", "the message waits for a key", rows)
            t.keys("x")
            rows = t.wait_gone(" Please check printer ... ")
            check("Ready Printer for Output and Align Paper ..." in rows[11] and
                  "to RETURN to Main Menu" not in rows[24], "still at the printer prompt", rows)
        t.keys("End")
        t.wait_for("to RETURN to Main Menu")
        back_to_main(t, main_screen)
        printed = [n for n in os.listdir(workdir) if n.endswith((".PRN", ".TXT", ".prn"))]
        check(not printed and not os.path.exists(os.path.dirname(missing)),
              "nothing is printed to a printer that is not ready: %r" % printed)

        # A new market has one period of history: the opening computation's column only.
        rows = open_report(t, "p", " PAST PERFORMANCE ")
        for row in (3, 4, 7, 8, 11, 12, 15, 16, 23):
            first, second = at(rows, 21, row, 6), at(rows, 31, row, 6)
            check(re.fullmatch(r" *-?\d+(\.\d)?", first) is not None and second.strip() == "",
                  "past performance of a new market, row %d: %r then %r" % (row, first, second),
                  rows)
        back_to_main(t, main_screen)
        quit_and_save(t, "n")
    finally:
        t.close()


def main():
    if len(sys.argv) != 6 or sys.argv[1] not in ("2", "3", "4", "offline"):
        print(__doc__)
        return 2
    store_count = 0 if sys.argv[1] == "offline" else int(sys.argv[1])
    game, blaxinit, blaxsim, factors = [os.path.abspath(a) for a in sys.argv[2:]]
    if tmux_missing():
        print("tmux is missing")
        return SKIP
    if not os.path.exists(factors):
        print("no factor file at %s" % factors)
        return SKIP
    workdir = tempfile.mkdtemp(prefix="blax31-reports-e2e-")
    socket = "blax31-reports-e2e-%d" % os.getpid()
    what = "printer off-line" if store_count == 0 else "%d stores" % store_count
    try:
        if store_count == 0:
            printer_offline(game, blaxinit, factors, workdir, socket)
        else:
            run(store_count, game, blaxinit, blaxsim, factors, workdir, socket)
    except AssertionError as e:
        print("FAILED (%s): %s" % (what, e))
        return 1
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print("ok (%s)" % what)
    return 0


if __name__ == "__main__":
    sys.exit(main())
