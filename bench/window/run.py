#!/usr/bin/python3
"""Window back end benchmark, beside the terminal back end, in one run. Both show a full
text screen with the clock ticking and wait for a key: window_bench in a window on a virtual
X display (Xvfb), opened through the window module as the programs open it, and
window_bench --terminal in tmux at 80 x 25. Reports:
  1. CPU used over the same 10 s by each (window goal: at most 0.5 % of one core), and the
     ratio window / terminal;
  2. key to frame in the window: from the key pressed through the X server's test extension
     to the window holding the changed cell, 20 times (goal: within one frame, 16.7 ms);
  3. peak memory (VmHWM) of each (window goal: at most 40 MB), and the ratio.
Then 1 and 3 again for a window of 1440 x 1080 on a larger display,
  4. the window's start, from the program started to its first frame shown, and its peak
     memory then: through the module against window_bench_linked, which has SDL2 linked in
     as the programs had before the module (median of 15 starts each, taken in turn),
  5. the period end's tone (500 ms) through SDL's disk audio driver, which stands in for
     a sound device: the first tone and the median of the nine after it, against 500 ms,
     and what the device kept open then costs while the program waits,
and last
  6. BLAX31 itself at its main screen, in its window and in tmux: CPU over 10 s and how
     often it wakes (every thread counted), and the ratios window / terminal.

Usage: bench/window/run.py [BUILD_DIR [VGABIOS_IMAGE]]
(builds window_bench, window_bench_linked, BLAX31 and blaxinit; the VGA BIOS image, for
reading the window's text back, defaults to /usr/share/vgabios/vgabios.bin)"""

import ctypes
import glob
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FRAME_MS = 1000.0 / 60
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e", "lib"))


def wait_line(path, word, timeout=20.0):
    """The number after `word` on the last line of `path` that starts with it."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        try:
            with open(path) as f:
                lines = [line.split() for line in f]
            for parts in reversed(lines):
                if len(parts) >= 1 and parts[0] == word:
                    return int(parts[1]) if len(parts) > 1 else 0
        except FileNotFoundError:
            pass
        time.sleep(0.001)
    raise SystemExit("timed out waiting for %r in %s" % (word, path))


def cpu_ns(pid):
    with open("/proc/%d/schedstat" % pid) as f:
        return int(f.read().split()[0])


def peak_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


class XTest:
    """Presses keys through the X server's test extension, as a keyboard would."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise SystemExit("cannot open display " + display)

    def press(self, name):
        """Presses and releases the key; the moment (CLOCK_REALTIME, ns) it was sent."""
        code = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        sent = time.time_ns()
        self.x11.XFlush(self.display)
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XFlush(self.display)
        return sent


def start_xvfb(width, height):
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                             "%dx%dx24" % (width, height), "-nolisten", "tcp"],
                            pass_fds=(write,), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        return xvfb, ":" + f.readline().strip()


def run(build, screen, work, measure_keys):
    xvfb, display = start_xvfb(*screen)
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    env.update(DISPLAY=display, SDL_AUDIODRIVER="dummy")
    window_ack = os.path.join(work, "window.ack")
    terminal_ack = os.path.join(work, "terminal.ack")
    window = subprocess.Popen([os.path.join(build, "bench/window/window_bench"), window_ack],
                              env=env, stdin=subprocess.DEVNULL)
    tmux = ["tmux", "-L", "blax-window-bench-%d" % os.getpid(), "-f", "/dev/null"]
    subprocess.run(tmux + ["new-session", "-d", "-s", "b", "-x", "80", "-y", "25",
                           "TERM=tmux-256color %s --terminal %s; sleep 600"
                           % (os.path.join(build, "bench/window/window_bench"),
                              terminal_ack)], check=True)
    try:
        wait_line(window_ack, "ready")
        wait_line(terminal_ack, "ready")
        pane = int(subprocess.run(tmux + ["list-panes", "-t", "b", "-F", "#{pane_pid}"],
                                  check=True, capture_output=True, text=True).stdout)
        terminal = int(subprocess.run(["pgrep", "-P", str(pane), "window_bench"],
                                      capture_output=True, text=True).stdout.split()[0])
        time.sleep(1.5)  # past the first screens and the first clock seconds
        w0, t0 = cpu_ns(window.pid), cpu_ns(terminal)
        time.sleep(10)
        w1, t1 = cpu_ns(window.pid), cpu_ns(terminal)
        window_cpu = (w1 - w0) / 1e9 / 10 * 100
        terminal_cpu = (t1 - t0) / 1e9 / 10 * 100
        geometry = subprocess.run(["xdotool", "search", "--name", "^window_bench$",
                                   "getwindowgeometry"], env=env, capture_output=True,
                                  text=True).stdout.split("Geometry:")[-1].strip()
        print("== window %s on a %d x %d display" % (geometry, *screen))
        print("  1. CPU in 10 s, clock ticking: window %.3f %% of one core (goal <= 0.5 %%), "
              "terminal %.3f %%: ratio %.2f"
              % (window_cpu, terminal_cpu, window_cpu / terminal_cpu if terminal_cpu else 0))
        if measure_keys:
            subprocess.run(["xdotool", "search", "--name", "^window_bench$", "windowfocus",
                            "--sync"], env=env, check=True)
            keys = XTest(display)
            latencies = []
            for _ in range(20):
                sent = keys.press("x")
                shown = 0
                while shown < sent:
                    shown = wait_line(window_ack, "x")
                latencies.append((shown - sent) / 1e6)
                time.sleep(0.1)
            mean = sum(latencies) / len(latencies)
            print("  2. key to frame, 20 keys: mean %.2f ms, longest %.2f ms; one frame is "
                  "%.1f ms: ratio %.2f (goal <= 1)"
                  % (mean, max(latencies), FRAME_MS, max(latencies) / FRAME_MS))
        wk, tk = peak_kb(window.pid), peak_kb(terminal)
        print("  3. peak memory: window %.1f MB (goal <= 40 MB), terminal %.1f MB: ratio %.2f"
              % (wk / 1024, tk / 1024, wk / tk if tk else 0))
    finally:
        window.terminate()
        window.wait()
        subprocess.run(tmux + ["kill-server"], capture_output=True)
        xvfb.terminate()
        xvfb.wait()


