"""A program's window on a virtual X display (Xvfb), typed into with xdotool as a person
would type, and looked at through screenshots: the pixels as the X server holds them, and
the text read back from them cell by cell through the VGA's character table."""

import array
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

SKIP = 77  # the exit code with which ctest counts a test as skipped

TEXT_WIDTH, TEXT_HEIGHT = 720, 400


def tools_missing():
    """The programs these tests need, of those missing."""
    return [t for t in ("Xvfb", "xdotool", "xwd") if shutil.which(t) is None]


class Display:
    """An Xvfb server of its own on the first free display number."""

    def __init__(self, width=1024, height=768):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % (width, height),
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            raise AssertionError("Xvfb did not start")
        self.name = ":" + number

    def env(self, extra=None):
        """An environment that reaches this display alone, with no sound device."""
        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "BLAX_FRONTEND")}
        env["DISPLAY"] = self.name
        env["SDL_AUDIODRIVER"] = "dummy"
        suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                    "lsan_window.supp")
        # A leak of a desktop library that the file suppresses says nothing on stderr, which
        # the quit tests require to be empty.
        env["LSAN_OPTIONS"] = ":".join(o for o in (os.environ.get("LSAN_OPTIONS"),
                                                   "suppressions=" + suppressions,
                                                   "print_suppressions=0") if o)
        env.update(extra or {})
        return env

    def close(self):
        self.process.terminate()
        self.process.wait(timeout=10)


def xdotool(display, *args):
    return subprocess.run(["xdotool"] + list(args), env=display.env(), check=True,
                          capture_output=True, text=True, timeout=20).stdout


class Window:
    """`command` started in `workdir` on `display`; its window is the one titled `title`
    (waited for up to `timeout` seconds)."""

    def __init__(self, display, command, workdir, title, env=None, timeout=30.0):
        self.display = display
        self.stderr = tempfile.TemporaryFile()
        self.process = subprocess.Popen(command, cwd=workdir, env=display.env(env),
                                        stdin=subprocess.DEVNULL, stdout=self.stderr,
                                        stderr=self.stderr)
        self.find(title, timeout)

    def find(self, title, timeout=30.0):
        """Takes the window titled `title` (the process may open one after another)."""
        self.id = self._find(title, timeout)
        xdotool(self.display, "windowfocus", "--sync", self.id)

    def _find(self, title, timeout):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.process.poll() is not None:
                raise AssertionError("the program ended before its window opened: "
                                     + self.error_output())
            result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name",
                                     "^%s$" % title], env=self.display.env(),
                                    capture_output=True, text=True)
            ids = result.stdout.split()
            if ids:
                return ids[0]
            time.sleep(0.05)
        raise AssertionError("no window titled %r appeared" % title)

    def error_output(self):
        self.stderr.seek(0)
        return self.stderr.read().decode(errors="replace")

    def key(self, *names):
        """Named keys as X knows them (Return, Escape, F1, End, y ...), one after another,
        through the X server's test extension to the window that has the focus."""
        for name in names:
            xdotool(self.display, "key", name)
            time.sleep(0.03)

    def type(self, text):
        xdotool(self.display, "type", "--delay", "30", text)

    def screenshot(self):
        """The window's pixels: (width, height, rows of 0xRRGGBB)."""
        result = subprocess.run(["xwd", "-silent", "-id", self.id], env=self.display.env(),
                                capture_output=True, timeout=20)
        if result.returncode != 0:
            ended = self.process.poll()
            raise AssertionError("no screenshot of the window%s: %s"
                                 % ("" if ended is None else " (the program ended: %d)" % ended,
                                    self.error_output() or result.stderr.decode()))
        return parse_xwd(result.stdout)

    def wait_exit(self, timeout=20.0):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the program did not end")

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def parse_xwd(data):
    """An XWD image of 24-bit colour in 32-bit pixels, as xwd writes a TrueColor window."""
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    ncolours = fields[19]
    if bits_per_pixel != 32:
        raise AssertionError("screenshot has %d bits a pixel" % bits_per_pixel)
    start = header_size + 12 * ncolours
    rows = []
    for y in range(height):
        row = array.array("I", data[start + y * bytes_per_line:start + y * bytes_per_line
                                    + 4 * width])
        if (byte_order == 0) != (sys.byteorder == "little"):
            row.byteswap()
        rows.append([p & 0xFFFFFF for p in row])
    return width, height, rows


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    parts = data.split(b"\n", 3)
    width, height = (int(v) for v in parts[1].split())
    pixels = parts[3]
    rows = []
    for y in range(height):
        row = pixels[3 * width * y:3 * width * (y + 1)]
        rows.append([row[3 * x] << 16 | row[3 * x + 1] << 8 | row[3 * x + 2]
                     for x in range(width)])
    return width, height, rows


