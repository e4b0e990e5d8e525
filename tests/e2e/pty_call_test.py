#!/usr/bin/env python3
"""The built door started as a BBS starts it, with a caller on a real terminal.

    pty_call_test.py VEKBBS

The caller's modem line is a pty pair: the door gets the slave (--com1=tty:PATH), the
caller's terminal program holds the master and relays it to its own terminal, a tmux pane,
so what the caller sees is drawn by a real terminal emulator. The sysop's screen is another
pane. For each driver (internal UART, FOSSIL) one caller adds an advertisement, reads it
and quits; another hangs up at the menu, and the door must end at once with exit code 0.
Every wait has a timeout; nothing sleeps for a fixed time longer than a poll.
"""

import os
import pty
import select
import shutil
import subprocess
import sys
import tempfile
import time
import tty

import polling
from checks import check, summary

TIMEOUT = 15.0


def relay(path_file):
    """The caller's terminal program: the line's far end, shown on this terminal."""
    master, slave = pty.openpty()
    tty.setraw(slave)
    with open(path_file + ".tmp", "w") as f:
        f.write(os.ttyname(slave))
    os.rename(path_file + ".tmp", path_file)
    tty.setraw(0)
    # The slave stays open here too, so the line is up before the door opens it; when this
    # program ends, the line goes down with it.
    while True:
        ready, _, _ = select.select([0, master], [], [])
        if 0 in ready:
            data = os.read(0, 1024)
            if not data:
                return
            os.write(master, data)
        if master in ready:
            try:
                data = os.read(master, 65536)
            except OSError:
                return
            os.write(1, data)


class Tmux:
    def __init__(self):
        self.socket = f"vek-e2e-{os.getpid()}"
        self.run("-f", "/dev/null", "new-session", "-d", "-s", "call", "-x", "100", "-y", "30",
                 "-n", "keep", "sleep 100000")
        self.socket_path = self.run("display-message", "-p", "#{socket_path}").strip()

    def run(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket, *args], check=check,
                              capture_output=True, text=True).stdout

    def window(self, name, command, cwd):
        self.run("new-window", "-d", "-t", "call:", "-n", name, "-c", cwd, command)

    def kill_window(self, name):
        self.run("kill-window", "-t", f"call:{name}", check=False)

    def screen(self, name, colours=False):
        args = ["capture-pane", "-p", "-t", f"call:{name}"]
        if colours:
            args.insert(1, "-e")
        return self.run(*args, check=False)

    def type(self, name, text):
        self.run("send-keys", "-t", f"call:{name}", "-l", text)

    def key(self, name, key):
        """A key by tmux's name for it (F1, Escape), sent as tmux sends it to a terminal."""
        self.run("send-keys", "-t", f"call:{name}", key)

    def cursor_shown(self, name):
        return self.run("display-message", "-p", "-t", f"call:{name}",
                        "#{cursor_flag}").strip() == "1"

    def close(self):
        self.run("kill-server", check=False)
        if self.socket_path and os.path.exists(self.socket_path):
            os.remove(self.socket_path)


def wait_for(condition, what, timeout=TIMEOUT):
    return polling.wait_for(condition, what, timeout)


def make_node(root, config, minutes, port="COM1:"):
    lines = [""] * 21
    lines[1], lines[5], lines[10], lines[15], lines[19], lines[20] = (
        port, "19200", "Joe Caller", "100", str(minutes), "GR")
    files = {
        "VEK1.CTL": "BBSTYPE DOORSYS\r\n" + config,
        "DOOR.SYS": "".join(line + "\r\n" for line in lines[1:]),
        "VEKBBS.DAT": ".\\\r\nVEKBBS.LOG\r\nALLADS.ANS\r\nALLADS.ASC\r\nLASTAD.ANS\r\nLASTAD.ASC\r\n",
        "VEKBBS.LOG": "",
        "ALLADS.ANS": "",
        "ALLADS.ASC": "",
    }
    node = tempfile.mkdtemp(prefix="node-", dir=root)
    for name, text in files.items():
        with open(os.path.join(node, name), "w", newline="") as f:
            f.write(text)
    return node


