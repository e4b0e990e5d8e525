#!/usr/bin/env python3
"""The built door storing advertisements under the faults of a real machine.

    store_faults_test.py VEKBBS

Each case starts the door on a pty as a BBS starts it, plays a caller who adds
advertisements, and meets one fault: SIGKILL while the door waits for another node's lock,
SIGKILL at the review, a file size limit reached mid-store, a read-only or a missing
advertisement file, an ERROR.LOG that cannot be written, files named with a DOS drive letter.
Afterwards the stored files must be whole: every block whole, the two files of all
advertisements holding the same advertisements in the same order, two log lines per
advertisement, the two last-advertisement files naming the newest one, a drawing's end mark and
SAUCE record kept once, and no file the door did not have before.
"""

import fcntl
import os
import pty
import resource
import select
import signal
import socket
import subprocess
import sys
import tempfile
import termios
import shutil
import time
import tty

import polling
from checks import check, summary
from polling import POLL
from stored_ads import (STORED, empty_files, make_node, read, snapshot, untouched, whole,
                        write)

TIMEOUT = 10.0
FIELDS = ("sysop", "555", "24h", "9600", "none")  # every field the caller types after the name


def wait_for(condition, what):
    return polling.wait_for(condition, what, TIMEOUT)


class Door:
    """The door on the caller's line, whose far end this test holds: a pty the door opens
    (wire "tty"), that pty as the door's controlling terminal too ("ctty"), or as its
    controlling terminal and stdio, as Mystic starts it ("stdio"), or a socket the door
    connects to ("tcp", "unix"). The local screen's lines go to screen_log when it is given."""

    def __init__(self, vekbbs, node, limit=None, options=(), wire="tty", screen_log=None,
                 rip=True):
        self.seen = b""
        self.slave = self.connection = None
        listener = None
        if wire in ("tty", "ctty", "stdio"):
            self.master, self.slave = pty.openpty()
            tty.setraw(self.slave)
            path = os.ttyname(self.slave)
            line = "stdio" if wire == "stdio" else f"tty:{path}"
        elif wire == "tcp":
            listener = socket.create_server(("127.0.0.1", 0))
            line = f"tcp:127.0.0.1:{listener.getsockname()[1]}"
        else:
            place = tempfile.mkdtemp(prefix="vek-wire-")
            listener = socket.socket(socket.AF_UNIX)
            listener.bind(os.path.join(place, "line"))
            listener.listen()
            line = f"unix:{os.path.join(place, 'line')}"

        def start():
            if limit is not None:
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
            if wire == "stdio":
                os.setsid()
                fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            elif wire == "ctty":
                os.setsid()
                os.close(os.open(path, os.O_RDWR))  # a session's first terminal opened

        terminal = self.slave if wire == "stdio" else subprocess.DEVNULL
        log = open(screen_log, "wb") if screen_log else subprocess.DEVNULL
        # subprocess gives the child the default action for SIGXFSZ, as a shell would.
        try:
            self.process = subprocess.Popen(
                [vekbbs, "/M1", "--headless", f"--com1={line}", *options],
                cwd=node, stdin=terminal, stdout=terminal, stderr=log, preexec_fn=start)
        finally:
            if screen_log:
                log.close()
        if listener is not None:
            listener.settimeout(TIMEOUT)
            try:
                self.connection, _ = listener.accept()
            except socket.timeout:
                self.process.kill()
                raise AssertionError(f"the door never connected to {line}")
            finally:
                listener.close()
                if wire == "unix":
                    shutil.rmtree(place, ignore_errors=True)
            self.master = self.connection.fileno()
        if rip:
            # A terminal without RIP answers the door's query, so the door need not wait it out.
            self.answer("\x1b[!", "no RIP, thanks")

    def shows(self, text):
        """Waits until the caller has been sent text since the last wait."""
        def arrived():
            ready, _, _ = select.select([self.master], [], [], POLL)
            if ready:
                try:
                    self.seen += os.read(self.master, 65536)
                except OSError:
                    pass
            index = self.seen.find(text.encode("latin-1"))
            if index < 0:
                return False
            self.seen = self.seen[index + len(text):]
            return True
        wait_for(arrived, f"the caller to see {text!r}")

    def type(self, text):
        os.write(self.master, text.encode("latin-1"))

    def answer(self, prompt, text):
        self.shows(prompt)
        self.type(text)

    def enter(self, name):
        """Enters an advertisement up to the question."""
        self.answer("What would you like to do?", "A")
        self.answer("Enter Your BBS Name", "".join(field + "\r" for field in (name, *FIELDS)))
        self.shows("Is this Okay?")

    def store(self, name):
        self.enter(name)
        self.type("Y")

    def exit_code(self, taking=True):
        """Waits for the door to end, taking what it still sends, as a caller's modem does,
        unless the caller has stopped taking it."""
        deadline = time.monotonic() + TIMEOUT
        while self.process.poll() is None and time.monotonic() < deadline:
            if self.master is None or not taking:
                time.sleep(POLL)
                continue
            ready, _, _ = select.select([self.master], [], [], POLL)
            if ready:
                try:
                    os.read(self.master, 65536)
                except OSError:
                    pass
        code = self.process.poll()
        if code is None:
            self.process.kill()
            raise AssertionError("the door did not end")
        return code

    def quit(self):
        self.answer("What would you like to do?", "Q")
        return self.exit_code()

    def hang_up(self):
        """The caller goes: the pty's master end or the socket is closed."""
        if self.connection is not None:
            self.connection.close()
        else:
            os.close(self.master)
        self.master = None

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.master is not None:
            self.hang_up()
        if self.slave is not None:
            os.close(self.slave)


