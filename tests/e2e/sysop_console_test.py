#!/usr/bin/env python3
"""The sysop's console of a door that the launcher runs headless, on tmux panes.

    sysop_console_test.py VEK_LAUNCHER VEKBBS

A telnet caller on the launcher; the sysop attaches in another pane with vekbbs --attach and
sees the menu and the status row, gives five minutes with F7, chats both ways with F2, detaches
and attaches again, and ejects the caller with F10. A --watch console sees the same screen and
its keys do nothing; a second steering console only watches; another user is refused; a door
killed with SIGKILL leaves a socket that the next door on its node replaces; junk on the
socket and in the console's keys does nothing beyond those keys; where no console can be
offered the door says why in one line and serves its caller all the same.
"""

import os
import random
import shutil
import socket
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import check, summary, tools_missing  # noqa: E402
from launcher_node import Launcher, door_processes, make_door_dir, wait_for  # noqa: E402
from tmux_panes import Panes  # noqa: E402

TIMEOUT = 20.0
MENU = "What would you like to do?"
STATUS_TITLE = "Vek-BBS - Version 2.00 - Node 1"
EJECTED = "The SYSOP has terminated the game"
SKIP = 77


def status_row(screen):
    rows = [row for row in screen.splitlines() if STATUS_TITLE in row]
    return rows[-1] if rows else ""


def minutes_shown(screen):
    row = status_row(screen).split()
    return int(row[-1].split(":")[0]) if row and ":" in row[-1] else None


class Scene:
    """One launcher with its caller on telnet and the console's runtime directory."""

    def __init__(self, launcher, vekbbs, runtime, *more):
        self.vekbbs = vekbbs
        self.door_dir = make_door_dir(1)
        self.environment = {"XDG_RUNTIME_DIR": runtime, "TERM": "xterm-256color"}
        saved = os.environ.get("XDG_RUNTIME_DIR")
        os.environ["XDG_RUNTIME_DIR"] = runtime
        try:
            self.launcher = Launcher(launcher, vekbbs, self.door_dir, 1, *more)
        finally:
            if saved is None:
                del os.environ["XDG_RUNTIME_DIR"]
            else:
                os.environ["XDG_RUNTIME_DIR"] = saved
        self.panes = Panes("vek-console", self.environment)
        self.calls = 0

    def call(self):
        self.calls += 1
        name = f"caller{self.calls}"
        self.panes.open(name, f"telnet 127.0.0.1 {self.launcher.port}")
        self.panes.shows(name, MENU)
        return name

    def door_log(self):
        try:
            with open(os.path.join(self.door_dir, "nodes", "node1", "door.log"), "rb") as f:
                return f.read().decode("utf-8", "replace")
        except OSError:
            return ""

    def close(self):
        self.panes.close()
        lines = self.launcher.stop()
        left = door_processes(self.door_dir)
        shutil.rmtree(self.door_dir, ignore_errors=True)
        return lines, left