class Call:
    """One call: the caller's terminal, then the door on its line, each in a pane. With
    wire "stdio" the caller is on the door's own pane, with "local" there is no caller; a
    wire such as tty:PATH is the door's option, the far end the test's own."""

    def __init__(self, tmux, vekbbs, root, config, minutes=60, suffix="", wire="tty"):
        self.tmux = tmux
        self.caller = "caller" + suffix
        self.sysop = "sysop" + suffix
        self.node = make_node(root, config, minutes, "COM0:" if wire == "local" else "COM1:")
        self.line_file = os.path.join(self.node, "line")
        self.exit_file = os.path.join(self.node, "exit")
        tmux.kill_window(self.caller)
        tmux.kill_window(self.sysop)
        option = "--com1=stdio" if wire == "stdio" else ""
        if ":" in wire:  # a line whose far end the test holds itself, as tty:PATH or unix:PATH
            option = f"--com1={wire}"
        elif wire == "tty":
            tmux.window(self.caller,
                        f"exec python3 {os.path.abspath(__file__)} --relay {self.line_file}",
                        self.node)
            line = wait_for(lambda: os.path.exists(self.line_file) and open(self.line_file).read(),
                            "the caller's line")
            option = f"--com1=tty:{line}"
        self.started = time.monotonic()
        tmux.window(self.sysop,
                    f"TERM=xterm-256color {vekbbs} /M1 {option}; "
                    f"echo $? > {self.exit_file}.tmp; mv {self.exit_file}.tmp {self.exit_file}; "
                    "sleep 100000", self.node)

    def caller_shows(self, text):
        """Waits until the caller's screen shows text; gives that screen."""
        def shown():
            screen = self.tmux.screen(self.caller)
            return screen if text in screen else None
        return wait_for(shown, f"the caller to see {text!r}")

    def sysop_row(self, row):
        lines = self.tmux.screen(self.sysop).split("\n")
        return lines[row - 1].rstrip() if len(lines) >= row else ""

    def sysop_row_shows(self, row, text):
        """Waits until the sysop's screen shows text on row; gives that row."""
        return wait_for(lambda: text in self.sysop_row(row) and self.sysop_row(row),
                        f"the sysop to see {text!r} on row {row}")

    def answer(self, prompt, text):
        self.caller_shows(prompt)
        self.tmux.type(self.caller, text)

    def exit_code(self, timeout=TIMEOUT):
        text = wait_for(lambda: os.path.exists(self.exit_file) and open(self.exit_file).read(),
                        "the door to end", timeout)
        return int(text)

    def file(self, name):
        with open(os.path.join(self.node, name), newline="") as f:
            return f.read()


def whole_call(tmux, vekbbs, root, driver, config, results):
    call = Call(tmux, vekbbs, root, config)
    call.caller_shows("What would you like to do?")
    menu = tmux.screen("caller", colours=True)
    check(results, f"{driver}: menu in colour",
          "\x1b[1m" in menu and "31m" in menu and "33mA" in menu, menu)
    tmux.type("caller", "A")
    call.answer("Enter Your BBS Name", "`$Pty `!Harbour\r")
    call.answer("Enter Sysop's Name", "Ann Sysop\r")
    call.answer("Enter Phone Number(s)", "555-0101\r")
    call.answer("Enter Hours", "24 hours\r")
    call.answer("Enter Baud Rate(s)", "33600\r")
    call.answer("Enter any other Information", "a pty test\r")
    call.answer("Is this Okay?", "Y")
    call.caller_shows("What would you like to do?")
    tmux.type("caller", "L")
    shown = call.caller_shows("Press Any Key to Continue")
    check(results, f"{driver}: the caller reads the advertisement",
          "BBS Name          : Pty Harbour" in shown, shown)
    tmux.type("caller", "x")
    call.caller_shows("[Q]")
    tmux.type("caller", "Q")
    code = call.exit_code()
    check(results, f"{driver}: quit ends with exit code 0", code == 0, str(code))
    check(results, f"{driver}: the advertisement is logged",
          call.file("VEKBBS.LOG") == "JOE CALLER : `$Pty `!Harbour\r\nJOE CALLER : Pty Harbour\r\n",
          repr(call.file("VEKBBS.LOG")))
    check(results, f"{driver}: the sysop saw the end", "Normal Termination" in tmux.screen("sysop"))


