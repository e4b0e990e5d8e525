#!/usr/bin/env python3
"""The built install program on a real terminal, a tmux pane of 80 x 25.

    vekinst_tmux_test.py VEKINST

In an empty directory: the white-on-blue menu window stands at rows 5-19 and columns 20-63;
About and help open over it and, closed, leave the pane as it was; Ctrl-C at the menu and in
About is a key like any other; I writes VEKBBS.DAT, C writes VEK2.CTL, Ctrl-C at a line
half-way through C leaves that file alone, and Q ends with exit code 0 and the terminal given
back; SIGINT or SIGTERM sent by kill ends the program with exit code 255. Every wait has a
timeout.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

TIMEOUT = 15.0
POLL = 0.02


class Pane:
    started = 0

    def __init__(self, program, cwd):
        Pane.started += 1
        self.socket = f"vekinst-e2e-{os.getpid()}-{Pane.started}"
        self.tmux("-f", "/dev/null", "new-session", "-d", "-s", "inst", "-x", "80", "-y", "25",
                  "-c", cwd, f"{program}; echo EXIT=$?; sleep 100000")
        self.socket_path = self.tmux("display-message", "-p", "#{socket_path}").strip()

    def tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket, *args], check=check,
                              capture_output=True, text=True).stdout

    def screen(self, colours=False):
        return self.tmux("capture-pane", "-p", *(["-e"] if colours else []), "-t", "inst")

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "inst", *keys)

    def text(self, text):
        self.tmux("send-keys", "-t", "inst", "-l", text)

    def lines(self, *answers):
        for answer in answers:
            if answer:
                self.text(answer)
            self.keys("Enter")

    def wait_for(self, text, colours=False):
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            screen = self.screen(colours)
            if text in screen:
                return screen
            time.sleep(POLL)
        raise AssertionError(f"timed out waiting for {text!r} in:\n{self.screen()}")

    def wait_gone(self, text):
        deadline = time.monotonic() + TIMEOUT
        while text in self.screen():
            if time.monotonic() > deadline:
                raise AssertionError(f"timed out waiting for {text!r} to go")
            time.sleep(POLL)

    def settled(self):
        """The pane once it has stopped changing."""
        last = None
        while True:
            time.sleep(0.2)
            screen = self.screen(colours=True)
            if screen == last:
                return screen
            last = screen

    def program_pid(self):
        """The program's process: the one child of the pane's shell."""
        shell = self.tmux("display-message", "-p", "-t", "inst", "#{pane_pid}").strip()
        with open(f"/proc/{shell}/task/{shell}/children") as f:
            children = f.read().split()
        assert len(children) == 1, children
        return int(children[0])

    def close(self):
        self.tmux("kill-server", check=False)
        if self.socket_path and os.path.exists(self.socket_path):
            os.remove(self.socket_path)


def wait_for_file(path, contents):
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        if os.path.exists(path):
            with open(path, "rb") as f:
                if f.read() == contents:
                    return
        time.sleep(POLL)
    raise AssertionError(f"{path} never held {contents!r}")


def main():
    program = os.path.abspath(sys.argv[1])
    node = tempfile.mkdtemp(prefix="vekinst-")
    pane = Pane(program, node)
    try:
        rows = pane.wait_for("Quit").split("\n")
        assert rows[4].startswith(" " * 19 + "┌" + "─" * 42 + "┐"), rows[4]
        assert rows[18].startswith(" " * 19 + "└" + "─" * 42 + "┘"), rows[18]
        assert "No VEKBBS.DAT here yet: I will create it" in rows[17], rows[17]
        coloured = pane.screen(colours=True).split("\n")
        assert "\x1b[97m\x1b[44m┌" in coloured[4], coloured[4]

        pane.keys("x")
        menu = pane.settled()
        for key, shows in (("A", "Version 2.00"), ("h", "Pathnames and filenames")):
            pane.keys(key)
            pane.wait_for(shows)
            pane.keys("&")
            assert shows in pane.settled(), f"& closed the {key} window"
            pane.keys("Space")
            pane.wait_gone(shows)
            assert pane.settled() == menu, f"the {key} window left the menu changed"

        # Ctrl-C arrives as the key it is (the pane is raw, no SIGINT): at the menu it only
        # draws the menu again, and it closes About as any key does.
        pane.keys("C-c")
        assert pane.settled() == menu, "Ctrl-C at the menu changed it"
        pane.keys("A")
        pane.wait_for("Version 2.00")
        pane.keys("C-c")
        pane.wait_gone("Version 2.00")
        assert pane.settled() == menu, "Ctrl-C did not close About"
        assert "EXIT=" not in pane.screen(), "Ctrl-C ended the program"

        pane.keys("I")
        pane.wait_for("Current Path to Vek-BBS")
        pane.lines(".\\", "VEKBBS.LOG", "", "ALLADS.ASC", "LASTAD.ANS", "LASTAD.ASC")
        wait_for_file(os.path.join(node, "vekBBS.dat"),
                      b".\\\r\nVEKBBS.LOG\r\n\r\nALLADS.ASC\r\nLASTAD.ANS\r\nLASTAD.ASC\r\n")
        # The data files that were missing are made empty, and the window says so.
        pane.wait_for("Created LASTAD.ASC, empty.")
        assert all(os.path.getsize(os.path.join(node, name)) == 0
                   for name in ("VEKBBS.LOG", "ALLADS.ASC", "LASTAD.ANS", "LASTAD.ASC"))
        pane.keys("Space")
        pane.wait_gone("Created")

        pane.keys("C")
        pane.wait_for("What node?")
        pane.lines("2", "Sam", "Sysop", "My BBS", "DOORSYS", "")
        pane.keys("y", "n")
        pane.lines("", "PORT2 2F8 5")
        pane.keys("n", "Y")
        ctl = os.path.join(node, "vek2.ctl")
        written = (b"SYSOPFIRST Sam\r\nSYSOPLAST Sysop\r\nBBSNAME My BBS\r\nBBSTYPE DOORSYS\r\n"
                   b"FOSSIL\r\nPORT2 2F8 5\r\nMono\r\n")
        wait_for_file(ctl, written)

        pane.wait_for("Configure Nodes")
        pane.keys("C")
        pane.wait_for("What node?")
        pane.lines("2", "Other")
        pane.wait_for("Enter Sysop Last Name")
        pane.keys("C-c")
        pane.wait_for("EXIT=255")
        with open(ctl, "rb") as f:
            assert f.read() == written, "Ctrl-C changed the node file"
        assert sorted(os.listdir(node)) == ["ALLADS.ASC", "LASTAD.ANS", "LASTAD.ASC", "VEKBBS.LOG",
                                            "vek2.ctl", "vekBBS.dat"], os.listdir(node)
    finally:
        pane.close()

    pane = Pane(program, node)
    try:
        pane.wait_for("Quit")
        assert "No VEKBBS.DAT" not in pane.screen()
        pane.keys("q")
        pane.wait_for("EXIT=0")
    finally:
        pane.close()

    try:
        for stop in (signal.SIGINT, signal.SIGTERM):
            pane = Pane(program, node)
            try:
                pane.wait_for("Quit")
                os.kill(pane.program_pid(), stop)
                pane.wait_for("EXIT=255")
                # The terminal is cooked again: what is typed now is echoed.
                pane.text("typed after")
                pane.wait_for("typed after")
            finally:
                pane.close()
    finally:
        shutil.rmtree(node, ignore_errors=True)
    print("vekinst on tmux: menu, windows, both files, Ctrl-C, quit and stop signals as expected")


if __name__ == "__main__":
    main()
