#!/usr/bin/env python3
"""Measures the sysop's console from outside, each figure beside a reference measured in the
same run.

  console_probe.py idle VEKBBS [SECONDS]     CPU and wake-ups of a door waiting at the menu with
                                             a caller on a socket: with --console=off (the door
                                             as it was), offering its console, and with one
                                             console attached; beside a blocked `cat`
  console_probe.py latency VEKBBS [CHANGES]  in a chat, a caller's key to the attached console's
                                             new screen, beside the same key's echo on the
                                             caller's line; a console's key to its echo on the
                                             caller's line, beside the caller's own key
  console_probe.py doors VEKBBS [DOORS]      DOORS doors waiting at the menu, each with its
                                             console socket: descriptors and resident memory a
                                             door, beside doors with --console=off

The console here is a client of the socket that reads every screen the door sends, as
`vekbbs --attach` does, without drawing it.
"""

import os
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from door_probe import (MENU, RIP_ANSWER, RIP_QUERY, Reader, blocked_cat, cpu_ns,  # noqa: E402
                        end, make_node, memory_kb, wakeups)

SCREEN_HEADER = 6  # kind, cursor column and row, cursor shape, video mode
STATUS_ROW = 24
F2 = bytes([0x00, 0x3C])


def start_door(vekbbs, node, console):
    """The door on a socket pair as descriptor 3, headless, at the menu; gives (process, far
    end, reader)."""
    door_end, far_end = socket.socketpair()

    def wire_fd3():
        os.dup2(door_end.fileno(), 3)

    process = subprocess.Popen(
        [vekbbs, "/M1", "--com1=fd:3", "--headless", f"--console={console}"], cwd=node,
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        pass_fds=(door_end.fileno(),), preexec_fn=wire_fd3)
    door_end.close()
    caller = Reader(far_end.fileno())
    if caller.until(MENU, 30, (RIP_QUERY, RIP_ANSWER)) is None:
        process.kill()
        sys.exit("the menu never came")
    return process, far_end, caller


class Console:
    """A steering console on the door's socket that keeps every screen it is sent."""

    def __init__(self, path):
        deadline = time.monotonic() + 10
        while not os.path.exists(path) and time.monotonic() < deadline:
            time.sleep(0.01)
        self.socket = socket.socket(socket.AF_UNIX, socket.SOCK_SEQPACKET)
        self.socket.connect(path)
        self.socket.settimeout(5)
        if self.socket.recv(64) != b"H":
            sys.exit("the door said no hello")
        self.socket.send(b"A")
        self.socket.recv(8192)  # its facts
        self.screen = self.socket.recv(8192)

    def next_screen(self, timeout):
        self.socket.settimeout(timeout if timeout > 0 else None)
        try:
            message = self.socket.recv(8192, 0 if timeout > 0 else socket.MSG_DONTWAIT)
        except (socket.timeout, BlockingIOError):
            return None
        if message[:1] == b"S":
            self.screen = message
        return message

    def text_rows(self, screen=None):
        """The rows above the status row, characters only."""
        cells = (screen or self.screen)[SCREEN_HEADER:]
        return cells[0:2 * 80 * STATUS_ROW:2]

    def send_keys(self, keys):
        self.socket.send(b"K" + keys)

    def close(self):
        self.socket.close()


