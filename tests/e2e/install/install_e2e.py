#!/usr/bin/env python3
"""The installed game: `cmake --install` into a temporary prefix, then the launcher blax as
a teacher or a class runs it.

  1. the installed files: the programs, the window module where they find it, the data as
     built, manual pages that render without a warning and describe every option their
     program's --help lists, the desktop entry; the window module reached by BLAX31 --window
     and by blax --window;
  2. refusals, without a terminal: a game directory that cannot be made, is no directory or
     cannot be written in, wrong options, an installation without its factor table: each
     says so and neither makes nor starts anything;
  3. in tmux at 80 x 25: a first start in a new directory left at blaxinit's question, then
     one made (blaxinit, then the game to the saved-games summary), a second start straight into the game with a tuned factor table
     kept, a newer installed table mentioned and not forced, and a damaged filebase in the
     default directory left to the game's own message.

Usage: install_e2e.py stage CMAKE BUILD_DIR SOURCE_DIR VERSION     all three parts
       install_e2e.py package BIN_DIR DATA_DIR VERSION             an installed package:
                                        its manual pages by name, its window module, and the
                                        first start
Exit code 77 (skipped) when tmux is missing, after the parts without a terminal have passed."""

import collections
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean of caches
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from blax_terminal import SKIP, Terminal, check, tmux_missing  # noqa: E402

ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]
PROGRAMS = ["BLAX31", "blaxinit", "blaxsim", "blaxexport", "blaxclass", "blax"]
EXPORT_PROGRAMS = ["blaxexport", "blaxclass"]  # the package blax-export's
MODULE = "blax-window.so"
FILEBASE = ["BISYSLOG.DAT", "BI0LG.DAT", "BI0DR.DAT", "BI0SD.DAT", "BI0LD.DAT"]
DATA = ["BIFACTRS.DAT", "blax31x.PCX"]
# What the game's surroundings may not steer in these runs.
UNSET = ("XDG_DATA_HOME", "BLAX_FRONTEND", "BLAX_GRAPHICS", "BLAX_PRINTER")
# The block symbols that draw the title picture in the terminal.
PICTURE = set("\u2580\u2584\u2588\u258c\u2590") | {chr(c) for c in range(0x2596, 0x25A0)}


# Where the programs and the data of an installation are.
Installation = collections.namedtuple("Installation", "bin data")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def files_under(top, with_folders=False):
    found = set()
    for folder, folders, names in os.walk(top):
        found.update(os.path.relpath(os.path.join(folder, n), top)
                     for n in names + (folders if with_folders else []))
    return found


def stage(cmake, build, prefix):
    subprocess.run([cmake, "--install", build, "--prefix", prefix], check=True,
                   capture_output=True)
    for folder, dirs, _ in os.walk(prefix):  # for the run as another user below
        os.chmod(folder, 0o755)


# --- 1. the installed files ------------------------------------------------------------


def cached(build, name):
    """A setting of the build, as its CMakeCache.txt holds it."""
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition("=")
            if key.split(":")[0] == name:
                return value
    return None


def window_module(build):
    """Where the window module is installed under the prefix; None when it is not built."""
    if cached(build, "BLAX_WINDOW_BUILT") != "ON":
        return None
    return "%s/blax/%s" % (cached(build, "CMAKE_INSTALL_LIBDIR"), MODULE)


