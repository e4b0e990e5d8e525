#!/usr/bin/env python3
"""The built door with a caller who never reads, the sysop at the door's terminal (tmux).

    silent_caller_test.py VEKBBS

The caller's end is a pty master or a Unix socket that this test holds. Past the menu the
caller types and reads nothing more, so the door's output backs up until the line holds all
it can. Then, on each driver, in a call each: the sysop's F7 still moves the time on the
status row and F10 still ends the call; the time limit (F8 down to nothing) still ends it;
and the caller hanging up still ends the door, carrier lost, within a few seconds.
"""

import fcntl
import os
import pty
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import termios
import time
import tty

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import polling  # noqa: E402
from hostile_line import RIP_QUERY, Line  # noqa: E402
from checks import check, summary  # noqa: E402
from pty_call_test import EJECT, Call, Tmux, minutes_shown  # noqa: E402

TIMEOUT = 15.0
MENU = "What would you like to do?"
KEYS = b"x" * 1000  # each draws the menu again: 750 KB for the line to hold
BACKED_UP = 2048  # what the line holds unread, at the least, once the door's output waits
ENDS_WITHIN = 6.0  # seconds: the wait for a line that takes nothing is given up after two


class DoorInPane:
    """The door of a call, as a Line sees its process: ended once its exit code is written.
    The pane owns the process: a Line closing the line leaves it alone."""

    def __init__(self, call):
        self.call = call
        self.returncode = None

    def poll(self):
        if os.path.exists(self.call.exit_file):
            text = open(self.call.exit_file).read()
            if text:
                self.returncode = int(text)
        return self.returncode

    def kill(self):
        pass

    def wait(self):
        pass


class SilentCaller:
    """The far end of the door's line: it reads up to the menu, then types and never reads."""

    def __init__(self, tmux, vekbbs, root, config, wire):
        self.listener = None
        self.slave = None
        if wire == "pty":
            master, self.slave = pty.openpty()
            tty.setraw(self.slave)
            option = f"tty:{os.ttyname(self.slave)}"
        else:
            self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            path = os.path.join(tempfile.mkdtemp(dir=root), "line")
            self.listener.bind(path)
            self.listener.listen(1)
            self.listener.settimeout(TIMEOUT)
            option = f"unix:{path}"
        self.call = Call(tmux, vekbbs, root, config, wire=option)
        if wire == "pty":
            self.line = Line(DoorInPane(self.call), master)
        else:
            accepted, _ = self.listener.accept()
            self.line = Line(DoorInPane(self.call), accepted.fileno(), sock=accepted)
        self.line.shows(RIP_QUERY)
        self.line.type(b"no RIP, thanks")
        self.line.shows(MENU)
        if self.slave is not None:  # the door has it open now; the line is the door's alone
            os.close(self.slave)
            self.slave = None

    def unread(self):
        return struct.unpack("i", fcntl.ioctl(self.line.fd, termios.FIONREAD, b"\0" * 4))[0]

    def stop_reading(self):
        """Types keys whose answers back up: gives once the line holds all it can."""
        self.line.type(KEYS)
        polling.wait_for(lambda: self.unread() >= BACKED_UP, "the door's output to back up",
                         TIMEOUT)

    def hang_up(self):
        self.line.close()
        if self.listener is not None:
            self.listener.close()


def sysop_keys(tmux, vekbbs, root, driver, config, wire, results):
    caller = SilentCaller(tmux, vekbbs, root, config, wire)
    try:
        caller.stop_reading()
        tmux.key(caller.call.sysop, "F7")
        polling.wait_for(lambda: minutes_shown(caller.call) == 64, "F7's five minutes", TIMEOUT)
        check(results, f"{driver}: F7 moves the time while the output waits", True)
        started = time.monotonic()
        tmux.key(caller.call.sysop, "F10")
        code = caller.call.exit_code()
        took = time.monotonic() - started
        check(results, f"{driver}: F10 ends it with exit code 0", code == 0, str(code))
        check(results, f"{driver}: ... at once ({took:.1f} s)", took < ENDS_WITHIN, f"{took:.2f} s")
        check(results, f"{driver}: ... with the notice on the sysop's screen",
              EJECT in tmux.screen(caller.call.sysop), tmux.screen(caller.call.sysop))
    finally:
        caller.hang_up()


def time_used_up(tmux, vekbbs, root, driver, config, wire, results):
    caller = SilentCaller(tmux, vekbbs, root, config, wire)
    try:
        caller.stop_reading()
        started = time.monotonic()
        for _ in range(12):
            tmux.key(caller.call.sysop, "F8")
        code = caller.call.exit_code()
        took = time.monotonic() - started
        check(results, f"{driver}: the time used up ends it with exit code 0", code == 0,
              str(code))
        check(results, f"{driver}: ... at once ({took:.1f} s)", took < ENDS_WITHIN, f"{took:.2f} s")
    finally:
        caller.hang_up()


def hang_up(tmux, vekbbs, root, driver, config, wire, results):
    caller = SilentCaller(tmux, vekbbs, root, config, wire)
    caller.stop_reading()
    started = time.monotonic()
    caller.hang_up()
    code = caller.call.exit_code()
    took = time.monotonic() - started
    check(results, f"{driver}: hanging up ends it with exit code 0", code == 0, str(code))
    check(results, f"{driver}: ... at once ({took:.1f} s)", took < ENDS_WITHIN, f"{took:.2f} s")
    check(results, f"{driver}: ... as a lost carrier",
          "Carrier Dropped, returning to BBS." in tmux.screen(caller.call.sysop),
          tmux.screen(caller.call.sysop))


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    results = []
    if shutil.which("tmux") is None:
        check(results, "tmux (scripts/install-deps.sh)", False)
        return summary(results)
    vekbbs = os.path.abspath(sys.argv[1])
    root = tempfile.mkdtemp(prefix="vek-silent-")
    tmux = Tmux()
    try:
        for driver, config, wire in (("internal on a pty", "", "pty"),
                                     ("fossil on a socket", "FOSSIL\r\n", "unix")):
            for scenario in (sysop_keys, time_used_up, hang_up):
                try:
                    scenario(tmux, vekbbs, root, driver, config, wire, results)
                except (AssertionError, OSError, subprocess.CalledProcessError) as failure:
                    check(results, f"{driver}: {scenario.__name__}", False, str(failure))
                    print(tmux.screen("sysop"))
    finally:
        tmux.close()
        shutil.rmtree(root, ignore_errors=True)
    return summary(results)


if __name__ == "__main__":
    sys.exit(main())
