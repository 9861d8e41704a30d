#!/usr/bin/env python3
"""A class in one shared folder, with real accounts made for the test (useradd), each with
the usual umask 022, in a setgid folder of mode 2775 owned by the class's group:

  two    the first account makes the filebase, starts a market, plays a period, prints and
         saves; every file it made is the group's to read and write. The second continues,
         plays, prints and saves; the first continues after it.
  three  the same, then a third account joins and plays on; and a folder whose files were
         made private by an earlier game (mode 644) is refused with the file's name, owner
         and mode, by the game (status 1) and by the launcher, until the README's recipe is
         run, after which the other account plays on.

Usage: shared_folder_e2e.py PART BLAX31 BLAXINIT BLAX BIFACTRS.DAT.  Exit code 77 (skipped)
when not root (accounts cannot be made), or tmux or the factor file is missing."""

import grp
import os
import pwd
import shutil
import stat
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from blax_terminal import SKIP, Terminal, check, tmux_missing  # noqa: E402
from blax_game import (commit_and_end_period, continue_market, new_market,  # noqa: E402
                       quit_and_save, start_safely)

CREATED = ["BISYSLOG.DAT", "BI0LG.DAT", "BI0DR.DAT", "BI0SD.DAT", "BI0LD.DAT", "BILOCK.LCK",
           "BLAXPRN.PRN"]


def as_account(user, *command):
    """The command as `user` with umask 022, as a login of a lab machine has it."""
    line = "umask 022; exec " + " ".join("'%s'" % c for c in command)
    return ["runuser", "-u", user, "--", "sh", "-c", line]


def blaxinit_as(user, blaxinit, folder, socket):
    t = Terminal(socket, folder, as_account(user, blaxinit))
    try:
        t.wait_for("to START")
        t.keys("Enter")
        t.wait_for("Finished")
        t.keys("Enter")
        check(t.exit_status() == 0, "blaxinit failed for %s" % user)
    finally:
        t.close()


def game_as(user, game, folder, socket, after_blaxinit=False):
    start_safely(after_blaxinit)
    t = Terminal(socket, folder, as_account(user, game))
    t.wait_for("to Start, or ESC to Quit")
    t.keys("Enter")
    return t


def print_report(t, period):
    t.keys("F1", "r")
    t.wait_for("The default is an EPSON FX or LQ compatible printer.")
    t.keys("Enter")
    t.wait_for("Ready Printer for Output and Align Paper ...")
    t.keys("Enter")
    t.wait_for("Text copy of the report: REPORT-A-S1-P%02d.TXT" % period)
    t.keys("End")
    t.wait_for("Impact of Decisions in Previous Period")


def play_period(user, game, folder, socket, period, first=False):
    """One period of market area A as `user`: (started or) continued, played, printed, saved."""
    t = game_as(user, game, folder, socket, after_blaxinit=first)
    try:
        if first:
            t.wait_for("Enter your choice ...")
            new_market(t, ["Alice", "Bob"])
        else:
            continue_market(t, "A")
        commit_and_end_period(t, 2, period)
        print_report(t, period + 1)
        quit_and_save(t)
    finally:
        t.close()


def check_shared(folder, group):
    for name in sorted(os.listdir(folder)):
        st = os.lstat(os.path.join(folder, name))
        if name == "BIFACTRS.DAT" or not stat.S_ISREG(st.st_mode):
            continue
        mode = stat.S_IMODE(st.st_mode)
        check(mode & 0o660 == 0o660, "%s is mode %o: not the group's to write" % (name, mode))
        check(st.st_gid == group, "%s is of group %d, not the folder's" % (name, st.st_gid))


def account_tool(*command):
    """groupadd, useradd and their kin, tried again while another one holds the account
    files' lock (they refuse at once then)."""
    for attempt in range(50):
        done = subprocess.run(list(command), capture_output=True, text=True)
        if done.returncode == 0:
            return
        if "lock" not in (done.stderr + done.stdout).lower():
            break
        time.sleep(0.2)
    raise AssertionError("%s failed: %s" % (" ".join(command), done.stderr.strip()))