def node_with_one(vekbbs, root):
    node = make_node(root)
    empty_files(node)
    door = Door(vekbbs, node)
    try:
        door.store("first")
        assert door.quit() == 0
    finally:
        door.close()
    assert whole(node) == ["first"]
    return node


def door_locks(pid, path):
    """Whether process pid holds a POSIX lock on the file."""
    inode = os.stat(path).st_ino
    with open("/proc/locks") as f:
        for line in f:
            fields = line.split()
            if "POSIX" in fields and str(pid) in fields:
                if any(part.endswith(f":{inode}") for part in fields):
                    return True
    return False


def kill_while_waiting_for_a_lock(vekbbs, root):
    """Another node holds one file's lock; the door, holding those before it, is killed."""
    for held, locked_before in (("VEKBBS.LOG", "ALLADS.ANS"), ("LASTAD.ANS", "LASTAD.ASC")):
        node = node_with_one(vekbbs, root)
        before = snapshot(node)
        with open(os.path.join(node, held), "r+") as other_node:
            fcntl.lockf(other_node, fcntl.LOCK_EX)
            door = Door(vekbbs, node)
            try:
                door.store("killed")
                wait_for(lambda: door_locks(door.process.pid, os.path.join(node, locked_before)),
                         f"the door to wait for {held}")
                door.process.send_signal(signal.SIGKILL)
                assert door.exit_code() == -signal.SIGKILL
            finally:
                door.close()
        untouched(node, before)
        assert sorted(os.listdir(node)) == sorted(STORED + ("VEK1.CTL", "DOOR.SYS",
                                                            "VEKBBS.DAT")), os.listdir(node)
        # The next store finds the files as the first left them.
        door = Door(vekbbs, node)
        try:
            door.store("after")
            assert door.quit() == 0
        finally:
            door.close()
        assert whole(node) == ["first", "after"]


def kill_at_the_review(vekbbs, root):
    node = node_with_one(vekbbs, root)
    before = snapshot(node)
    door = Door(vekbbs, node)
    try:
        door.enter("never")
        door.process.send_signal(signal.SIGKILL)
        assert door.exit_code() == -signal.SIGKILL
    finally:
        door.close()
    untouched(node, before)


def file_size_limit(vekbbs, root):
    """ulimit -f reached while the advertisement is stored: a write error, undone."""
    for full in ("ALLADS.ASC", "VEKBBS.LOG"):
        node = node_with_one(vekbbs, root)
        write(node, full, read(node, full) + "x" * 4000 + "\r\n")
        before = snapshot(node)
        door = Door(vekbbs, node, limit=os.path.getsize(os.path.join(node, full)) + 20)
        try:
            door.store("too big")
            code = door.exit_code()
        finally:
            door.close()
        assert code == 101, f"{full}: exit {code}"
        untouched(node, before)
        assert "I/O ERROR      :Disk write error" in read(node, "ERROR.LOG")


def read_only_or_missing(vekbbs, root):
    for name, change, code, at_menu in (
            ("LASTAD.ASC", lambda path: os.chmod(path, 0o444), 5, False),
            ("ALLADS.ASC", lambda path: os.chmod(path, 0o444), 5, True),
            ("ALLADS.ANS", os.remove, 2, True)):
        node = node_with_one(vekbbs, root)
        change(os.path.join(node, name))
        before = snapshot(node)
        door = Door(vekbbs, node)
        try:
            if at_menu:
                door.answer("What would you like to do?", "A")
            else:
                door.store("refused")
            assert door.exit_code() == code, name
        finally:
            door.close()
        untouched(node, before)
        assert "Run-time error occurred" in read(node, "ERROR.LOG")


def unwritable_error_log(vekbbs, root):
    node = node_with_one(vekbbs, root)
    os.remove(os.path.join(node, "ALLADS.ANS"))
    os.mkdir(os.path.join(node, "ERROR.LOG"))
    door = Door(vekbbs, node)
    try:
        door.answer("What would you like to do?", "A")
        code = door.exit_code()
    finally:
        door.close()
    assert code == 2, f"exit {code}: the error, not one of writing ERROR.LOG"


def drive_letters(vekbbs, root):
    paths = {name: "C:\\BBS\\VEK\\" + name for name in STORED}
    node = make_node(root, paths)
    os.makedirs(os.path.join(node, "dos-c", "bbs", "vek"))
    empty_files(node, "dos-c/bbs/vek/")
    door = Door(vekbbs, node)
    try:
        door.answer("What would you like to do?", "A")
        code = door.exit_code()
    finally:
        door.close()
    assert code == 3, f"exit {code}"
    assert "C:\\BBS\\VEK\\ALLADS.ANS: drive C: is not mapped; map it with --drive=C:DIR" in \
        (read(node, "ERROR.LOG") or ""), "the report names no path and no option"
    door = Door(vekbbs, node, options=("--drive=C:dos-c",))
    try:
        door.store("carried over")
        assert door.quit() == 0
    finally:
        door.close()
    assert read(node, "dos-c/bbs/vek/LASTAD.ASC") is not None
    assert whole(node, "dos-c/bbs/vek/") == ["carried over"]


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    vekbbs = os.path.abspath(sys.argv[1])
    root = tempfile.mkdtemp(prefix="vek-faults-")
    results = []
    try:
        for case in (kill_while_waiting_for_a_lock, kill_at_the_review, file_size_limit,
                     read_only_or_missing, unwritable_error_log, drive_letters):
            try:
                case(vekbbs, root)
                check(results, case.__name__, True)
            except AssertionError as failure:
                check(results, case.__name__, False, str(failure))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return summary(results)


if __name__ == "__main__":
    sys.exit(main())
