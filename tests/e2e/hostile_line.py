"""The caller's end of the door's line for a caller who misbehaves: one who floods the line
while still reading what comes back, and the door started on a pty, on standard input and
output, or on a socket, as a BBS starts it."""

import errno
import os
import pty
import select
import socket
import subprocess
import time
import tty

import polling
from polling import POLL

TIMEOUT = 20.0
FLOOD_TIMEOUT = 120.0
KEPT = 1 << 16  # of what the door sent, the newest bytes looked at for a text
RIP_QUERY = b"\x1b[!"


class Line:
    """What the caller's end reads and writes; the door's process, to notice its end."""

    def __init__(self, process, fd, sock=None, close=()):
        self.process = process
        self.fd = fd
        self.sock = sock
        self.to_close = list(close)
        self.window = b""  # what arrived since the last text found, its newest KEPT bytes
        self.received = 0
        self.hung_up = False
        self.refused = False  # the door's end closed while the caller still wrote
        os.set_blocking(fd, False)

    def take(self, timeout):
        """Reads what has arrived, waiting up to timeout for the first of it; true when
        something came."""
        if self.hung_up or not select.select([self.fd], [], [], timeout)[0]:
            return False
        try:
            data = os.read(self.fd, 1 << 20)
        except BlockingIOError:
            return False
        except OSError as error:
            # A pty whose other side has gone, or a socket the door closed on unread bytes.
            if error.errno not in (errno.EIO, errno.ECONNRESET):
                raise
            data = b""
        if not data:
            self.hung_up = True
            return False
        self.received += len(data)
        self.window = (self.window + data)[-KEPT:]
        return True

    def find(self, wanted):
        index = self.window.find(wanted)
        if index < 0:
            return False
        self.window = self.window[index + len(wanted):]
        return True

    def read_looking(self, wanted):
        """Reads for as long as the door keeps sending (a line's buffer is small: a caller
        who reads only now and then slows the door down), a second at most; true once
        wanted has come."""
        until = time.monotonic() + 1
        while not self.find(wanted):
            if not self.take(POLL) or time.monotonic() > until:
                return self.find(wanted)
        return True

    def shows(self, text, timeout=TIMEOUT):
        """Waits until the door has sent text since the last text found."""
        wanted = text if isinstance(text, bytes) else text.encode("latin-1")

        def seen():
            if self.find(wanted):
                return True
            self.alive(f"before {text!r}")
            return self.read_looking(wanted)
        polling.wait_for(seen, f"the caller to see {text!r}", timeout)

    def shows_any(self, texts, timeout=TIMEOUT):
        """Waits for the first of texts the door sends; gives which."""
        wanted = [text.encode("latin-1") for text in texts]

        def first():
            found = [(self.window.find(w), i) for i, w in enumerate(wanted)]
            found = [f for f in found if f[0] >= 0]
            if not found:
                self.alive(f"before any of {texts!r}")
                self.take(POLL)
                return None
            index, which = min(found)
            self.window = self.window[index + len(wanted[which]):]
            return texts[which]
        return polling.wait_for(first, f"the caller to see any of {texts!r}", timeout)

    def alive(self, when):
        if self.process.poll() is not None:
            raise AssertionError(f"the door ended {when}, exit code {self.process.returncode}")
        if self.hung_up or self.refused:
            raise AssertionError(f"the line went down {when}")

    def write_some(self, data):
        """Writes what the line takes now. A door that has just ended has closed its end, so
        a write may meet the close before a read does: what it sent before is still read."""
        if self.refused:
            return 0
        try:
            return self.sock.send(data) if self.sock else os.write(self.fd, data)
        except BlockingIOError:
            return 0
        except (BrokenPipeError, ConnectionResetError):
            self.refused = True
            return 0

    def type(self, data):
        """Sends all of data, reading nothing meanwhile."""
        data = data if isinstance(data, bytes) else data.encode("latin-1")
        deadline = time.monotonic() + FLOOD_TIMEOUT
        while data:
            self.alive("while the caller typed")
            if time.monotonic() > deadline:
                raise AssertionError("the door stopped taking what the caller typed")
            data = data[self.write_some(data[:65536]):]
            if data:
                select.select([], [self.fd], [], POLL)

    def flood(self, data):
        """Sends all of data, reading what comes back meanwhile, as a caller's terminal does."""
        deadline = time.monotonic() + FLOOD_TIMEOUT
        sent = 0
        while sent < len(data):
            self.alive(f"after {sent} bytes of a flood")
            if time.monotonic() > deadline:
                raise AssertionError(f"the door took {sent} bytes of a flood, then no more")
            readable, writable, _ = select.select([self.fd], [self.fd], [], POLL)
            if readable:
                self.take(0)
            if writable:
                sent += self.write_some(data[sent:sent + 65536])

    def repeat(self, data, text, timeout=TIMEOUT):
        """Sends data again at every poll until text comes back: a door still busy with a
        flood may lose what arrives meanwhile, as its buffer is full."""
        wanted = text.encode("latin-1")

        def answered():
            self.alive(f"before {text!r}")
            self.write_some(data)
            return self.read_looking(wanted)
        polling.wait_for(answered, f"the door to answer {data!r} with {text!r}", timeout)

    def repeat_until_end(self, data, timeout=TIMEOUT):
        """Sends data at every poll until the door ends; gives its exit code."""
        def ended():
            if self.process.poll() is not None:
                return True
            if not self.hung_up:
                self.write_some(data)  # after the door's close, writes nothing
            while self.take(POLL):
                pass
            return self.process.poll() is not None
        polling.wait_for(ended, f"the door to end on {data!r}", timeout)
        return self.process.returncode

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.sock:
            self.sock.close()
        else:
            os.close(self.fd)
        for fd in self.to_close:
            os.close(fd)


def start(vekbbs, node, wire, options=()):
    """The door on COM1 over wire "pty" (--com1=tty:PATH), "stdio" (a pty as its standard
    input and output) or "socket" (an inherited socket, --com1=fd:N), answered up to its
    RIP query; gives the caller's Line."""
    command = [vekbbs, "/M1", "--headless", *options]
    if wire == "socket":
        door_end, far_end = socket.socketpair()
        far_end.setblocking(False)
        process = subprocess.Popen(
            command + [f"--com1=fd:{door_end.fileno()}"], cwd=node, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(door_end.fileno(),))
        door_end.close()
        line = Line(process, far_end.fileno(), sock=far_end)
    else:
        master, slave = pty.openpty()
        tty.setraw(slave)
        if wire == "stdio":
            process = subprocess.Popen(command + ["--com1=stdio"], cwd=node, stdin=slave,
                                       stdout=slave, stderr=subprocess.DEVNULL)
        else:
            process = subprocess.Popen(command + [f"--com1=tty:{os.ttyname(slave)}"], cwd=node,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        line = Line(process, master, close=[slave])
    try:
        line.shows(RIP_QUERY)
        line.type(b"no RIP, thanks")
    except AssertionError:
        line.close()
        raise
    return line