def check_files(prefix, build, source, version):
    required = {"bin/" + p for p in PROGRAMS}
    module = window_module(build)
    desktop_files = {"share/applications/blax.desktop",
                     "share/metainfo/org.example.blax.metainfo.xml",
                     "share/icons/hicolor/scalable/apps/blax.svg"}
    desktop_files |= {"share/icons/hicolor/%dx%d/apps/blax.png" % (s, s) for s in ICON_SIZES}
    desktop_files |= {"share/doc/blax-window/" + d for d in ("copyright", "changelog.gz")}
    desktop_files.add("share/lintian/overrides/blax-window")
    if module:
        # The module comes with the desktop entry that starts the game in a window.
        required |= {module} | desktop_files
        check(os.stat(os.path.join(prefix, module)).st_mode & 0o777 == 0o644,
              "the window module is not installed as a private library (0644)")
    required |= {"share/blax/" + d for d in DATA}
    required |= {"share/man/man6/%s.6.gz" % p for p in PROGRAMS}
    required |= {"share/doc/blax/" + d for d in ("README.md", "handbook.md", "journal.md",
                                                  "window.png", "copyright", "changelog.gz")}
    required |= {"share/doc/blax-export/" + d for d in ("copyright", "changelog.gz")}
    required.add("share/lintian/overrides/blax-export")
    optional = desktop_files
    installed = files_under(prefix)
    check(required <= installed, "not installed: %s" % sorted(required - installed))
    check(installed <= required | optional,
          "installed but not expected: %s" % sorted(installed - required - optional))
    for d in DATA:
        check(read(os.path.join(prefix, "share/blax", d)) == read(os.path.join(build, "data", d)),
              "share/blax/%s differs from the built one" % d)
    for p in PROGRAMS:
        out = subprocess.run([os.path.join(prefix, "bin", p), "--version"], capture_output=True,
                             text=True, stdin=subprocess.DEVNULL, timeout=20).stdout
        check(out.startswith("%s %s\n" % (p, version)) and "GPL-3.0-or-later" in out,
              "installed %s --version: %r" % (p, out))
    check_documents(os.path.join(prefix, "share/doc/blax"))
    check_copyright(os.path.join(prefix, "share/doc/blax/copyright"))
    if module:
        check_desktop(prefix)


def check_documents(docs):
    """Every link of the installed README leads to a file beside it."""
    text = read(os.path.join(docs, "README.md")).decode()
    links = re.findall(r"\]\(([^)#]+)\)", text)
    check(len(links) >= 4, "the installed README links %s" % links)
    missing = [link for link in links if not os.path.exists(os.path.join(docs, link))]
    check(not missing, "the installed README links to missing files: %s" % missing)
    check("/usr/games/blax" in text, "the installed README does not name /usr/games/blax")


def check_copyright(path):
    """A DEP-5 file: every Files paragraph names a licence, and every licence it names has
    its text in a stand-alone paragraph."""
    paragraphs = read(path).decode().split("\n\n")
    check(paragraphs[0].startswith("Format: https://www.debian.org/doc/packaging-manuals/"
                                   "copyright-format/1.0/"), "copyright: no DEP-5 header")
    used, defined = set(), set()
    for p in paragraphs[1:]:
        licence = re.search(r"^License: (.+)$", p, re.M)
        check(licence is not None, "copyright: a paragraph without a licence: %r" % p[:60])
        names = set(re.split(r" and | or ", licence.group(1).strip()))
        (used if p.startswith("Files:") else defined).update(names)
    check(used <= defined, "copyright: no text for %s" % sorted(used - defined))
    check("GPL-3.0+" in used, "copyright: the project's licence is not named")


def check_desktop(prefix):
    """The desktop entry starts the installed launcher by its full path and names the
    window's class; the listing validates; the PNG icons have their sizes."""
    entry = os.path.join(prefix, "share/applications/blax.desktop")
    result = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
    check(result.returncode == 0 and not result.stdout.strip(),
          "desktop-file-validate: %s" % (result.stdout + result.stderr))
    text = read(entry).decode()
    # The prefix the build was configured for, which the staged install does not change.
    launcher = re.search(r"^Exec=(\S+) --window$", text, re.M)
    check(launcher is not None and os.path.isabs(launcher.group(1)) and
          launcher.group(1).endswith("/blax"), "the desktop entry's Exec: %r" % text)
    check("TryExec=%s\n" % launcher.group(1) in text, "the desktop entry's TryExec")
    check("StartupWMClass=blax\n" in text, "the desktop entry names no StartupWMClass")
    metainfo = os.path.join(prefix, "share/metainfo/org.example.blax.metainfo.xml")
    result = subprocess.run(["appstreamcli", "validate", "--pedantic", "--no-net", metainfo],
                            capture_output=True, text=True)
    check(result.returncode == 0, "appstreamcli validate: %s" % result.stdout)
    for size in ICON_SIZES:
        png = read(os.path.join(prefix, "share/icons/hicolor/%dx%d/apps/blax.png" % (size, size)))
        check(png[:8] == b"\x89PNG\r\n\x1a\n" and
              png[16:24] == size.to_bytes(4, "big") * 2, "the %d px icon" % size)