def hang_up(tmux, vekbbs, root, driver, config, results):
    call = Call(tmux, vekbbs, root, config)
    call.caller_shows("What would you like to do?")
    started = time.monotonic()
    tmux.kill_window("caller")  # the caller's program ends, and the line with it
    code = call.exit_code()
    took = time.monotonic() - started
    check(results, f"{driver}: hang-up ends with exit code 0", code == 0, str(code))
    check(results, f"{driver}: hang-up ends the door at once", took < 5, f"{took:.2f} s")
    check(results, f"{driver}: the sysop is told",
          "Carrier Dropped, returning to BBS." in tmux.screen("sysop"), tmux.screen("sysop"))


HELP_LINE = " F1=Help Toggel \u2502 F2=Chat \u2502 F7=+5Min \u2502 F8=-5Min \u2502 F10=Eject \u2502"
TITLE = "JOE CALLER              Vek-BBS - Version 2.00 - Node 1"
EJECT = "The SYSOP has terminated the game and is returning you to the BBS!"


def minutes_shown(call):
    """The minutes of the time left at column 74 of the sysop's status row."""
    time_left = call.sysop_row(25)[73:]
    return int(time_left.split(":")[0]) if ":" in time_left else None


def sysop_keys(tmux, vekbbs, root, driver, config, results):
    call = Call(tmux, vekbbs, root, config)
    call.caller_shows("What would you like to do?")
    row = call.sysop_row_shows(25, "Node 1")
    check(results, f"{driver}: the sysop's status row",
          row.startswith(TITLE) and row[73:].startswith("59:"), row)
    check(results, f"{driver}: the status row is not the caller's",
          "Node 1" not in tmux.screen(call.caller), tmux.screen(call.caller))
    check(results, f"{driver}: the sysop's cursor is shown", tmux.cursor_shown(call.sysop))

    # F1 from tmux, then (once: the driver does not matter) as rxvt and the Linux console
    # send it, which the door's terminal description does not know.
    presses = [("tmux F1", lambda: tmux.key(call.sysop, "F1"))]
    if driver == "internal":
        presses += [("VT220 F1", lambda: tmux.type(call.sysop, "\x1b[11~")),
                    ("Linux console F1", lambda: tmux.type(call.sysop, "\x1b[[A"))]
    for name, press in presses:
        press()
        call.sysop_row_shows(25, HELP_LINE)
        press()
        row = wait_for(lambda: call.sysop_row(25).startswith(TITLE) and call.sysop_row(25),
                       f"{name} to bring the name back")
        check(results, f"{driver}: {name} toggles the help line", True, row)

    tmux.key(call.sysop, "F7")
    wait_for(lambda: minutes_shown(call) == 64, "F7's five minutes")
    tmux.key(call.sysop, "F8")
    tmux.key(call.sysop, "F8")
    wait_for(lambda: minutes_shown(call) == 54, "F8's five minutes, twice")
    check(results, f"{driver}: F7 and F8", True)

    tmux.key(call.sysop, "F2")
    call.caller_shows("The SYSOP wants to chat with you.")
    call.sysop_row_shows(19, "The SYSOP wants to chat with you.")
    tmux.type(call.sysop, "hello ")
    call.caller_shows("hello")  # the prompt is CP437, which this terminal does not show
    tmux.type(call.caller, "hi there")
    row = call.sysop_row_shows(20, "hello hi there")
    check(results, f"{driver}: the chat shows both typists", True, row)
    tmux.type(call.caller, "\x1b")
    wait_for(lambda: "wants to chat" not in call.sysop_row(19), "the caller's ESC to end the chat")
    call.caller_shows("[Q]")
    check(results, f"{driver}: ESC ends the chat and the menu comes back", True)

    tmux.key(call.sysop, "F10")
    call.caller_shows(EJECT)
    code = call.exit_code()
    check(results, f"{driver}: F10 ends with exit code 0", code == 0, str(code))
    check(results, f"{driver}: the sysop saw the notice", EJECT in tmux.screen(call.sysop))


