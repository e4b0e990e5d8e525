"""A door directory for calls through the launcher, and the launcher serving it."""

import os
import re
import select
import socket
import subprocess
import tempfile
import time

from polling import wait_for  # noqa: F401 (the tests wait through this module too)

PROMPTS = ["Enter Your BBS Name", "Enter Sysop's Name", "Enter Phone Number(s)",
           "Enter Hours", "Enter Baud Rate(s)", "Enter any other Information"]
SETTINGS = ".\\\r\nVEKBBS.LOG\r\nALLADS.ANS\r\nALLADS.ASC\r\nLASTAD.ANS\r\nLASTAD.ASC\r\n"
STORED = ("VEKBBS.LOG", "ALLADS.ANS", "ALLADS.ASC", "LASTAD.ANS", "LASTAD.ASC")
ANSI = re.compile(rb"\x1b\[[0-9;!?]*[A-Za-z]")
IAC_SEQUENCE = re.compile(rb"\xff[\xfb-\xfe].|\xff[^\xff]")
CALL_TIMEOUT = 30.0


def make_door_dir(nodes, bbs_type="DOORSYS"):
    """The door's directory: the settings, a configuration per node, empty stored files."""
    door_dir = tempfile.mkdtemp(prefix="vek-launch-")
    files = {"VEKBBS.DAT": SETTINGS, "VEKBBS.HLP": "How to use the door.\r\n",
             **{name: "" for name in STORED}}
    for node in range(1, nodes + 1):
        files[f"VEK{node}.CTL"] = (f"BBSTYPE {bbs_type}\r\nSYSOPFIRST Test\r\nSYSOPLAST Sysop\r\n"
                                   "BBSNAME Launcher Test BBS\r\nSTATUS ON\r\n")
    for name, text in files.items():
        with open(os.path.join(door_dir, name), "wb") as f:
            f.write(text.encode("latin-1"))
    return door_dir


def read_stored(door_dir, name):
    with open(os.path.join(door_dir, name), "rb") as f:
        return f.read()


class Launcher:
    """vek_launcher on a free loopback port; its log lines as they come."""

    def __init__(self, launcher, vekbbs, door_dir, nodes, *more):
        self.process = subprocess.Popen(
            [launcher, f"--door={vekbbs}", f"--door-dir={door_dir}", f"--nodes={nodes}", *more],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        first = self.process.stdout.readline().split()
        if first[:2] != ["telnet", "127.0.0.1"]:
            raise AssertionError(f"the launcher said {first}")
        self.port = int(first[2])
        self.lines = []

    def stop(self):
        """Stops the launcher as a sysop does and gives every line it wrote."""
        if self.process.poll() is None:
            self.process.terminate()
        try:
            rest, _ = self.process.communicate(timeout=15)
        except subprocess.TimeoutExpired:
            self.process.kill()
            rest, _ = self.process.communicate()
        return rest.splitlines()


def door_processes(door_dir, with_commands=False):
    """The doors still running for this door directory, by their command lines; with
    with_commands, each with its arguments."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                command = f.read().split(b"\0")
        except OSError:
            continue
        if any(part == b"--dir=" + door_dir.encode() for part in command):
            found.append((int(pid), command) if with_commands else int(pid))
    return found


def answers(tag):
    return [f"Harbour {tag}", f"Sysop {tag}", f"555-{tag}", f"hours {tag}", "33600",
            f"info {tag}"]


class LineCaller:
    """A scripted caller on a line: what arrives is kept, telnet commands and colours are
    left out when it is read; a subclass reads and writes the line itself."""

    def __init__(self):
        self.received = b""
        self.closed = False
        self.menu_from = 0  # where the menu that is up now begins to arrive

    def shows(self, text, since=0):
        wanted = text.encode()

        def seen():
            if wanted in ANSI.sub(b"", IAC_SEQUENCE.sub(b"", self.received[since:])):
                return True
            if self.closed:
                raise AssertionError(f"hung up before {text!r}: {self.received[-200:]!r}")
            data = self.read_some()
            if data is not None:
                self.received += data
                self.closed = not data
            return False
        wait_for(seen, f"the caller on {self.line} to see {text!r}", CALL_TIMEOUT)

    def type(self, text):
        self.write(text.encode())

    def answer_all(self, tag):
        self.shows("What would you like to do?", self.menu_from)
        mark = len(self.received)
        self.type("A")
        for prompt, answer in zip(PROMPTS, answers(tag)):
            self.shows(prompt, mark)
            self.type(answer + "\r")
        self.shows("Is this Okay?", mark)

    def store(self):
        self.menu_from = len(self.received)
        self.type("Y")
        self.shows("What would you like to do?", self.menu_from)

    def quit(self):
        self.type("Q")
        self.shows("The door ended with exit code 0.")


class SocketCaller(LineCaller):
    """A telnet caller of the launcher that never answers the negotiation."""

    def __init__(self, port):
        super().__init__()
        self.socket = socket.create_connection(("127.0.0.1", port), timeout=CALL_TIMEOUT)
        self.port = self.socket.getsockname()[1]
        self.line = f"port {self.port}"
        self.socket.settimeout(0.05)

    def read_some(self):
        """What has arrived: bytes, b"" when the line closed, None when nothing came."""
        try:
            return self.socket.recv(65536)
        except socket.timeout:
            return None
        except OSError:
            return b""

    def write(self, data):
        self.socket.sendall(data)

    def hang_up(self):
        self.socket.close()


class TerminalCaller(LineCaller):
    """A caller on a terminal device: the far end of a modem line."""

    def __init__(self, path):
        super().__init__()
        self.fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
        self.line = path

    def read_some(self):
        if not select.select([self.fd], [], [], 0.05)[0]:
            return None
        try:
            return os.read(self.fd, 65536)
        except OSError:
            return b""

    def write(self, data):
        os.write(self.fd, data)

    def hang_up(self):
        os.close(self.fd)