def check_manual_pages(inst, version, page_of, programs=PROGRAMS):
    """page_of(program): man's arguments that show its page (a file, or section and name)."""
    env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8", MANPAGER="cat", PAGER="cat")
    for p in programs:
        result = subprocess.run(["man", "--warnings", "--nh", "--nj"] + page_of(p),
                                capture_output=True, text=True, env=env, timeout=30)
        text = result.stdout
        check(result.returncode == 0 and not result.stderr,
              "man %s: exit %d, %s" % (p, result.returncode, result.stderr))
        check(re.search(r"^NAME\n\s+%s - " % re.escape(p), text, re.M) is not None,
              "man %s: no NAME line" % p)
        check("blax %s" % version in text, "man %s: not of version %s" % (p, version))
        check(all(len(line) <= 80 for line in text.splitlines()),
              "man %s: a line wider than 80 columns" % p)
        usage = subprocess.run([os.path.join(inst.bin, p), "--help"], capture_output=True,
                               text=True, stdin=subprocess.DEVNULL, timeout=20).stdout
        wide = [line for line in usage.splitlines() if len(line) > 80]
        check(not wide, "%s --help is wider than 80 columns: %r" % (p, wide))
        options = set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", usage))
        check(options, "%s --help lists no options" % p)
        missing = sorted(o for o in options if o not in text)
        check(not missing, "man %s does not describe %s" % (p, ", ".join(missing)))
        if p == "blax":
            see_also = text[text.rfind("SEE ALSO"):]
            check("blaxexport(6)" in see_also, "man blax: SEE ALSO lacks blaxexport(6)")
            check("/usr/games/blax" in text, "man blax does not name /usr/games/blax")


