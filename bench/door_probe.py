#!/usr/bin/env python3
"""Measures the built door from outside, as a BBS runs it.

  door_probe.py idle VEKBBS [SECONDS] [internal|fossil]
                                          CPU of a door waiting at the menu with a caller
                                          connected on COM1 (--com1=fd:3, a socket pair)
  door_probe.py startup VEKBBS [RUNS]     start-up to the menu, local run on a terminal (a
                                          pty) and remote run on a socket; resident memory
                                          of the waiting door

Each run gets a node directory of its own (VEK1.CTL, DOOR.SYS, VEKBBS.DAT, empty
advertisement files) in a scratch directory that is removed afterwards.
"""

import os
import pty
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

MENU = b"What would you like to do?"


def door_sys(port, speed="19200", graphics="GR"):
    lines = [""] * 21
    lines[1] = port
    lines[5] = speed
    lines[10] = "Joe Caller"
    lines[15] = "100"
    lines[19] = "60"
    lines[20] = graphics
    return "".join(line + "\r\n" for line in lines[1:])


def make_node(port, driver="internal"):
    node = tempfile.mkdtemp(prefix="vek-probe-")
    files = {
        "VEK1.CTL": "BBSTYPE DOORSYS\r\n" + ("FOSSIL\r\n" if driver == "fossil" else ""),
        "DOOR.SYS": door_sys(port),
        "VEKBBS.DAT": ".\\\r\nVEKBBS.LOG\r\nALLADS.ANS\r\nALLADS.ASC\r\nLASTAD.ANS\r\nLASTAD.ASC\r\n",
        "VEKBBS.LOG": "",
        "ALLADS.ANS": "",
        "ALLADS.ASC": "",
    }
    for name, text in files.items():
        with open(os.path.join(node, name), "w", newline="") as f:
            f.write(text)
    return node


def read_until(fd, marker, timeout):
    """Reads from fd until marker has been seen; gives the seconds it took, or None."""
    start = time.monotonic()
    seen = b""
    while time.monotonic() - start < timeout:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if not ready:
            continue
        try:
            data = os.read(fd, 65536)
        except OSError:
            return None
        if not data:
            return None
        seen = (seen + data)[-4096:]
        if marker in seen:
            return time.monotonic() - start
    return None


def drain(fd, seconds):
    """Keeps the far end read for a while, as a terminal would; gives the bytes seen."""
    end = time.monotonic() + seconds
    total = 0
    while True:
        left = end - time.monotonic()
        if left <= 0:
            return total
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            data = os.read(fd, 65536)
            if not data:
                return total
            total += len(data)


def cpu_ns(pid):
    # First field of schedstat: nanoseconds on the CPU, all threads.
    with open(f"/proc/{pid}/schedstat") as f:
        return int(f.read().split()[0])


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def memory_kb(pid):
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                values[key] = int(rest.split()[0])
    return values


def start_remote(vekbbs, node):
    """The door on COM1 over a socket pair, as descriptor 3; gives (process, far end)."""
    door_end, far_end = socket.socketpair()

    def wire_fd3():
        os.dup2(door_end.fileno(), 3)

    process = subprocess.Popen(
        [vekbbs, "/M1", "--com1=fd:3", "--headless"],
        cwd=node,
        stdin=subprocess.DEVNULL,
        stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL,
        pass_fds=(door_end.fileno(),),
        preexec_fn=wire_fd3,
    )
    door_end.close()
    return process, far_end


def quit_remote(process, far_end):
    far_end.sendall(b"Q")
    try:
        code = process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        code = process.wait()
    far_end.close()
    return code