def starts(build, work, count=15):
    xvfb, display = start_xvfb(1024, 768)
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    env.update(DISPLAY=display, SDL_AUDIODRIVER="dummy")
    programs = {"through the module": "window_bench", "SDL2 linked in": "window_bench_linked"}
    times = {what: [] for what in programs}
    peaks = {what: [] for what in programs}
    ack = os.path.join(work, "start.ack")
    try:
        for _ in range(count):
            for what, name in programs.items():
                if os.path.exists(ack):
                    os.remove(ack)
                started = time.time_ns()
                p = subprocess.Popen([os.path.join(build, "bench/window", name), ack], env=env,
                                     stdin=subprocess.DEVNULL)
                try:
                    shown = wait_line(ack, "ready")
                    times[what].append((shown - started) / 1e6)
                    peaks[what].append(peak_kb(p.pid) / 1024)
                finally:
                    p.terminate()
                    p.wait()
    finally:
        xvfb.terminate()
        xvfb.wait()
    module, linked = (statistics.median(times[w]) for w in programs)
    module_mb, linked_mb = (statistics.median(peaks[w]) for w in programs)
    print("== the window's start, median of %d" % count)
    print("  4. to the first frame: through the module %.1f ms, SDL2 linked in %.1f ms: "
          "ratio %.2f" % (module, linked, module / linked))
    print("     peak memory then: through the module %.1f MB, SDL2 linked in %.1f MB: "
          "ratio %.2f" % (module_mb, linked_mb, module_mb / linked_mb))


def process_ns_and_wakes(pid):
    """CPU time (ns) and context switches of every thread of the process."""
    ns = wakes = 0
    for task in glob.glob("/proc/%d/task/*" % pid):
        try:
            with open(task + "/schedstat") as f:
                ns += int(f.read().split()[0])
            with open(task + "/status") as f:
                for line in f:
                    if line.startswith(("voluntary_ctxt_switches",
                                        "nonvoluntary_ctxt_switches")):
                        wakes += int(line.split()[1])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended meanwhile
    return ns, wakes


def idle(pid, seconds=10.0):
    """(% of a core, wakes a second) of the process over `seconds`."""
    (c0, w0), t0 = process_ns_and_wakes(pid), time.monotonic()
    time.sleep(seconds)
    (c1, w1), t1 = process_ns_and_wakes(pid), time.monotonic()
    return (c1 - c0) / 1e9 / (t1 - t0) * 100, (w1 - w0) / (t1 - t0)