def check_window(inst, base):
    """Without a display the window module itself says that there is none: BLAX31 found the
    installation's module and loaded it, and so did blaxinit, which blax starts in a new game
    directory."""
    os.mkdir(base)
    env = {k: v for k, v in os.environ.items()
           if k not in UNSET + ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    env["HOME"] = base
    no_display = "no display for a window (neither DISPLAY nor WAYLAND_DISPLAY is set)."
    cases = [
        ("BLAX31 --window", [os.path.join(inst.bin, "BLAX31"), "--window"],
         ["BLAX31: " + no_display, "BLAX31: to play in the terminal, start it without --window."]),
        # A first start in a window opens the game's window only: blax makes the filebase.
        ("blax --window", [os.path.join(inst.bin, "blax"), "--dir", os.path.join(base, "new"),
                           "--window"],
         ["BLAX31: " + no_display, "BLAX31: to play in the terminal, start it without --window."]),
        ("blax --window in the default directory", [os.path.join(inst.bin, "blax"), "--window"],
         ["BLAX31: " + no_display, "BLAX31: to play in the terminal, start it without --window."]),
    ]
    for what, command, lines in cases:
        result = subprocess.run(command, cwd=base, env=env, capture_output=True, text=True,
                                stdin=subprocess.DEVNULL, timeout=20)
        check(result.returncode == 1, "%s: exit %d" % (what, result.returncode))
        # In the first seconds of a minute blax waits for the game's date check, and may
        # say so.
        said = [line for line in result.stderr.splitlines()
                if line != "blax: the new filebase is ready; the game starts in a few seconds ..."]
        check(said[:2] == lines, "%s said %r" % (what, result.stderr))
    made = set(os.listdir(os.path.join(base, "new")))
    check(set(FILEBASE + DATA) <= made, "blax --window made %s" % sorted(made))
    # The XDG data home blax had to make is private; the folder above it is not.
    share = os.path.join(base, ".local", "share")
    check(os.stat(share).st_mode & 0o777 == 0o700, "~/.local/share was made with mode %o"
          % (os.stat(share).st_mode & 0o777))
    check(os.stat(os.path.dirname(share)).st_mode & 0o777 != 0o700, "~/.local was made 0700")


# --- 2. refusals -------------------------------------------------------------------------


def as_nobody():
    os.setgid(65534)
    os.setuid(65534)


def check_refusals(prefix, base):
    os.mkdir(base)
    blax = os.path.join(prefix, "bin", "blax")
    afile = os.path.join(base, "a-file")
    with open(afile, "w") as f:
        f.write("not a directory\n")
    home = os.path.join(base, "home")
    os.mkdir(home)
    locked = os.path.join(base, "locked")
    os.mkdir(locked, 0o555)
    os.chmod(locked, 0o555)
    os.chmod(base, 0o755)
    # Root writes anywhere: the unwritable directory is tried as an ordinary user.
    who = as_nobody if os.geteuid() == 0 else None
    broken = os.path.join(base, "broken-prefix")
    shutil.copytree(prefix, broken, symlinks=True)
    os.remove(os.path.join(broken, "share/blax/BIFACTRS.DAT"))
    # An installation of the package blax alone: no window module, no blaxexport or blaxclass.
    bare = os.path.join(base, "bare-prefix")
    shutil.copytree(prefix, bare, symlinks=True)
    for module in glob.glob(os.path.join(bare, "lib", "**", MODULE), recursive=True):
        os.remove(module)
    for program in EXPORT_PROGRAMS:
        if os.path.exists(os.path.join(bare, "bin", program)):
            os.remove(os.path.join(bare, "bin", program))
    hidden = os.path.join(base, "hidden")
    os.mkdir(hidden, 0o700)
    os.chmod(hidden, 0o700)
    new = os.path.join(base, "new")

    # (what, program, arguments, environment, exit code, the message on standard error)
    cases = [
        ("a directory under a file", blax, ["--dir", afile + "/blax"], {}, 1,
         "blax: cannot create the game directory %s/blax: Not a directory\n" % afile),
        ("a file for the directory", blax, ["--dir", afile], {}, 1,
         "blax: cannot use %s as the game directory: it is not a directory\n" % afile),
        ("a directory that cannot be written in", blax, ["--dir", locked], {}, 1,
         "blax: cannot write in the game directory %s: Permission denied\n" % locked),
        ("a directory in a folder that may not be searched", blax,
         ["--dir", hidden + "/blax"], {}, 1,
         "blax: cannot use %s/blax as the game directory: Permission denied\n" % hidden),
        ("the default under XDG_DATA_HOME", blax, [], {"XDG_DATA_HOME": afile}, 1,
         "blax: cannot create the game directory %s/blax: Not a directory\n" % afile),
        ("the default under HOME", blax, [], {"HOME": afile}, 1,
         "blax: cannot create the game directory %s/.local/share/blax: Not a directory\n"
         % afile),
        ("a relative XDG_DATA_HOME is not used", blax, [],
         {"HOME": afile, "XDG_DATA_HOME": "relative"}, 1,
         "blax: cannot create the game directory %s/.local/share/blax: Not a directory\n"
         % afile),
        ("--dir without a directory", blax, ["--dir"], {}, 2, "blax: --dir needs a directory\n"),
        ("--dir= without a directory", blax, ["--dir="], {}, 2,
         "blax: --dir needs a directory\n"),
        ("an option the game does not know", blax, ["--dir", new, "--no-such-option"], {}, 2,
         "BLAX31: unknown option: --no-such-option\n"),
        ("an installation without its factor table", os.path.join(broken, "bin", "blax"),
         ["--dir", new], {}, 1,
         "blax: the factor table BIFACTRS.DAT is not installed in %s/share/blax\n" % broken),
        ("blax export without blax-export", os.path.join(bare, "bin", "blax"),
         ["--dir", new, "export", "--list"], {}, 1,
         "blax: blaxexport is not installed: install the package blax-export.\n"),
    ]
    if os.path.isdir(os.path.join(prefix, "lib")):  # the window module is built
        missing = "blax: the window front end is not installed: install the package blax-window,"
        cases += [
            ("blax --window without blax-window", os.path.join(bare, "bin", "blax"),
             ["--dir", new, "--window"], {}, 1,
             missing + "\nblax: or start blax without --window to play in the terminal.\n"),
            ("BLAX_FRONTEND=window without blax-window", os.path.join(bare, "bin", "blax"),
             ["--dir", new], {"BLAX_FRONTEND": "window"}, 1,
             missing + "\nblax: or start blax with BLAX_FRONTEND=terminal to play in the "
             "terminal.\n"),
        ]
    failures = []
    for what, program, args, env, code, message in cases:
        before = files_under(base, True)
        environment = {k: v for k, v in os.environ.items() if k not in UNSET}
        environment.update({"HOME": home}, **env)
        result = subprocess.run([program] + args, cwd=base, env=environment, capture_output=True,
                                text=True, stdin=subprocess.DEVNULL, timeout=20,
                                preexec_fn=who if set(args) & {locked, hidden + "/blax"} else None)
        made = sorted(files_under(base, True) - before) + sorted(files_under(home, True))
        if result.returncode != code:
            failures.append("%s: exit %d, not %d" % (what, result.returncode, code))
        if not result.stderr.startswith(message) or result.stdout:
            failures.append("%s: said %r" % (what, result.stderr + result.stdout))
        if made:
            failures.append("%s: made %s" % (what, made))
    check(not failures, "; ".join(failures))


# --- 3. in a terminal --------------------------------------------------------------------


def start(base, home, program, env=None):
    settings = {"HOME": home, "BLAX_GRAPHICS": "symbols"}
    settings.update(env or {})
    return Terminal("blax-install-e2e-%d" % os.getpid(), base, program, env=settings,
                    unset=UNSET)


def said(t):
    """Everything the terminal showed outside the game's own screen, scrolled off or not,
    with lines that were wrapped at 80 columns joined again."""
    return t.tmux("capture-pane", "-p", "-J", "-S", "-", "-t", "e2e")


def wait_said(t, text, timeout=10.0):
    deadline = time.time() + timeout
    while text not in said(t):
        check(time.time() < deadline, "timed out waiting for %r" % text, t.screen())
        time.sleep(0.05)


def title_picture(t):
    """Waits for the title picture copied into the game directory; the first start may take
    some seconds more (blax waits until the game's date check can pass)."""
    t.wait_until(lambda rows: sum(ch in PICTURE for row in rows for ch in row) > 50,
                 "the title picture", timeout=20)
    t.keys("Enter")


def to_summary_and_quit(t):
    """From the title screen to the saved-games summary, then Esc ends the game."""
    title_picture(t)
    rows = t.wait_for("Summary of Games Saved")
    t.keys("Escape")
    check(t.exit_status() == 0, "BLAX31 did not end with exit code 0")
    return rows


def tuned(table):
    """The table with the last bit of one factor's significand changed: a table a teacher
    might have adjusted, which the game still takes."""
    data = bytearray(table)
    factor = next(i for i in range(0, len(data), 6) if data[i] != 0)
    data[factor + 1] ^= 1
    return bytes(data)


def first_start(inst, base, home, game_dir):
    blax = os.path.join(inst.bin, "blax")
    # Esc at blaxinit's question: no filebase, so no game.
    t = start(base, home, [blax, "--dir", game_dir])
    try:
        t.wait_for("to START")
        t.keys("Escape")
        t.wait_for("Finished")
        t.keys("Enter")
        check(t.exit_status() == 1, "blax did not end with exit code 1 after Esc")
        message = "blax: no filebase was made in %s, so the game was not started" % game_dir
        wait_said(t, message)
    finally:
        t.close()
    check(sorted(os.listdir(game_dir)) == sorted(DATA), "Esc at blaxinit left %s"
          % sorted(os.listdir(game_dir)))

    t = start(base, home, [blax, "--dir", game_dir])
    try:
        t.wait_for("to START")
        t.keys("Enter")
        t.wait_for("Finished")
        t.keys("Enter")
        rows = to_summary_and_quit(t)
        check(any("--- Top of Data ---" in r for r in rows) and
              any("--- Bottom of Data ---" in r for r in rows), "summary of a new filebase", rows)
    finally:
        t.close()
    names = set(os.listdir(game_dir)) - {"BILOCK.LCK", "BIJOURNL.DB"}
    check(names == set(FILEBASE + DATA), "the new game directory holds %s" % sorted(names))
    for d in DATA:
        check(read(os.path.join(game_dir, d)) == read(os.path.join(inst.data, d)),
              "%s is not the installed one" % d)


def later_starts(inst, base, home, game_dir):
    blax = os.path.join(inst.bin, "blax")
    table_path = os.path.join(game_dir, "BIFACTRS.DAT")
    shipped_path = os.path.join(inst.data, "BIFACTRS.DAT")
    table = tuned(read(table_path))
    with open(table_path, "wb") as f:
        f.write(table)
    filebase = {n: read(os.path.join(game_dir, n)) for n in FILEBASE}

    # A table tuned after the installation: kept, and nothing to mention.
    t = start(base, home, [blax, "--dir", game_dir])
    try:
        to_summary_and_quit(t)
        check("factor table" not in said(t), "a note on the table", t.screen())
    finally:
        t.close()
    check(read(table_path) == table, "the tuned factor table was replaced")
    check(all(read(os.path.join(game_dir, n)) == b for n, b in filebase.items()),
          "a second start changed the filebase")

    # An installation newer than the tuned table: mentioned, and the table still kept.
    shipped_time = os.stat(shipped_path).st_mtime
    os.utime(table_path, (shipped_time - 86400, shipped_time - 86400))
    t = start(base, home, [blax, "--dir", game_dir])
    try:
        rows = t.wait_for("Press Enter to start the game.")
        text = said(t)
        check("blax: a newer factor table is installed:" in text and shipped_path in text and
              table_path in text, "the note names both tables", rows)
        t.keys("Enter")
        to_summary_and_quit(t)
    finally:
        t.close()
    check(read(table_path) == table, "the tuned factor table was replaced after the note")


def damaged_filebase(inst, base, home, game_dir):
    """The default game directory with a system log and nothing else of the filebase: not a
    first start, so blaxinit does not run; the game says which file is missing."""
    xdg = os.path.join(base, "xdg")
    default = os.path.join(xdg, "blax")
    os.makedirs(default)
    shutil.copy(os.path.join(game_dir, "BISYSLOG.DAT"), default)
    log = read(os.path.join(default, "BISYSLOG.DAT"))
    t = start(base, home, [os.path.join(inst.bin, "blax")], env={"XDG_DATA_HOME": xdg})
    try:
        title_picture(t)
        rows = t.wait_for("ERROR --- File: BI0")
        t.keys("Enter")
        # A game that could not start ends with status 1, and blax passes it on.
        check(t.exit_status() == 1, "the game did not end with exit code 1", rows)
    finally:
        t.close()
    names = set(os.listdir(default)) - {"BILOCK.LCK"}
    check(names == {"BISYSLOG.DAT"} | set(DATA), "the damaged directory holds %s" % sorted(names))
    check(read(os.path.join(default, "BISYSLOG.DAT")) == log, "the system log was changed")


def staged(cmake, build, source, version, base):
    prefix = os.path.join(base, "prefix")
    stage(cmake, build, prefix)
    inst = Installation(os.path.join(prefix, "bin"), os.path.join(prefix, "share/blax"))
    check_files(prefix, build, source, version)
    if window_module(build):
        check_window(inst, os.path.join(base, "window"))
    check_manual_pages(inst, version,
                       lambda p: ["-l", os.path.join(prefix, "share/man/man6/%s.6.gz" % p)])
    check_refusals(prefix, os.path.join(base, "refusals"))
    check_packages_named(inst, base, True, True)
    if tmux_missing():
        print("tmux not found: the terminal runs are skipped")
        return SKIP
    home = os.path.join(base, "home")
    os.mkdir(home)
    game_dir = os.path.join(base, "class", "blax")
    first_start(inst, base, home, game_dir)
    later_starts(inst, base, home, game_dir)
    damaged_filebase(inst, base, home, game_dir)
    check(not os.listdir(home), "files made in HOME: %s" % os.listdir(home))
    return 0


def check_packages_named(inst, base, window, export):
    """blax without blax-window or blax-export names the package that --window or export
    needs; with blax-export, export reads the game directory's journal."""
    blax = os.path.join(inst.bin, "blax")
    game_dir = os.path.join(base, "named", "blax")
    env = {k: v for k, v in os.environ.items() if k not in UNSET}
    cases = [(["export", "--list"], 1,
              "blaxexport: %s/BIJOURNL.DB: there is no such journal" % game_dir if export else
              "blax: blaxexport is not installed: install the package blax-export.")]
    if not window:
        cases.append((["--window"], 1, "blax: the window front end is not installed: "
                      "install the package blax-window,"))
    for args, code, message in cases:
        result = subprocess.run([blax, "--dir", game_dir] + args, cwd=base, env=env,
                                capture_output=True, text=True, stdin=subprocess.DEVNULL,
                                timeout=20)
        check(result.returncode == code and result.stderr.startswith(message),
              "blax %s: exit %d, said %r" % (" ".join(args), result.returncode, result.stderr))
    check(not os.path.exists(game_dir), "blax made %s" % game_dir)


def package(bin_dir, data_dir, version, base):
    inst = Installation(bin_dir, data_dir)
    export = os.path.exists(os.path.join(bin_dir, "blaxexport"))
    check_manual_pages(inst, version, lambda p: ["6", p],
                       PROGRAMS if export else [p for p in PROGRAMS if p not in EXPORT_PROGRAMS])
    prefix = os.path.normpath(os.path.join(data_dir, "..", ".."))
    check_documents(os.path.join(prefix, "share/doc/blax"))
    check_copyright(os.path.join(prefix, "share/doc/blax/copyright"))
    # A package with the desktop entry has the window module in its own library folder.
    window = os.path.exists(os.path.join(data_dir, "..", "applications", "blax.desktop"))
    check_packages_named(inst, base, window, export)
    if window:
        lib = os.path.normpath(os.path.join(bin_dir, "..", "lib"))
        found = glob.glob(os.path.join(lib, "blax", MODULE)) + glob.glob(
            os.path.join(lib, "*", "blax", MODULE))
        check(len(found) == 1, "the window module in %s/[triplet/]blax/: %s" % (lib, found))
        check_desktop(prefix)
        check_window(inst, os.path.join(base, "window"))
    if tmux_missing():
        print("tmux not found: the terminal run is skipped")
        return SKIP
    home = os.path.join(base, "home")
    os.mkdir(home)
    first_start(inst, base, home, os.path.join(base, "class", "blax"))
    check(not os.listdir(home), "files made in HOME: %s" % os.listdir(home))
    return 0


def main():
    modes = {"stage": (staged, 4), "package": (package, 3)}
    mode = modes.get(sys.argv[1] if len(sys.argv) > 1 else None)
    if mode is None or len(sys.argv) != 2 + mode[1]:
        print(__doc__)
        return 2
    base = tempfile.mkdtemp(prefix="blax-install-e2e-")
    os.chmod(base, 0o755)
    try:
        return mode[0](*sys.argv[2:], base)
    except AssertionError as e:
        print("FAILED:", e)
        return 1
    finally:
        shutil.rmtree(base, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