def attach_and_steer(scene, results):
    panes = scene.panes
    caller = scene.call()
    panes.open("sysop", f"{scene.vekbbs} --attach")
    shown = panes.shows("sysop", MENU, STATUS_TITLE, "Ctrl-] detaches")
    check(results, "the console shows the menu and the status row with the caller's name",
          status_row(shown).startswith("TELNET CALLER"), f"\n{shown}")
    before = minutes_shown(shown)
    check(results, "the status row shows the caller's time", before in (58, 59), f"\n{shown}")

    panes.keys("sysop", "F7")
    shown = wait_for(lambda: minutes_shown(panes.screen("sysop")) in (63, 64)
                     and panes.screen("sysop"), "five more minutes", TIMEOUT)
    check(results, "F7 gives five minutes on the status row", True)
    check(results, "the caller sees no status row, before or after F7",
          STATUS_TITLE not in panes.screen(caller))

    panes.keys("sysop", "F2")
    panes.shows(caller, "The SYSOP wants to chat with you.")
    panes.shows("sysop", "The SYSOP wants to chat with you.")
    panes.type("sysop", "hello caller")
    panes.shows(caller, "hello caller")
    panes.type(caller, "hi sysop")
    shown = panes.shows("sysop", "hi sysop")
    check(results, "F2 chats both ways", "hello caller" in shown, f"\n{shown}")
    panes.keys("sysop", "Escape")
    panes.shows(caller, MENU)

    # Watchers see the same; their keys do nothing.
    panes.open("watcher", f"{scene.vekbbs} --watch=1")
    panes.shows("watcher", MENU, STATUS_TITLE, "watching; Ctrl-] detaches")
    panes.open("second", f"{scene.vekbbs} --attach=1")
    shown = panes.shows("second", MENU, "watching (")
    check(results, "a second steering console is told who steers",
          "steers, pid" in shown, f"\n{shown}")
    for pane in ("watcher", "second"):
        panes.keys(pane, "F7")
        panes.keys(pane, "F10")
    time.sleep(1.5)
    check(results, "the watchers' F7 and F10 do nothing",
          EJECTED not in panes.screen(caller) and minutes_shown(panes.screen("sysop")) in (62, 63, 64),
          f"\n{panes.screen('sysop')}")
    check(results, "a watcher sees the steering console's screen",
          status_row(panes.screen("watcher")) == status_row(panes.screen("sysop")) or
          abs((minutes_shown(panes.screen("watcher")) or 0) -
              (minutes_shown(panes.screen("sysop")) or 0)) <= 1)
    for pane in ("watcher", "second"):
        panes.keys(pane, "C-]")
        panes.shows(pane, f"{pane} ended 0")

    junk_keys(scene, caller, results)

    panes.keys("sysop", "C-]")
    shown = panes.shows("sysop", "sysop ended 0")
    check(results, "Ctrl-] detaches and leaves the call running",
          "detached from node 1; the call goes on" in shown and door_processes(scene.door_dir),
          f"\n{shown}")

    panes.open("again", f"{scene.vekbbs} --attach=1")
    panes.shows("again", MENU, "steering; Ctrl-] detaches")
    panes.keys("again", "F10")
    shown = panes.shows(caller, EJECTED, "The door ended with exit code 0.")
    console = panes.shows("again", "again ended 0")
    check(results, "attached again, F10 ejects the caller with its notice",
          "the door on node 1 ended with exit code 0" in console and EJECTED in console,
          f"\n{console}")


def junk_keys(scene, caller, results):
    """Half key sequences, junk bytes and a flood of keys the menu has no use for, into the
    steering console at the menu, and junk on the socket itself: nothing may change but what
    those keys do (a key the menu does not know draws the menu again)."""
    panes = scene.panes
    caller_before = panes.screen(caller)
    panes.type("sysop", "\x1b[1;")
    panes.type("sysop", "\x1bO")
    panes.type("sysop", "\x1b[")
    panes.type("sysop", "\x7f\x01\x1b\x1b\u00e9\u2500x")
    # Extended keys without a use do nothing at a prompt: a flood of them, in bursts.
    for _ in range(10):
        panes.keys("sysop", *(["F3", "F9", "Up", "Home", "PageDown", "IC"] * 50))
    raw_junk(scene)

    def settled():
        shown = panes.screen("sysop")
        return MENU in shown and panes.screen(caller) == caller_before and shown
    try:
        shown = wait_for(settled, "the menu as it was", TIMEOUT)
        check(results, "junk keys and socket junk leave the door at its menu",
              door_processes(scene.door_dir), f"\n{shown}")
    except AssertionError as failure:
        check(results, "junk keys and socket junk leave the door at its menu", False,
              f"{failure}\n{panes.screen('sysop')}\n{panes.screen(caller)}")


def raw_junk(scene):
    """What a broken console may send on the socket itself."""
    path = os.path.join(scene.environment["XDG_RUNTIME_DIR"], "vekbbs", "node1.sock")
    generator = random.Random(19)
    messages = [b"Z", b"K\x01", bytes(generator.randrange(256) for _ in range(9000)),
                b"A", b"S" + bytes(4005), b"", b"K" + b"\x00" * 7]
    for first in (b"W", b"Zjunk", b"L", b"K\x44\x00"):
        with socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET) as junk:
            junk.connect(path)
            junk.settimeout(2)
            junk.recv(64)  # the hello
            for message in [first] + messages:
                try:
                    junk.send(message)
                except OSError:
                    break


def other_user(scene, launcher, vekbbs, runtime, results):
    """Another user reaches neither the directory nor, if the socket is opened to them, the
    door: the peer check refuses them in one line."""
    if os.geteuid() != 0 or shutil.which("runuser") is None:
        print("skip another user's attach: needs root and runuser")
        return
    path = os.path.join(runtime, "vekbbs", "node1.sock")
    run = subprocess.run(["runuser", "-u", "nobody", "--", vekbbs, f"--attach={path}"],
                         capture_output=True, text=True, timeout=20)
    check(results, "nobody cannot reach the door's own directory",
          run.returncode == 1 and "Permission denied" in run.stderr, f"{run}")

    shared = tempfile.mkdtemp(prefix="vek-console-shared-")
    os.chmod(shared, 0o755)
    opened = os.path.join(shared, "door.sock")
    other = Scene(launcher, vekbbs, runtime, f"--door-arg=--console={opened}")
    try:
        other.call()
        wait_for(lambda: os.path.exists(opened), "the door's socket", TIMEOUT)
        os.chmod(opened, 0o666)
        run = subprocess.run(["runuser", "-u", "nobody", "--", vekbbs, f"--attach={opened}"],
                             capture_output=True, text=True, timeout=20)
        check(results, "nobody is refused in one line even on an open socket",
              run.returncode == 1 and
              run.stderr == "vekbbs: the console of node 1 is root's; nobody is refused\n",
              f"{run}")
    finally:
        other.close()
        shutil.rmtree(shared, ignore_errors=True)