def idle(vekbbs, seconds, driver):
    node = make_node("COM1:", driver)
    try:
        process, far_end = start_remote(vekbbs, node)
        to_menu = read_until(far_end.fileno(), MENU, 30)
        if to_menu is None:
            process.kill()
            sys.exit("the menu never came")
        drain(far_end.fileno(), 0.5)  # let the menu settle
        ns0, ticks0, t0 = cpu_ns(process.pid), cpu_ticks(process.pid), time.monotonic()
        sent = drain(far_end.fileno(), seconds)
        ns1, ticks1, t1 = cpu_ns(process.pid), cpu_ticks(process.pid), time.monotonic()
        memory = memory_kb(process.pid)
        code = quit_remote(process, far_end)
        wall = t1 - t0
        hz = os.sysconf("SC_CLK_TCK")
        print(f"idle at the menu for {wall:.1f} s with a caller on a socket, {driver} driver:")
        print(f"  CPU (schedstat)        {(ns1 - ns0) / 1e6:.2f} ms = "
              f"{100 * (ns1 - ns0) / 1e9 / wall:.4f} % of a core")
        print(f"  CPU (utime+stime)      {(ticks1 - ticks0) * 1000 / hz:.0f} ms = "
              f"{100 * (ticks1 - ticks0) / hz / wall:.4f} % of a core")
        print(f"  bytes sent meanwhile   {sent}")
        print(f"  resident memory        {memory.get('VmRSS', 0)} kB "
              f"(peak {memory.get('VmHWM', 0)} kB)")
        print(f"  exit code after Q      {code}")
    finally:
        shutil.rmtree(node, ignore_errors=True)


def startup_local(vekbbs):
    """The sysop's terminal is a pty; the drop file says COM0, a local caller."""
    node = make_node("COM0:")
    try:
        pid, master = pty.fork()
        if pid == 0:
            os.chdir(node)
            os.environ["TERM"] = "xterm-256color"
            os.execv(vekbbs, [vekbbs, "/M1"])
        to_menu = read_until(master, b"Quit", 30)
        memory = memory_kb(pid) if to_menu is not None else {}
        os.write(master, b"Q")
        deadline = time.monotonic() + 10
        status = None
        while time.monotonic() < deadline:
            try:
                drain(master, 0.05)
            except OSError:
                pass
            done, status = os.waitpid(pid, os.WNOHANG)
            if done:
                break
        else:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        os.close(master)
        code = os.waitstatus_to_exitcode(status) if status is not None else None
        return to_menu, memory, code
    finally:
        shutil.rmtree(node, ignore_errors=True)


def startup_remote(vekbbs):
    node = make_node("COM1:")
    try:
        process, far_end = start_remote(vekbbs, node)
        to_menu = read_until(far_end.fileno(), MENU, 30)
        memory = memory_kb(process.pid) if to_menu is not None else {}
        code = quit_remote(process, far_end)
        return to_menu, memory, code
    finally:
        shutil.rmtree(node, ignore_errors=True)


def startup(vekbbs, runs):
    for name, probe in (("local run, terminal view on a pty", startup_local),
                        ("remote run, caller on a socket, no RIP answer", startup_remote)):
        times = []
        for _ in range(runs):
            to_menu, memory, code = probe(vekbbs)
            if to_menu is None:
                sys.exit(f"{name}: the menu never came")
            times.append(to_menu)
        times.sort()
        print(f"{name}:")
        print(f"  start-up to the menu   median {1000 * times[len(times) // 2]:.1f} ms, "
              f"min {1000 * times[0]:.1f} ms, max {1000 * times[-1]:.1f} ms ({runs} runs)")
        print(f"  resident memory        {memory.get('VmRSS', 0)} kB "
              f"(peak {memory.get('VmHWM', 0)} kB) at the menu")
        print(f"  exit code after Q      {code}")


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("idle", "startup"):
        sys.exit(__doc__)
    vekbbs = os.path.abspath(sys.argv[2])
    if sys.argv[1] == "idle":
        idle(vekbbs, float(sys.argv[3]) if len(sys.argv) > 3 else 10.0,
             sys.argv[4] if len(sys.argv) > 4 else "internal")
    else:
        startup(vekbbs, int(sys.argv[3]) if len(sys.argv) > 3 else 5)


if __name__ == "__main__":
    main()
