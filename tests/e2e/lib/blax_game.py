"""Steps of a BLAX31 session that several end-to-end tests share: a fresh filebase, the
start-up, a new market, the decision form, commits and period ends, quitting."""

import os
import shutil
import tempfile
import time

from blax_terminal import SKIP, Terminal, check, tmux_missing


def start_safely(after_blaxinit):
    """The date check wants every start strictly later than the logged one: a later second
    than the run before, and after blaxinit (which writes seconds with a leading '0') no
    start in the same minute with seconds below 10, which sort earlier (blank before '0')."""
    time.sleep(1.1)
    while after_blaxinit and time.localtime().tm_sec < 10:
        time.sleep(0.2)


def run_blaxinit(blaxinit, workdir, socket):
    t = Terminal(socket, workdir, blaxinit)
    try:
        t.wait_for("to START")
        t.keys("Enter")
        t.wait_for("Finished")
        t.keys("Enter")
        check(t.exit_status() == 0, "blaxinit failed")
    finally:
        t.close()


def start_game(game, workdir, socket, after_blaxinit=False, env=None, unset=()):
    start_safely(after_blaxinit)
    t = Terminal(socket, workdir, game, env=env, unset=unset)
    t.wait_for("to Start, or ESC to Quit")
    t.keys("Enter")
    t.wait_for("Summary of Games Saved")
    return t


def new_market(t, names):
    t.keys("1")
    t.wait_for("Enter No. of stores (2-4)")
    t.keys(str(len(names)))
    for i, name in enumerate(names, 1):
        t.wait_for("Enter the Manager's Name for Store No. %d" % i)
        t.type(name)
        t.keys("Enter")
    return t.wait_for("Impact of Decisions in Previous Period")


def continue_market(t, letter):
    """Key '2' at the saved-games menu, then the area letter: the main screen it opens."""
    t.keys("2")
    t.wait_for("ENTER MARKET AREA (A-G) ...")
    t.keys(letter)
    return t.wait_for("Impact of Decisions in Previous Period")


def commit_and_end_period(t, stores, period):
    for s in range(1, stores + 1):
        t.keys("F%d" % s, "F10")
        t.wait_for("Decision Data for Store No. %d now READY for COMPUTE ..." % s)
    t.keys("End")
    rows = t.wait_for("Decision Evaluation for Period %2d now Completed for Review." % period)
    t.keys("x")
    t.wait_gone("now Completed for Review.")
    return rows


def quit_and_save(t, answer="y"):
    t.keys("Escape")
    t.wait_for(" Quit (Y/N) ?")
    t.keys("y")
    t.wait_for("Do you wish to SAVE the results of this session (Y/N) ?")
    t.keys(answer)
    check(t.exit_status() == 0, "BLAX31 did not end with exit code 0")


# The decision form's rows in order: (edit column, edit width). A width-1 field ends with
# its first character; every other one with Enter.
FORM_FIELDS = ([(72, 4)] * 4 + [(70, 6)] * 4 + [(75, 1)] * 4 + [(70, 6), (72, 4), (73, 3),
                                                                   (73, 3), (70, 6), (70, 6)])
FORM_NAMES = (["marginPercent[%d]" % d for d in range(1, 5)]
              + ["goodsOrdered[%d]" % d for d in range(1, 5)]
              + ["saleItems[%d]" % d for d in range(1, 5)]
              + ["advertising", "promotionsPercent", "staffChangeDept2", "staffChangeDepts134",
                 "borrow", "repayLoan"])
FIELD_MARKER = "\u2193"  # the line editor's down arrow at the start of the open field


def wait_for_field(t, index):
    column, _ = FORM_FIELDS[index]
    row = 5 + index
    # The marker is drawn after the editor empties the keyboard, so keys sent from now on
    # reach this field.
    return t.wait_until(lambda rows: rows[row - 1][column - 1] == FIELD_MARKER,
                        "the field of row %d" % row)


def enter_decisions(t, store, values):
    """Opens the form for `store` and types `values` (field name -> text); fields not
    given are skipped with Enter. Leaves the form with End."""
    t.keys("F%d" % store)
    t.wait_until(lambda rows: rows[18][34] == str(store), "store %d selected" % store)
    t.keys("i")
    t.wait_for("D E C I S I O N S")
    t.keys("Enter")
    for index, name in enumerate(FORM_NAMES):
        wait_for_field(t, index)
        text = values.get(name)
        if text is None:
            t.keys("Enter")
        else:
            t.type(text)
            if FORM_FIELDS[index][1] > 1:
                t.keys("Enter")
    wait_for_field(t, 0)  # every row accepted: back on the first row
    t.keys("End")
    t.wait_for("Impact of Decisions in Previous Period")


def in_new_game_directory(name, data, body, blaxinit=None, needs_tmux=True):
    """The frame of a game's end-to-end run: skipped (SKIP) when tmux or a data file is
    missing; otherwise body(workdir, socket) in a new working directory holding `data`
    ({name in the directory: path}) and, with `blaxinit`, a filebase made by it. 'ok' and 0,
    or 'FAILED: ...' and 1; the directory is removed afterwards."""
    if needs_tmux and tmux_missing():
        print("tmux is missing")
        return SKIP
    for path in data.values():
        if not os.path.exists(path):
            print("missing: %s" % path)
            return SKIP
    workdir = tempfile.mkdtemp(prefix=name + "-")
    socket = "%s-%d" % (name, os.getpid())
    try:
        for target, path in data.items():
            shutil.copy(path, os.path.join(workdir, target))
        if blaxinit is not None:
            run_blaxinit(blaxinit, workdir, socket)
        body(workdir, socket)
    except AssertionError as e:
        print("FAILED:", e)
        return 1
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print("ok")
    return 0