def percentiles(values):
    values = sorted(values)
    return (values[len(values) // 2] * 1000, values[int(len(values) * 0.99)] * 1000,
            values[-1] * 1000)


# --- idle


def door_idle(vekbbs, seconds, console_kind):
    node = make_node("COM1:")
    path = os.path.join(node, "console.sock")
    process, far_end, caller = start_door(vekbbs, node, "off" if console_kind == "off" else path)
    console = Console(path) if console_kind == "attached" else None
    try:
        caller.drain(1.5)
        if console is not None:
            while console.next_screen(0) is not None:
                pass
        ns0, w0, t0 = cpu_ns(process.pid), wakeups(process.pid), time.monotonic()
        screens = 0
        end_at = t0 + seconds
        while time.monotonic() < end_at:
            if console is not None:
                screens += console.next_screen(max(0.0, end_at - time.monotonic())) is not None
            else:
                caller.drain(end_at - time.monotonic())
        ns1, w1, t1 = cpu_ns(process.pid), wakeups(process.pid), time.monotonic()
    finally:
        if console is not None:
            console.close()
        far_end.sendall(b"Q")
        end(process)
        far_end.close()
        subprocess.run(["rm", "-rf", node])
    wall = t1 - t0
    return 100 * (ns1 - ns0) / 1e9 / wall, (w1 - w0) / wall, screens / wall


def idle(vekbbs, seconds):
    cat_seconds, cat_wakeups = blocked_cat(min(seconds, 5))
    print(f"a door waiting at the menu with a caller on a socket, {seconds:.0f} s each:")
    print(f"  reference: a blocked cat               {100 * cat_seconds / min(seconds, 5):.4f} % "
          f"of a core, {cat_wakeups / min(seconds, 5):.1f} wake-ups/s")
    for kind, name in (("off", "--console=off (as before)"), ("offered", "console offered"),
                       ("attached", "one console attached")):
        core, wake, screens = door_idle(vekbbs, seconds, kind)
        extra = f", {screens:.1f} screens/s to the console" if kind == "attached" else ""
        print(f"  door, {name:27s}{core:.4f} % of a core, {wake:.1f} wake-ups/s{extra}")


# --- latency


def latency(vekbbs, changes):
    node = make_node("COM1:")
    path = os.path.join(node, "console.sock")
    process, far_end, caller = start_door(vekbbs, node, path)
    console = Console(path)
    try:
        console.send_keys(F2)
        caller.until(b"[ESC] to exit.", 10)
        while console.next_screen(0.3) is not None:
            pass
        echo, screen, sysop_key = [], [], []
        letters = b"abcdefghijklmnopqrstuvwxy"
        for i in range(changes):
            key = letters[i % len(letters):i % len(letters) + 1]
            before = console.text_rows()
            sent = time.monotonic()
            far_end.sendall(key)
            caller.until(key, 5)
            echoed = time.monotonic()
            while True:
                message = console.next_screen(5)
                if message is None:
                    sys.exit("the console's screen never changed")
                if message[:1] == b"S" and console.text_rows() != before:
                    break
            shown = time.monotonic()
            echo.append(echoed - sent)
            screen.append(shown - sent)
            # The sysop's key, from the console to the caller's line.
            sent = time.monotonic()
            console.send_keys(bytes([key[0], 0x1E]))
            caller.until(key, 5)
            sysop_key.append(time.monotonic() - sent)
            while console.next_screen(0) is not None:
                pass
        console.send_keys(bytes([0x1B, 0x01]))
    finally:
        console.close()
        far_end.sendall(b"Q")
        end(process)
        far_end.close()
        subprocess.run(["rm", "-rf", node])
    print(f"a chat, {changes} keys of the caller and {changes} of the sysop, in ms "
          "(median / p99 / max):")
    print("  reference: the caller's key to its echo on the caller's line, as the door wrote it\n"
          "                                                                "
          "%.2f / %.2f / %.2f" % percentiles(echo))
    print("  the caller's key to the console's new screen                  "
          "%.2f / %.2f / %.2f" % percentiles(screen))
    print("  the console's key to its echo on the caller's line            "
          "%.2f / %.2f / %.2f" % percentiles(sysop_key))


# --- many doors


def private_kb(pid):
    """Resident memory of the door's own: what the shared program text is not."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("RssAnon:"):
                return int(line.split()[1])
    return 0


def descriptors(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


def doors(vekbbs, count):
    node = make_node("COM1:")
    sockets = tempfile.mkdtemp(prefix="vek-consoles-")
    os.chmod(sockets, 0o700)
    figures = {}
    try:
        for kind, how_many in (("off", max(10, count // 10)), ("offered", count)):
            running = []
            for i in range(how_many):
                console = "off" if kind == "off" else os.path.join(sockets, f"door{i}.sock")
                running.append(start_door(vekbbs, node, console))
            time.sleep(1.5)
            fds = [descriptors(process.pid) for process, _, _ in running]
            rss = [memory_kb(process.pid).get("VmRSS", 0) for process, _, _ in running]
            anon = [private_kb(process.pid) for process, _, _ in running]
            alive = sum(process.poll() is None for process, _, _ in running)
            figures[kind] = (how_many, alive, sum(fds) / len(fds), sum(rss) / len(rss),
                             sum(anon) / len(anon))
            for process, far_end, _ in running:
                far_end.sendall(b"Q")
            for process, far_end, _ in running:
                end(process)
                far_end.close()
        left = os.listdir(sockets)
    finally:
        subprocess.run(["rm", "-rf", node, sockets])
    print("doors waiting at the menu, a door's descriptors and memory (its own: not the shared "
          "program text):")
    for kind, name in (("off", "reference: --console=off"), ("offered", "each with its console")):
        how_many, alive, fds, rss, anon = figures[kind]
        print(f"  {name:26s} {how_many} doors ({alive} running), {fds:.2f} descriptors, "
              f"{rss:.0f} kB resident, {anon:.0f} kB of it its own")
    print(f"  sockets left after every door quit: {len(left)}")


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("idle", "latency", "doors"):
        print(__doc__)
        return 2
    vekbbs = os.path.abspath(sys.argv[2])
    argument = sys.argv[3] if len(sys.argv) > 3 else None
    if sys.argv[1] == "idle":
        idle(vekbbs, float(argument or 10))
    elif sys.argv[1] == "latency":
        latency(vekbbs, int(argument or 1000))
    else:
        doors(vekbbs, int(argument or 250))
    return 0


if __name__ == "__main__":
    sys.exit(main())
