"""A door directory for calls through the launcher, and the launcher serving it."""

import os
import re
import subprocess
import tempfile
import time

PROMPTS = ["Enter Your BBS Name", "Enter Sysop's Name", "Enter Phone Number(s)",
           "Enter Hours", "Enter Baud Rate(s)", "Enter any other Information"]
SETTINGS = ".\\\r\nVEKBBS.LOG\r\nALLADS.ANS\r\nALLADS.ASC\r\nLASTAD.ANS\r\nLASTAD.ASC\r\n"
STORED = ("VEKBBS.LOG", "ALLADS.ANS", "ALLADS.ASC", "LASTAD.ANS", "LASTAD.ASC")
ANSI = re.compile(rb"\x1b\[[0-9;!?]*[A-Za-z]")
POLL = 0.02


def wait_for(condition, what, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(POLL)
    raise AssertionError(f"timed out waiting for {what}")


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