def killed_door(scene, results):
    """A door killed with SIGKILL leaves its socket; the next door on the node takes it."""
    scene.call()
    path = os.path.join(scene.environment["XDG_RUNTIME_DIR"], "vekbbs", "node1.sock")
    wait_for(lambda: os.path.exists(path), "the socket", TIMEOUT)
    for pid in door_processes(scene.door_dir):
        os.kill(pid, 9)
    wait_for(lambda: not door_processes(scene.door_dir), "the door to die", TIMEOUT)
    check(results, "a door killed with SIGKILL leaves its socket",
          stat.S_ISSOCK(os.lstat(path).st_mode))
    scene.call()
    directory = os.path.dirname(path)
    with socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET) as probe:
        probe.settimeout(5)
        probe.connect(path)
        hello = probe.recv(64)
    check(results, "the next door on the node replaced it",
          hello == b"H" and os.listdir(directory) == ["node1.sock"] and
          "is a running door's" not in scene.door_log(),
          f"{hello!r} {os.listdir(directory)} {scene.door_log()!r}")


def no_console_possible(launcher, vekbbs, results):
    """A directory of the wrong mode, a socket path too long: one line, and the call as ever."""
    runtime = tempfile.mkdtemp(prefix="vek-console-mode-")
    os.mkdir(os.path.join(runtime, "vekbbs"), 0o755)
    os.chmod(os.path.join(runtime, "vekbbs"), 0o755)
    long_path = "/tmp/" + "x" * 120 + ".sock"
    cases = [
        ("a directory of mode 0755", runtime, (),
         f"vekbbs: no sysop's console: {runtime}/vekbbs has mode 0755, not 0700\n"),
        ("a socket path too long", runtime, (f"--door-arg=--console={long_path}",),
         f"vekbbs: no sysop's console: the socket path {long_path} is {len(long_path)} bytes, "
         "more than a Unix socket address holds (107)\n"),
    ]
    for name, where, more, line in cases:
        scene = Scene(launcher, vekbbs, where, *more)
        try:
            caller = scene.call()
            scene.panes.type(caller, "Q")
            scene.panes.shows(caller, "The door ended with exit code 0.")
            log = scene.door_log()
            check(results, f"{name}: one line, and the call goes on",
                  line.rstrip("\n") in log.splitlines() and log.count("sysop's console") == 1,
                  f"the log holds {log!r}")
        except AssertionError as failure:
            check(results, f"{name}: the call", False, str(failure))
        finally:
            scene.close()
    shutil.rmtree(runtime, ignore_errors=True)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    results = []
    if tools_missing(results, "tmux", "telnet"):
        return summary(results)
    launcher, vekbbs = (os.path.abspath(path) for path in sys.argv[1:])
    runtime = tempfile.mkdtemp(prefix="vek-console-run-")
    scene = Scene(launcher, vekbbs, runtime)
    try:
        attach_and_steer(scene, results)
        other_user(scene, launcher, vekbbs, runtime, results)
        killed_door(scene, results)
    except AssertionError as failure:
        for name in ("sysop", "again", "caller1", "caller2", "caller3"):
            print(f"--- {name}\n{scene.panes.screen(name)}")
        check(results, "the console's scenes", False, str(failure))
    finally:
        lines, left = scene.close()
        check(results, "no door outlives the launcher", not left)
    check(results, "the launcher prints each call's attach line",
          any(line.startswith("node 1: a caller from port") and
              line.endswith(f"the sysop attaches with: {vekbbs} --attach=1") for line in lines),
          f"it said {lines}")
    check(results, "the ejected caller's door ended with exit code 0",
          "node 1: free, door exit code 0" in lines, f"it said {lines}")
    shutil.rmtree(runtime, ignore_errors=True)
    no_console_possible(launcher, vekbbs, results)
    return summary(results)


if __name__ == "__main__":
    sys.exit(main())