def the_game(build, bios, work):
    """6: BLAX31 at its main screen, in its window and in tmux."""
    from blax_game import start_safely
    from blax_terminal import Terminal
    from blax_window import Display, TextReader, Window, wait_for_text
    apps = os.path.join(build, "apps")
    for name in ("BIFACTRS.DAT", "blax31x.PCX"):
        shutil.copy(os.path.join(build, "data", name), work)
    socket = "blax-window-bench-game-%d" % os.getpid()
    t = Terminal(socket, work, os.path.join(apps, "blaxinit"))
    try:
        t.wait_for("to START")
        t.keys("Enter")
        t.wait_for("Finished")
        t.keys("Enter")
        t.exit_status()
    finally:
        t.close()
    start_safely(after_blaxinit=True)
    # In tmux: a new market of two stores, left unsaved at the main screen.
    t = Terminal(socket, work, os.path.join(apps, "BLAX31"), env={"BLAX_GRAPHICS": "symbols"})
    try:
        t.wait_for("to Start, or ESC to Quit")
        t.keys("Enter")
        t.wait_for("Summary of Games Saved")
        t.keys("1")
        t.wait_for("Enter No. of stores (2-4)")
        t.keys("2")
        for i, name in enumerate(("Ann", "Ben"), 1):
            t.wait_for("Enter the Manager's Name for Store No. %d" % i)
            t.type(name)
            t.keys("Enter")
        t.wait_for("Impact of Decisions in Previous Period")
        time.sleep(1.5)
        terminal = idle(t.program_pid("BLAX31"))
    finally:
        t.close()
    # In its window: the same.
    reader = TextReader(bios)
    display = Display()
    game = None
    try:
        start_safely(after_blaxinit=False)
        game = Window(display, [os.path.join(apps, "BLAX31"), "--window"], work, "BLAX31")
        time.sleep(1.0)  # the title picture
        game.key("Return", "1", "2")
        game.type("Ann")
        game.key("Return")
        game.type("Ben")
        game.key("Return", "F1")
        wait_for_text(game, reader, " Ann ", rows=[21])
        time.sleep(1.5)
        window = idle(game.process.pid)
    finally:
        if game:
            game.close()
        display.close()
    print("== 6. BLAX31 at its main screen, 10 s, every thread")
    print("  window %.4f %% of a core, %.1f wakes a second; terminal %.4f %%, %.1f wakes a "
          "second: ratios %.2f and %.2f"
          % (window[0], window[1], terminal[0], terminal[1],
             window[0] / terminal[0] if terminal[0] else 0,
             window[1] / terminal[1] if terminal[1] else 0))


def tones(build, work, count=10):
    """5: the period end's tone, played `count` times in one window."""
    xvfb, display = start_xvfb(1024, 768)
    env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    env.update(DISPLAY=display, SDL_AUDIODRIVER="disk",
               SDL_DISKAUDIOFILE=os.path.join(work, "tones.raw"))
    ack = os.path.join(work, "tones.ack")
    p = subprocess.Popen([os.path.join(build, "bench/window/window_bench"), ack], env=env,
                         stdin=subprocess.DEVNULL)
    took = []
    try:
        wait_line(ack, "ready")
        subprocess.run(["xdotool", "search", "--name", "^window_bench$", "windowfocus",
                        "--sync"], env=env, check=True)
        keys = XTest(display)
        for _ in range(count):
            keys.press("t")
            deadline = time.time() + 10
            while time.time() < deadline:
                with open(ack) as f:
                    lines = [int(line.split()[1]) / 1e6 for line in f if line.startswith("t ")]
                if len(lines) > len(took):
                    took = lines
                    break
                time.sleep(0.01)
        kept = idle(p.pid, 5.0)
    finally:
        p.terminate()
        p.wait()
        xvfb.terminate()
        xvfb.wait()
    rest = statistics.median(took[1:]) if len(took) > 1 else 0
    print("== 5. the period end's tone (500 ms), %d times in one window" % len(took))
    print("  first %.1f ms, then median %.1f ms: ratio to the tone %.3f"
          % (took[0] if took else 0, rest, rest / 500))
    print("  with the device kept open after them, waiting: %.4f %% of a core, %.1f wakes a "
          "second" % kept)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")
    bios = sys.argv[2] if len(sys.argv) > 2 else "/usr/share/vgabios/vgabios.bin"
    for tool in ("Xvfb", "xdotool", "tmux"):
        if shutil.which(tool) is None:
            raise SystemExit("%s is needed" % tool)
    subprocess.run(["cmake", "--build", build, "--target", "window_bench", "window_bench_linked",
                    "BLAX31", "blaxinit"], check=True, stdout=subprocess.DEVNULL)
    work = tempfile.mkdtemp(prefix="blax-window-bench-")
    try:
        run(build, (1024, 768), work, True)  # the window comes up at 720 x 540
        run(build, (2560, 1440), work, False)  # a larger screen: 1440 x 1080
        starts(build, work)
        tones(build, work)
        game_work = os.path.join(work, "game")
        os.mkdir(game_work)
        the_game(build, bios, game_work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
