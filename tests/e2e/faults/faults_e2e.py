#!/usr/bin/env python3
"""BLAX31 in a real terminal (tmux, 80 x 25) when the world around it fails:

  fifo-closes   the printer is a FIFO whose reader reads a little of the page and goes
                away: the game lives on and asks to check the printer;
  fifo-stalls   the FIFO's reader never reads: after a few seconds the same;
  names         a manager's name in the filebase holds escape sequences and a bell: the
                screen is not steered by them, and the printed page and its text copy carry
                '?' in their place;
  read-only     a filebase file made read-only refuses the save with a message naming it,
                and the save question stays open;
  damaged       a saved market whose figures the reports cannot show: continuing it is
                refused, naming the file and the record;
  blaxsim-pipe  blaxsim writing into a pipe nobody reads says so and fails.

Usage: faults_e2e.py VARIANT BLAX31 BLAXINIT BLAXSIM BIFACTRS.DAT
Exit code 77 (skipped) when tmux or the factor file is missing."""

import fcntl
import math
import os
import select
import shutil
import stat
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from blax_terminal import SKIP, at, check, tmux_missing  # noqa: E402
from blax_game import (commit_and_end_period, continue_market, new_market,  # noqa: E402
                       quit_and_save, run_blaxinit, start_game)

F_SETPIPE_SZ = getattr(fcntl, "F_SETPIPE_SZ", 1031)
PIPE_SIZE = 4096  # far less than a page
CHECK_PRINTER = " Please check printer ... "


def real6_bytes(v):
    """The six bytes of a Real6 for a positive v (1 + F / 2^39) * 2^(E - 129)."""
    e = math.floor(math.log2(v))
    fraction = round((v / 2.0 ** e - 1) * 2 ** 39)
    b = [e + 129] + [(fraction >> (8 * i)) & 0xFF for i in range(5)]
    return bytes(b)


def patch(workdir, name, offset, data):
    path = os.path.join(workdir, name)
    with open(path, "r+b") as f:
        f.seek(offset)
        f.write(data)


def to_printer_prompt(t):
    """R for store 1, the Epson default, and Enter at the ready prompt."""
    t.keys("F1")
    t.wait_until(lambda r: r[18][34] == "1", "store 1 selected")
    t.keys("r")
    t.wait_for("The default is an EPSON FX or LQ compatible printer.")
    t.keys("Enter")
    t.wait_for("Ready Printer for Output and Align Paper ...")
    t.keys("Enter")


def back_from_failed_print(t):
    """The waiting message, then the report's return legend, then the main screen."""
    rows = t.wait_for(CHECK_PRINTER, timeout=20)
    check(at(rows, 77, 25, 3) == "***", "the message waits for a key", rows)
    t.keys("x")
    t.wait_for("to RETURN to Main Menu")
    t.keys("End")
    t.wait_for("Impact of Decisions in Previous Period")


class FifoReader:
    """Holds the FIFO open for reading with a small pipe; reads `take` bytes once the page
    comes (a probe that opens and closes the FIFO does not count), then closes it, or with
    take=None never reads."""

    def __init__(self, path, take):
        self.fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
        fcntl.fcntl(self.fd, F_SETPIPE_SZ, PIPE_SIZE)
        self.got = b""
        self.thread = None
        if take is not None:
            self.thread = threading.Thread(target=self._read, args=(take,), daemon=True)
            self.thread.start()

    def _read(self, take):
        deadline = time.time() + 60
        while len(self.got) < take and time.time() < deadline:
            select.select([self.fd], [], [], 0.1)
            try:
                piece = os.read(self.fd, take - len(self.got))
            except BlockingIOError:
                continue
            if not piece:
                time.sleep(0.05)  # no writer just now
            self.got += piece
        os.close(self.fd)
        self.fd = None

    def drain(self):
        try:
            return os.read(self.fd, 1 << 16)
        except BlockingIOError:
            return b""

    def close(self):
        if self.thread:
            self.thread.join(5)
        if self.fd is not None:
            os.close(self.fd)


