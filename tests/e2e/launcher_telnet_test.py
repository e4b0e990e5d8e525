#!/usr/bin/env python3
"""The Debian telnet client on a tmux pane calling the door through the launcher.

    launcher_telnet_test.py VEK_LAUNCHER VEKBBS

On each wire the launcher offers (its pty, and the socket handed over with --telnet) the
caller sees the menu, adds an advertisement, reads it back with L and quits; the launcher
tells the exit code and hangs up, and the telnet client says the line is closed.
"""

import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from launcher_node import (PROMPTS, Launcher, door_processes, make_door_dir,  # noqa: E402
                           read_stored, wait_for)

TIMEOUT = 20.0
ANSWERS = ["Tmux Harbour", "Tee Sysop", "555-0199", "all night", "33600", "over telnet"]


class Tmux:
    def __init__(self):
        self.socket = f"vek-launch-{os.getpid()}"
        self.run("-f", "/dev/null", "new-session", "-d", "-s", "call", "-x", "90", "-y", "30",
                 "-n", "keep", "sleep 100000")

    def run(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket, *args], check=check,
                              capture_output=True, text=True).stdout

    def screen(self):
        return self.run("capture-pane", "-p", "-t", "call:caller", check=False)

    def shows(self, text):
        return wait_for(lambda: text in self.screen() and self.screen(),
                        f"the telnet client to show {text!r}", TIMEOUT)

    def type(self, text, enter=False):
        self.run("send-keys", "-t", "call:caller", "-l", text)
        if enter:
            self.run("send-keys", "-t", "call:caller", "Enter")

    def close(self):
        self.run("kill-server", check=False)


def call(launcher_path, vekbbs, wire):
    failures = []
    door_dir = make_door_dir(1)
    launcher = Launcher(launcher_path, vekbbs, door_dir, 1, f"--wire={wire}")
    tmux = Tmux()
    try:
        # The pane outlives telnet, so the closing words stay to be read.
        tmux.run("new-window", "-d", "-t", "call:", "-n", "caller",
                 f"telnet 127.0.0.1 {launcher.port}; echo telnet ended; sleep 100000")
        tmux.shows("What would you like to do?")
        tmux.type("A")
        for prompt, answer in zip(PROMPTS, ANSWERS):
            tmux.shows(prompt)
            tmux.type(answer, enter=True)
        tmux.shows("Is this Okay?")
        tmux.type("Y")
        tmux.shows("What would you like to do?")
        tmux.type("L")
        shown = tmux.shows("Press Any Key to Continue")
        if "BBS Name          : Tmux Harbour" not in shown or "over telnet" not in shown:
            failures.append(f"L does not show the advertisement:\n{shown}")
        tmux.type("x")
        tmux.shows("What would you like to do?")
        tmux.type("Q")
        shown = tmux.shows("telnet ended")
        if "The door ended with exit code 0." not in shown:
            failures.append(f"no exit code told:\n{shown}")
        if "Connection closed by foreign host." not in shown:
            failures.append(f"the launcher did not hang up:\n{shown}")
        log = read_stored(door_dir, "VEKBBS.LOG")
        if log != b"TELNET CALLER : Tmux Harbour\r\n" * 2:
            failures.append(f"the log holds {log!r}")
        if b"\xff" in read_stored(door_dir, "ALLADS.ASC"):
            failures.append("a telnet byte reached the advertisement")
    except AssertionError as failure:
        failures.append(f"{failure}:\n{tmux.screen()}")
    finally:
        tmux.close()
        lines = launcher.stop()
        if door_processes(door_dir):
            failures.append("a door outlived the launcher")
        shutil.rmtree(door_dir, ignore_errors=True)
    if "node 1: free, door exit code 0" not in lines:
        failures.append(f"the launcher said {lines}")
    for failure in failures:
        print(f"FAIL {wire}: {failure}")
    print(f"{'ok  ' if not failures else 'FAIL'} {wire}: menu, add, read, quit through telnet")
    return not failures


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    for tool in ("tmux", "telnet"):
        if shutil.which(tool) is None:
            print(f"FAIL {tool} is missing (scripts/install-deps.sh)")
            return 1
    launcher, vekbbs = (os.path.abspath(path) for path in sys.argv[1:])
    passed = [call(launcher, vekbbs, wire) for wire in ("pty", "socket")]
    return 0 if all(passed) else 1


if __name__ == "__main__":
    sys.exit(main())
