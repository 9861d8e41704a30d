"""One program on a pseudo-terminal of our own, without tmux: every byte it writes is kept
with the time it came, an optional responder answers it as a terminal would (device
attributes, the kitty graphics query), and an optional pyte screen (Debian's python3-pyte)
follows what it shows."""

import fcntl
import os
import re
import signal
import struct
import termios
import threading
import time

# Picture data and other strings that pyte does not know and would show as text.
_STRINGS = re.compile(rb"\x1b[P_^X].*?(?:\x1b\\|\x07)", re.S)


def strip_strings(data):
    return _STRINGS.sub(b"", data)


def set_size(fd, columns, rows, cell_width=10, cell_height=20):
    fcntl.ioctl(fd, termios.TIOCSWINSZ,
                struct.pack("HHHH", rows, columns, columns * cell_width, rows * cell_height))


class Responder:
    """Answers the start-up query as a terminal of the given kind would: `device` is the
    device attributes answer (None: no answer at all), `kitty` whether the kitty graphics
    query is answered OK, `delay` seconds before answering."""

    def __init__(self, device=b"\x1b[?62;22c", kitty=False, delay=0.0):
        self.device, self.kitty, self.delay = device, kitty, delay
        self.asked = None  # when the query came

    def __call__(self, program, data):
        if b"\x1b[c" not in data or self.asked is not None:
            return
        self.asked = time.monotonic()
        answer = b""
        if self.kitty and b"\x1b_Gi=31," in data:
            answer += b"\x1b_Gi=31;OK\x1b\\"
        if self.device is not None:
            answer += self.device
        if answer:
            if self.delay:
                threading.Timer(self.delay, program.write, [answer]).start()
            else:
                program.write(answer)


class PtyProgram:
    def __init__(self, argv, cwd, env, columns=80, rows=25, responder=None, screen=False):
        master, slave = os.openpty()
        set_size(master, columns, rows)
        self.start = time.monotonic()
        pid = os.fork()
        if pid == 0:  # the child: a session of its own with the terminal as its own
            try:
                os.close(master)
                os.setsid()
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(slave, fd)
                if slave > 2:
                    os.close(slave)
                os.chdir(cwd)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        os.close(slave)
        self.pid, self.fd = pid, master
        self.responder = responder
        self.lock = threading.Lock()
        self.chunks = []  # (time since start, bytes)
        self.status = None
        self.screen = self.stream = None
        if screen:
            import pyte
            self.screen = pyte.Screen(columns, rows)
            self.stream = pyte.ByteStream(self.screen)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while True:
            try:
                data = os.read(self.fd, 65536)
            except OSError:
                break
            if not data:
                break
            now = time.monotonic() - self.start
            with self.lock:
                self.chunks.append((now, data))
                if self.stream is not None:
                    self.stream.feed(strip_strings(data))
            if self.responder is not None:
                self.responder(self, data)

    def write(self, data):
        os.write(self.fd, data)

    def output(self, since=0):
        """Everything written from chunk number `since` on."""
        with self.lock:
            return b"".join(data for _, data in self.chunks[since:])

    def mark(self):
        """A chunk number for output(since=...)."""
        with self.lock:
            return len(self.chunks)

    def wait_output(self, pattern, timeout=10.0, since=0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if pattern in self.output(since):
                return True
            time.sleep(0.01)
        raise AssertionError("timed out waiting for %r; got %r" % (pattern,
                                                                  self.output(since)[-400:]))

    def display(self):
        """pyte's screen as 25 rows of text."""
        with self.lock:
            return list(self.screen.display)

    def wait_screen(self, text, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if any(text in row for row in self.display()):
                return self.display()
            time.sleep(0.01)
        raise AssertionError("timed out waiting for %r; screen:\n%s"
                             % (text, "\n".join(self.display())))

    def resize(self, columns, rows):
        set_size(self.fd, columns, rows)
        with self.lock:
            if self.screen is not None:
                self.screen.resize(rows, columns)

    def wait_exit(self, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                self.status = os.waitstatus_to_exitcode(status)
                return self.status
            time.sleep(0.02)
        raise AssertionError("the program did not end")

    def close(self):
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
                os.waitpid(self.pid, 0)
            except OSError:
                pass
        try:
            os.close(self.fd)
        except OSError:
            pass
        self.reader.join(timeout=2)