class Accounts:
    """A group and accounts in it, removed again afterwards."""

    def __init__(self, count):
        tag = "%d" % (os.getpid() % 100000)
        self.group = "blxcls" + tag
        self.users = ["blxst%d_%s" % (i, tag) for i in range(1, count + 1)]
        account_tool("groupadd", self.group)
        self.made = []
        try:
            for user in self.users:
                account_tool("useradd", "-M", "-N", "-g", self.group, "-s", "/bin/sh", user)
                self.made.append(user)
        except AssertionError:
            self.close()
            raise
        self.gid = grp.getgrnam(self.group).gr_gid

    def close(self):
        for user in self.made:
            try:
                account_tool("userdel", user)
            except AssertionError as e:
                print("left behind:", e)
        try:
            account_tool("groupdel", self.group)
        except AssertionError as e:
            print("left behind:", e)


def made_private(folder, owner):
    """The folder as an earlier game left it: every file the owner's alone to write."""
    uid = pwd.getpwnam(owner).pw_uid
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if os.path.isfile(path) and not os.path.islink(path):
            os.chown(path, uid, -1)
            os.chmod(path, 0o644)


def refused_until_the_recipe(accounts, game, launcher, folder, socket):
    first, second = accounts.users[0], accounts.users[1]
    made_private(folder, first)
    t = game_as(second, game, folder, socket)
    try:
        rows = t.wait_for("permission denied")
        expected = " BISYSLOG.DAT: permission denied (owner %s, mode 644)" % first
        check(rows[24].startswith(expected), "the game names file, owner and mode", rows)
        t.keys("Enter")
        check(t.exit_status() == 1, "a game that could not start did not end with status 1")
    finally:
        t.close()
    said = subprocess.run(as_account(second, launcher, "--dir", folder), capture_output=True,
                          text=True, timeout=30, stdin=subprocess.DEVNULL)
    check(said.returncode == 1, "blax did not refuse: %d %s" % (said.returncode, said.stderr))
    check(("BISYSLOG.DAT: permission denied (owner %s, mode 644)." % first) in said.stderr and
          "Ask for the folder to be made group-writable." in said.stderr,
          "blax does not name the file: " + said.stderr)
    check(all(len(line) <= 80 for line in said.stderr.splitlines()), "blax's lines fit 80")
    # The README's recipe, as the folder's owner (root here) runs it.
    for command in (["chgrp", "-R", accounts.group, folder], ["chmod", "-R", "g+rwX", folder],
                    ["find", folder, "-type", "d", "-exec", "chmod", "g+s", "{}", "+"]):
        subprocess.run(command, check=True)


def session(part, game, blaxinit, launcher, folder, socket):
    accounts = Accounts(3 if part == "three" else 2)
    try:
        os.chown(folder, 0, accounts.gid)
        os.chmod(folder, 0o2775)
        first, second = accounts.users[0], accounts.users[1]
        blaxinit_as(first, blaxinit, folder, socket)
        play_period(first, game, folder, socket, 1, first=True)
        check_shared(folder, accounts.gid)
        for name in CREATED:
            check(os.path.exists(os.path.join(folder, name)), "%s was not made" % name)
        play_period(second, game, folder, socket, 2)
        play_period(first, game, folder, socket, 3)
        if part == "three":
            play_period(accounts.users[2], game, folder, socket, 4)
            refused_until_the_recipe(accounts, game, launcher, folder, socket)
            play_period(second, game, folder, socket, 5)
        check_shared(folder, accounts.gid)
    finally:
        accounts.close()


def main():
    if len(sys.argv) != 6:
        print(__doc__)
        return 2
    part, game, blaxinit, launcher, factors = sys.argv[1:]
    if os.geteuid() != 0:
        print("not root: the test makes accounts with useradd and runs the game as them")
        return SKIP
    if tmux_missing() or not os.path.exists(factors):
        print("tmux or the factor table is missing")
        return SKIP
    for program in (game, blaxinit, launcher):
        if subprocess.run(["runuser", "-u", "nobody", "--", "test", "-x", program]).returncode:
            print("the programs cannot be run by other accounts from %s" % program)
            return SKIP
    base = tempfile.mkdtemp(prefix="blax-classfolder-")
    os.chmod(base, 0o755)
    folder = os.path.join(base, "blaxclass")
    os.mkdir(folder)
    shutil.copy(factors, os.path.join(folder, "BIFACTRS.DAT"))
    os.chmod(os.path.join(folder, "BIFACTRS.DAT"), 0o644)
    try:
        session(part, game, blaxinit, launcher, folder, "blax-classfolder-%d" % os.getpid())
    except AssertionError as e:
        print("FAILED:", e)
        return 1
    finally:
        shutil.rmtree(base, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
