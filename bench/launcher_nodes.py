#!/usr/bin/env python3
"""Many doors through the launcher, measured from outside.

  launcher_nodes.py idle VEK_LAUNCHER VEKBBS [DOORS] [SECONDS]
      DOORS doors (250) waiting at the menu, each with a connected telnet caller: their CPU
      over SECONDS (10) and their PSS in all, beside DOORS `cat` processes blocked on a pipe
      each, measured the same way in the same run.
  launcher_nodes.py hangup VEK_LAUNCHER VEKBBS [HANGUPS] [NODES]
      HANGUPS callers (1000), NODES (25) at a time, each hanging up at the menu: from the
      hang-up to the door's end and to the launcher's node being free: p50, p99, max.
"""

import os
import re
import select
import shutil
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from launcher_node import Launcher, door_processes, make_door_dir  # noqa: E402

MENU = b"What would you like to do?"
FREE = re.compile(r"node (\d+): free")
CALLER = re.compile(r"node (\d+): a caller from port (\d+)")
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return total / TICKS


def pss_kib(pids):
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                for line in f:
                    if line.startswith("Pss:"):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def measure(pids, seconds):
    start = cpu_seconds(pids)
    time.sleep(seconds)
    used = cpu_seconds(pids) - start
    return 100.0 * used / seconds, pss_kib(pids) / 1024.0


def connect_all(port, count):
    """Callers that each wait until their door shows the menu."""
    callers = []
    for _ in range(count):
        callers.append([socket.create_connection(("127.0.0.1", port)), b""])
    waiting = {c[0].fileno(): c for c in callers}
    deadline = time.monotonic() + 120
    while waiting and time.monotonic() < deadline:
        ready, _, _ = select.select(list(waiting), [], [], 1.0)
        for fd in ready:
            caller = waiting[fd]
            caller[1] += caller[0].recv(65536)
            if MENU in caller[1]:
                del waiting[fd]
    if waiting:
        raise SystemExit(f"{len(waiting)} doors never showed the menu")
    return callers


def idle(launcher_path, vekbbs, doors=250, seconds=10.0):
    door_dir = make_door_dir(doors)
    launcher = Launcher(launcher_path, vekbbs, door_dir, doors)
    try:
        callers = connect_all(launcher.port, doors)
        time.sleep(2.0)  # past the start-up
        pids = door_processes(door_dir)
        door_cpu, door_pss = measure(pids, seconds)
        calls = [int(p) for p in subprocess.run(["pgrep", "-P", str(launcher.process.pid)],
                                                capture_output=True, text=True).stdout.split()]
        call_cpu, call_pss = measure(calls + [launcher.process.pid], seconds)
        for caller in callers:
            caller[0].close()
    finally:
        launcher.stop()
        shutil.rmtree(door_dir, ignore_errors=True)
    pipes = [os.pipe() for _ in range(doors)]
    cats = [subprocess.Popen(["cat"], stdin=r, stdout=subprocess.DEVNULL) for r, _ in pipes]
    time.sleep(1.0)
    cat_cpu, cat_pss = measure([c.pid for c in cats], seconds)
    for (r, w), cat in zip(pipes, cats):
        os.close(w)
        os.close(r)
        cat.wait()
    print(f"{len(pids)} doors at the menu, each with a caller, over {seconds:g} s:")
    print(f"  doors      CPU {door_cpu:6.2f} % of one core   PSS {door_pss:7.1f} MiB")
    print(f"  {doors} cat    CPU {cat_cpu:6.2f} % of one core   PSS {cat_pss:7.1f} MiB")
    print(f"  launcher and its {len(calls)} call processes: CPU {call_cpu:.2f} %, "
          f"PSS {call_pss:.1f} MiB")


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def hangup(launcher_path, vekbbs, hangups=1000, nodes=25):
    door_dir = make_door_dir(nodes)
    launcher = Launcher(launcher_path, vekbbs, door_dir, nodes)
    freed = {}
    node_of_port = {}
    seen = threading.Condition()

    def read():
        for line in launcher.process.stdout:
            now = time.monotonic()
            with seen:
                if found := FREE.match(line):
                    freed.setdefault(int(found[1]), []).append(now)
                elif found := CALLER.match(line):
                    node_of_port[int(found[2])] = int(found[1])
                seen.notify_all()
    threading.Thread(target=read, daemon=True).start()
    to_end, to_free = [], []
    try:
        done = 0
        while done < hangups:
            batch = min(nodes, hangups - done)
            callers = connect_all(launcher.port, batch)
            marks = []
            for sock, _ in callers:
                port = sock.getsockname()[1]
                with seen:
                    seen.wait_for(lambda: port in node_of_port, 10)
                node = node_of_port[port]
                door = [pid for pid, command in door_processes(door_dir, with_commands=True)
                        if f"/M{node}".encode() in command]
                pidfd = os.pidfd_open(door[0])
                marks.append((node, pidfd, len(freed.get(node, []))))
            times = []
            for sock, _ in callers:
                times.append(time.monotonic())
                sock.close()
            ended = {}
            watch = select.poll()
            for _, pidfd, _ in marks:
                watch.register(pidfd, select.POLLIN)
            while len(ended) < len(marks):
                events = watch.poll(30000)
                if not events:
                    raise SystemExit("a door outlived its caller by 30 s")
                now = time.monotonic()
                for fd, _ in events:
                    ended[fd] = now
                    watch.unregister(fd)
            for (node, pidfd, before), hung_up in zip(marks, times):
                to_end.append(ended[pidfd] - hung_up)
                os.close(pidfd)
            for (node, _, before), hung_up in zip(marks, times):
                with seen:
                    seen.wait_for(lambda: len(freed.get(node, [])) > before, 30)
                to_free.append(freed[node][before] - hung_up)
            done += batch
    finally:
        launcher.stop()
        shutil.rmtree(door_dir, ignore_errors=True)
    print(f"{len(to_end)} hang-ups at the menu, {nodes} nodes at a time (milliseconds):")
    for name, values in (("to the door's end ", to_end), ("to the node free  ", to_free)):
        print(f"  {name} p50 {1000 * percentile(values, 0.5):7.1f}   "
              f"p99 {1000 * percentile(values, 0.99):7.1f}   max {1000 * max(values):7.1f}")


def main():
    if len(sys.argv) < 4 or sys.argv[1] not in ("idle", "hangup"):
        print(__doc__)
        return 2
    launcher, vekbbs = (os.path.abspath(path) for path in sys.argv[2:4])
    numbers = [float(x) for x in sys.argv[4:]]
    if sys.argv[1] == "idle":
        idle(launcher, vekbbs, *(int(numbers[0]),) * (len(numbers) > 0),
             *numbers[1:2])
    else:
        hangup(launcher, vekbbs, *(int(n) for n in numbers))
    return 0


if __name__ == "__main__":
    sys.exit(main())