def printing_to_a_fifo(game, workdir, socket, take):
    fifo = os.path.join(workdir, "printer.fifo")
    os.mkfifo(fifo)
    reader = FifoReader(fifo, take)
    t = start_game(game, workdir, socket, after_blaxinit=True,
                   env={"BLAX_GRAPHICS": "none", "BLAX_PRINTER": fifo})
    try:
        new_market(t, ["Ann", "Ben"])
        started = time.time()
        to_printer_prompt(t)
        back_from_failed_print(t)
        waited = time.time() - started
        if take is None:
            page = reader.drain()
            check(len(page) == PIPE_SIZE and page.startswith(b"\x1b@   BLAX INC."),
                  "the stalled pipe holds the start of the page: %r" % page[:40])
            check(waited >= 4, "the page was given up after %.1f s, not after its time-out"
                  % waited)
        else:
            reader.thread.join(10)
            check(reader.got.startswith(b"\x1b@   BLAX INC.") and len(reader.got) == take,
                  "the reader got the page's start: %r" % reader.got[:40])
        quit_and_save(t, "n")  # exit code 0, not 141: SIGPIPE did not end the game
    finally:
        reader.close()
        t.close()


def saved_market(game, workdir, socket):
    """A new market of two stores in area A, one period computed, saved."""
    t = start_game(game, workdir, socket, after_blaxinit=True, env={"BLAX_GRAPHICS": "none"})
    try:
        new_market(t, ["Ann", "Ben"])
        commit_and_end_period(t, 2, 1)
        quit_and_save(t)
    finally:
        t.close()


def names(game, workdir, socket):
    saved_market(game, workdir, socket)
    # Store 1's name in its summary slot: clear-screen and title escape sequences, a bell,
    # and a byte that some terminals take for a control sequence introducer.
    name = b"\x1b[2J\x07A\x9bn\x1b]0;x\x07"
    patch(workdir, "BI0LG.DAT", 23, bytes([16]) + name.ljust(16, b" "))
    page_file = os.path.join(workdir, "page.prn")
    t = start_game(game, workdir, socket, env={"BLAX_GRAPHICS": "none", "BLAX_PRINTER": page_file})
    try:
        rows = t.wait_for("--- Bottom of Data ---")
        check("Summary of Games Saved" in rows[0] and "   A        1       2     Ben" in rows[7],
              "the summary is drawn whole around the name", rows)
        continue_market(t, "a")
        to_printer_prompt(t)
        t.wait_for("Text copy of the report: REPORT-A-S1-P02.TXT")
        t.keys("End")
        t.wait_for("Impact of Decisions in Previous Period")
        quit_and_save(t, "n")
    finally:
        t.close()
    with open(os.path.join(workdir, "REPORT-A-S1-P02.TXT"), "rb") as f:
        copy = f.read()
    with open(page_file, "rb") as f:
        page = f.read()
    shown = b"?[2J?A?n?]0;x?   "
    check(shown in copy and shown in page, "the name is printed as %r" % shown)
    check(all(c == 10 or 32 <= c <= 126 for c in copy), "the text copy is printable ASCII")
    check(b"\x07" not in page and b"\x1b[" not in page and b"\x1b]" not in page,
          "the name's control bytes did not reach the printer")


def read_only(game, workdir, socket):
    detail = os.path.join(workdir, "BI0DR.DAT")
    os.chmod(detail, 0o444)
    with open(detail, "rb") as f:
        before = f.read()
    t = start_game(game, workdir, socket, after_blaxinit=True, env={"BLAX_GRAPHICS": "none"})
    try:
        new_market(t, ["Ann", "Ben"])
        t.keys("Escape")
        t.wait_for(" Quit (Y/N) ?")
        t.keys("y")
        t.wait_for("Do you wish to SAVE the results of this session (Y/N) ?")
        t.keys("y")
        message = " Not saved: BI0DR.DAT is read-only. Make it writable, or answer N."
        rows = t.wait_for(message)
        check(at(rows, 1, 25, len(message)) == message and at(rows, 77, 25, 3) == "***",
              "the refusal names the file and waits", rows)
        t.keys("x")
        t.wait_for("Do you wish to SAVE the results of this session (Y/N) ?")
        with open(detail, "rb") as f:
            check(f.read() == before, "the read-only file was left as it was")
        # Made writable again, the same question saves, and the file keeps its mode.
        os.chmod(detail, 0o640)
        t.keys("y")
        check(t.exit_status() == 0, "BLAX31 did not end with exit code 0")
    finally:
        t.close()
    check(stat.S_IMODE(os.stat(detail).st_mode) == 0o640, "the saved file kept its mode")
    with open(detail, "rb") as f:
        check(f.read() != before, "the save wrote the store records")