def write_png(path, image):
    width, height, rows = image
    raw = b"".join(b"\0" + b"".join(bytes((p >> 16 & 255, p >> 8 & 255, p & 255)) for p in row)
                   for row in rows)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n"
                + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def differences(actual, expected):
    """How many pixels differ, and the first that does."""
    aw, ah, arows = actual
    ew, eh, erows = expected
    if (aw, ah) != (ew, eh):
        return -1, "size %dx%d, expected %dx%d" % (aw, ah, ew, eh)
    count, first = 0, None
    for y in range(ah):
        if arows[y] == erows[y]:
            continue
        for x in range(aw):
            if arows[y][x] != erows[y][x]:
                count += 1
                if first is None:
                    first = "(%d, %d): %06X, expected %06X" % (x, y, arows[y][x], erows[y][x])
    return count, first


class TextReader:
    """Reads the text screen back from a screenshot of a window that shows text mode."""

    def __init__(self, bios_image):
        with open(bios_image, "rb") as f:
            bios = f.read()
        smile = bytes(18) + bytes([0x7E, 0x81, 0xA5, 0x81, 0x81, 0xBD, 0x99, 0x81, 0x81,
                                   0x7E, 0, 0, 0, 0])
        at = bios.find(smile)
        if at < 0:
            raise AssertionError("no 8 x 16 character table in " + bios_image)
        self.glyphs = {}
        for ch in range(255, -1, -1):  # the lowest code wins a shared shape
            rows = []
            for y in range(16):
                bits = bios[at + 16 * ch + y] << 1
                if 0xC0 <= ch <= 0xDF:
                    bits |= bios[at + 16 * ch + y] & 1
                rows.append(bits)
            self.glyphs[tuple(rows)] = ch
        self.glyphs[tuple([0] * 16)] = 32

    @staticmethod
    def view(width, height):
        """Where the window puts text mode: 4 : 3, a whole multiple of 720 wide if it fits."""
        fit = min(width, height * 4 // 3)
        shown = TEXT_WIDTH * (fit // TEXT_WIDTH) if fit >= TEXT_WIDTH else fit
        return (width - shown) // 2, (height - shown * 3 // 4) // 2, shown, shown * 3 // 4

    def cell(self, image, column, row):
        """(character, foreground, background) of 1-based (column, row), as 0xRRGGBB."""
        width, height, rows = image
        vx, vy, vw, vh = self.view(width, height)
        xs = [vx + ((column - 1) * 9 + i) * vw // TEXT_WIDTH
              + (1 if ((column - 1) * 9 + i) * vw % TEXT_WIDTH else 0) for i in range(9)]
        ys = [vy + -(-((row - 1) * 16 + j) * vh // TEXT_HEIGHT) for j in range(16)]
        pixels = [[rows[y][x] for x in xs] for y in ys]
        colours = sorted({p for line in pixels for p in line})
        if len(colours) == 1:
            return 32, colours[0], colours[0]
        if len(colours) > 2:
            return ord("?"), colours[0], colours[1]
        found = []
        for fore, back in ((colours[0], colours[1]), (colours[1], colours[0])):
            shape = tuple(sum(1 << (8 - i) for i in range(9) if line[i] == fore)
                          for line in pixels)
            if shape in self.glyphs:
                found.append((self.glyphs[shape], fore, back))
        if not found:
            return ord("?"), colours[0], colours[1]
        found.sort(key=lambda f: not 32 <= f[0] <= 126)  # readable text first
        return found[0]

    def row(self, image, row):
        """Row `row` (1-based) as text; characters outside ASCII as '#'."""
        text = ""
        for column in range(1, 81):
            ch = self.cell(image, column, row)[0]
            text += chr(ch) if 32 <= ch <= 126 else "#"
        return text

    def screen(self, image):
        return [self.row(image, r) for r in range(1, 26)]


def wait_until(window, reader, predicate, what, timeout=15.0):
    """The screenshot once predicate(reader, image) holds."""
    deadline = time.time() + timeout
    while True:
        image = window.screenshot()
        if predicate(reader, image):
            return image
        if time.time() > deadline:
            raise AssertionError("timed out waiting for %s; screen:\n%s"
                                 % (what, "\n".join(reader.screen(image))))
        time.sleep(0.05)


def wait_for_text(window, reader, text, rows=range(1, 26), timeout=15.0):
    """The screenshot once `text` shows on one of `rows`."""
    return wait_until(window, reader,
                      lambda r, image: any(text in r.row(image, n) for n in rows),
                      repr(text), timeout)


def wait_gone(window, reader, text, rows=range(1, 26), timeout=15.0):
    """The screenshot once `text` shows on none of `rows`."""
    return wait_until(window, reader,
                      lambda r, image: not any(text in r.row(image, n) for n in rows),
                      "%r to go" % text, timeout)


def check(condition, message):
    if not condition:
        raise AssertionError(message)
