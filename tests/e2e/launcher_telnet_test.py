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
from checks import check, summary, tools_missing  # noqa: E402
from launcher_node import (PROMPTS, Launcher, SocketCaller, door_processes,  # noqa: E402
                           make_door_dir, read_stored, wait_for)
from tmux_panes import Panes  # noqa: E402

ANSWERS = ["Tmux Harbour", "Tee Sysop", "555-0199", "all night", "33600", "over telnet"]


def call(launcher_path, vekbbs, wire, results):
    door_dir = make_door_dir(1)
    launcher = Launcher(launcher_path, vekbbs, door_dir, 1, f"--wire={wire}")
    tmux = Panes("vek-launch")
    tmux.open("telnet", f"telnet 127.0.0.1 {launcher.port}")
    try:
        tmux.shows("telnet", "What would you like to do?")
        tmux.type("telnet", "A")
        for prompt, answer in zip(PROMPTS, ANSWERS):
            tmux.shows("telnet", prompt)
            tmux.type("telnet", answer)
            tmux.keys("telnet", "Enter")
        tmux.shows("telnet", "Is this Okay?")
        tmux.type("telnet", "Y")
        tmux.shows("telnet", "What would you like to do?")
        tmux.type("telnet", "L")
        shown = tmux.shows("telnet", "Press Any Key to Continue")
        check(results, f"{wire}: L shows the advertisement",
              "BBS Name          : Tmux Harbour" in shown and "over telnet" in shown, f"\n{shown}")
        tmux.type("telnet", "x")
        tmux.shows("telnet", "What would you like to do?")
        tmux.type("telnet", "Q")
        shown = tmux.shows("telnet", "telnet ended")
        check(results, f"{wire}: the exit code is told", "The door ended with exit code 0." in shown,
              f"\n{shown}")
        check(results, f"{wire}: the launcher hangs up",
              "Connection closed by foreign host." in shown, f"\n{shown}")
        log = read_stored(door_dir, "VEKBBS.LOG")
        check(results, f"{wire}: the log names the caller",
              log == b"TELNET CALLER : Tmux Harbour\r\n" * 2, f"it holds {log!r}")
        check(results, f"{wire}: no telnet byte reached the advertisement",
              b"\xff" not in read_stored(door_dir, "ALLADS.ASC"))
    except AssertionError as failure:
        check(results, f"{wire}: menu, add, read, quit through telnet", False,
              f"{failure}:\n{tmux.screen('telnet')}")
    finally:
        tmux.close()
        lines = launcher.stop()
        check(results, f"{wire}: no door outlives the launcher", not door_processes(door_dir))
        shutil.rmtree(door_dir, ignore_errors=True)
    check(results, f"{wire}: the launcher frees the node with exit code 0",
          "node 1: free, door exit code 0" in lines, f"it said {lines}")


def two_calls(launcher_path, vekbbs, results):
    """Two calls on one node: its log keeps both, each after a line of the launcher's."""
    door_dir = make_door_dir(1)
    launcher = Launcher(launcher_path, vekbbs, door_dir, 1)
    try:
        for _ in range(2):
            caller = SocketCaller(launcher.port)
            caller.shows("What would you like to do?")
            caller.quit()
            caller.hang_up()
            wait_for(lambda: not door_processes(door_dir), "the door to end", 15)
    finally:
        launcher.stop()
    logs = [os.path.join(root, name) for root, _, names in os.walk(door_dir)
            for name in names if name == "door.log"]
    text = open(logs[0], "rb").read().decode("utf-8", "replace") if logs else ""
    check(results, "two calls: the node's log keeps both, a line before each",
          text.count("----- vek_launcher: a call at ") == 2
          and text.count("Normal Termination") == 2, repr(text[-400:]))
    shutil.rmtree(door_dir, ignore_errors=True)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    results = []
    if tools_missing(results, "tmux", "telnet"):
        return summary(results)
    launcher, vekbbs = (os.path.abspath(path) for path in sys.argv[1:])
    for wire in ("pty", "socket"):
        call(launcher, vekbbs, wire, results)
    two_calls(launcher, vekbbs, results)
    return summary(results)


if __name__ == "__main__":
    sys.exit(main())