def damaged(game, workdir, socket):
    saved_market(game, workdir, socket)
    # Store 1's market share in its record: 10^37, which the reports' "times 100" would
    # overflow.
    patch(workdir, "BI0DR.DAT", 138, real6_bytes(1e37))
    t = start_game(game, workdir, socket, env={"BLAX_GRAPHICS": "none"})
    try:
        t.keys("2")
        t.wait_for("ENTER MARKET AREA (A-G) ...")
        t.keys("a")
        rows = t.wait_for(" Market area A is damaged: record 1 of BI0DR.DAT holds an unusable "
                          "figure.")
        check(at(rows, 77, 25, 3) == "***", "the refusal waits for a key", rows)
        t.keys("x")
        rows = t.wait_gone("is damaged")
        check("ENTER MARKET AREA (A-G) ..." in rows[19], "the area is asked again", rows)
        t.keys("Escape", "Escape")  # leaves the prompt, then the menu
        check(t.exit_status() == 0, "BLAX31 did not end with exit code 0")
    finally:
        t.close()


def blaxsim_pipe(blaxsim, factors):
    read_end, write_end = os.pipe()
    os.close(read_end)
    done = subprocess.run([blaxsim, "--factors", factors, "--periods", "26"], stdout=write_end,
                          stderr=subprocess.PIPE, text=True, timeout=60)
    os.close(write_end)
    check(done.returncode == 1, "blaxsim ended with %d writing into a closed pipe"
          % done.returncode)
    check("blaxsim: the results could not be written: Broken pipe" in done.stderr,
          "blaxsim said %r" % done.stderr)


def main():
    variants = ("fifo-closes", "fifo-stalls", "names", "read-only", "damaged", "blaxsim-pipe")
    if len(sys.argv) != 6 or sys.argv[1] not in variants:
        print(__doc__)
        return 2
    variant = sys.argv[1]
    game, blaxinit, blaxsim, factors = [os.path.abspath(a) for a in sys.argv[2:]]
    if not os.path.exists(factors):
        print("no factor file at %s" % factors)
        return SKIP
    if variant == "blaxsim-pipe":
        try:
            blaxsim_pipe(blaxsim, factors)
        except AssertionError as e:
            print("FAILED (%s): %s" % (variant, e))
            return 1
        print("ok (%s)" % variant)
        return 0
    if tmux_missing():
        print("tmux is missing")
        return SKIP
    workdir = tempfile.mkdtemp(prefix="blax31-faults-e2e-")
    socket = "blax31-faults-e2e-%d" % os.getpid()
    try:
        shutil.copy(factors, os.path.join(workdir, "BIFACTRS.DAT"))
        run_blaxinit(blaxinit, workdir, socket)
        if variant == "fifo-closes":
            printing_to_a_fifo(game, workdir, socket, take=100)
        elif variant == "fifo-stalls":
            printing_to_a_fifo(game, workdir, socket, take=None)
        elif variant == "names":
            names(game, workdir, socket)
        elif variant == "read-only":
            read_only(game, workdir, socket)
        else:
            damaged(game, workdir, socket)
    except AssertionError as e:
        print("FAILED (%s): %s" % (variant, e))
        return 1
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    print("ok (%s)" % variant)
    return 0


if __name__ == "__main__":
    sys.exit(main())