def time_taken(tmux, vekbbs, root, driver, config, results):
    call = Call(tmux, vekbbs, root, config)
    call.caller_shows("What would you like to do?")
    call.sysop_row_shows(25, "Node 1")
    started = time.monotonic()
    for _ in range(12):
        tmux.key(call.sysop, "F8")
    code = call.exit_code()
    took = time.monotonic() - started
    check(results, f"{driver}: F8 down to nothing ends with exit code 0", code == 0, str(code))
    check(results, f"{driver}: ... at the next status update", took < 5, f"{took:.2f} s")
    check(results, f"{driver}: ... with the exit text",
          "Normal Termination" in tmux.screen(call.sysop), tmux.screen(call.sysop))


def time_limit(tmux, vekbbs, root, results):
    """A caller with a minute left in each mode at once; each call must end on time."""
    calls = []
    for mode, config, wire in (("internal", "", "tty"), ("fossil", "FOSSIL\r\n", "tty"),
                               ("stdio", "", "stdio"), ("local", "", "local")):
        calls.append((mode, Call(tmux, vekbbs, root, config, minutes=1, suffix=mode, wire=wire)))
    for mode, call in calls:
        wait_for(lambda: "What would you like to do?" in tmux.screen(call.sysop), f"{mode}: the menu")
        if mode in ("internal", "fossil"):
            row = call.sysop_row_shows(25, "Node 1")
            check(results, f"{mode}: a minute left shows as 0:60 or less",
                  row[73:].startswith("0:"), row)
    for mode, call in calls:
        code = call.exit_code(timeout=90)
        took = time.monotonic() - call.started
        print(f"     {mode}: ended {took:.2f} s after the door started")
        check(results, f"{mode}: a minute's call ends with exit code 0", code == 0, str(code))
        # The start time is taken to the whole second, so a call may end up to a second early.
        check(results, f"{mode}: ... on time", 59 <= took < 62, f"{took:.2f} s")
        # With the caller on the door's own terminal there is no local screen to show the
        # exit text, and the internal driver has closed the line before it.
        if mode != "stdio":
            check(results, f"{mode}: ... with the exit text",
                  "Normal Termination" in tmux.screen(call.sysop), tmux.screen(call.sysop))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--relay":
        relay(sys.argv[2])
        return 0
    only_time_limit = sys.argv[2:] == ["--time-limit"]
    if len(sys.argv) != 2 and not only_time_limit:
        print(__doc__)
        return 2
    results = []
    if shutil.which("tmux") is None:
        check(results, "tmux (scripts/install-deps.sh)", False)
        return summary(results)
    vekbbs = os.path.abspath(sys.argv[1])
    root = tempfile.mkdtemp(prefix="vek-e2e-")
    tmux = Tmux()
    try:
        if only_time_limit:
            try:
                time_limit(tmux, vekbbs, root, results)
            except (AssertionError, subprocess.CalledProcessError) as failure:
                check(results, "time_limit", False, str(failure))
        for driver, config in () if only_time_limit else (("internal", ""), ("fossil", "FOSSIL\r\n")):
            for scenario in (whole_call, hang_up, sysop_keys, time_taken):
                try:
                    scenario(tmux, vekbbs, root, driver, config, results)
                except (AssertionError, subprocess.CalledProcessError) as failure:
                    check(results, f"{driver}: {scenario.__name__}", False, str(failure))
                    print(tmux.screen("caller"))
                    print(tmux.screen("sysop"))
    finally:
        tmux.close()
        shutil.rmtree(root, ignore_errors=True)
    return summary(results)


if __name__ == "__main__":
    sys.exit(main())
