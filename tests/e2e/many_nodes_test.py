#!/usr/bin/env python3
"""Many nodes at once through the launcher, sharing one door directory.

    many_nodes_test.py VEK_LAUNCHER VEKBBS

- 25 scripted telnet callers, each on its own node, answer every question and press Y at
  the same moment, twice: both all-advertisements files hold every advertisement once as a
  whole block, the log two lines for each, each last-advertisement file one whole block,
  and every door ends with exit code 0.
- Then 25 more: some hang up at a random moment, some have their door killed with SIGKILL
  just after Y, the rest store and quit. Every door not killed ends with exit code 0, no
  door is left running, what was stored before is untouched, every advertisement of a door
  that was not killed is there whole, and a caller after them stores (no lock is left held).
"""

import os
import random
import re
import shutil
import signal
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import check, summary  # noqa: E402
from launcher_node import (STORED, Launcher, SocketCaller, answers,  # noqa: E402
                           door_processes, make_door_dir, read_stored, wait_for)

CALLERS = 25
ROUNDS = 2
TIMEOUT = 30.0
SEPARATOR = b" \r\n *****************************************************\r\n \r\n"
FIELDS = ["BBS Name          : ", "Sysop Name        : ", "Phone Numbers     : ",
          "Hours             : ", "Baud Rates        : ", "Other Information : "]
LAUNCHER_LINE = re.compile(r"node (\d+): (?:a caller from port (\d+)|free, door exit code (\d+))")


def block(tag, ansi):
    colour = b"\x1b[1;37m" if ansi else b""
    return SEPARATOR + b"".join(colour + field.encode() + answer.encode() + b"\r\n"
                                for field, answer in zip(FIELDS, answers(tag)))


class LauncherLog:
    """The launcher's lines, read as they come: the node of each caller, each door's code."""

    def __init__(self, launcher):
        self.node_of_port = {}
        self.codes = {}
        self.lines = []
        self.thread = threading.Thread(target=self.read, args=(launcher,), daemon=True)
        self.thread.start()

    def read(self, launcher):
        for line in launcher.process.stdout:
            self.lines.append(line.strip())
            found = LAUNCHER_LINE.match(line)
            if found and found[2]:
                self.node_of_port[int(found[2])] = int(found[1])
            elif found:
                self.codes[int(found[1])] = int(found[3])


def run_callers(work):
    """Runs work(index) for every caller at once; gives the failures."""
    failures = []

    def one(index):
        try:
            work(index)
        except (AssertionError, OSError) as failure:
            failures.append(f"caller {index}: {failure}")
    threads = [threading.Thread(target=one, args=(i,)) for i in range(CALLERS)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    return failures


def all_at_once(launcher_path, vekbbs, door_dir, results):
    launcher = Launcher(launcher_path, vekbbs, door_dir, CALLERS)
    log = LauncherLog(launcher)
    together = threading.Barrier(CALLERS, timeout=TIMEOUT)

    def work(index):
        caller = SocketCaller(launcher.port)
        for round_ in range(ROUNDS):
            caller.answer_all(f"c{index:02}r{round_}")
            together.wait()
            caller.store()
        caller.quit()
        caller.hang_up()
    failures = run_callers(work)
    check(results, "25 callers: every call went through", not failures, "\n".join(failures))
    wait_for(lambda: len(log.codes) == CALLERS, "every node to be free", TIMEOUT)
    launcher.stop()
    tags = [f"c{i:02}r{r}" for i in range(CALLERS) for r in range(ROUNDS)]
    for name, ansi in (("ALLADS.ASC", False), ("ALLADS.ANS", True)):
        stored = read_stored(door_dir, name)
        pieces = [SEPARATOR + piece for piece in stored.split(SEPARATOR)[1:]]
        whole = (stored.startswith(SEPARATOR) and
                 sorted(pieces) == sorted(block(tag, ansi) for tag in tags))
        check(results, f"25 callers: {name} holds each advertisement once, whole", whole,
              f"{len(pieces)} blocks of {len(tags)}")
    stored_log = read_stored(door_dir, "VEKBBS.LOG")
    check(results, "25 callers: two log lines for each advertisement",
          sorted(stored_log.split(b"\r\n")[:-1]) ==
          sorted(f"TELNET CALLER : Harbour {tag}".encode() for tag in tags for _ in range(2)),
          f"{len(stored_log.splitlines())} lines")
    for name, ansi in (("LASTAD.ASC", False), ("LASTAD.ANS", True)):
        last = read_stored(door_dir, name)
        check(results, f"25 callers: {name} is one whole advertisement",
              any(last == block(tag, ansi) for tag in tags), repr(last[:200]))
    check(results, "25 callers: every door ended with exit code 0",
          sorted(log.codes.values()) == [0] * CALLERS, str(log.codes))


def faults(launcher_path, vekbbs, door_dir, results):
    before = {name: read_stored(door_dir, name) for name in STORED}
    launcher = Launcher(launcher_path, vekbbs, door_dir, CALLERS)
    log = LauncherLog(launcher)
    chance = random.Random(13)
    roles = [("hang up", "kill", "store")[i % 3] for i in range(CALLERS)]
    delays = [chance.uniform(0.0, 1.5) for _ in range(CALLERS)]
    # The store takes a moment after Y arrives: the kills land around it.
    kill_after = [chance.uniform(0.0, 0.003) for _ in range(CALLERS)]
    killed_nodes = set()
    connected = threading.Barrier(CALLERS, timeout=TIMEOUT)

    def work(index):
        caller = SocketCaller(launcher.port)
        connected.wait()
        tag = f"f{index:02}"
        if roles[index] == "hang up":
            time.sleep(delays[index])
            caller.hang_up()
            return
        caller.answer_all(tag)
        if roles[index] == "kill":
            node = wait_for(lambda: log.node_of_port.get(caller.port), "the node", TIMEOUT)
            doors = [pid for pid, command in door_processes(door_dir, with_commands=True)
                     if f"/M{node}".encode() in command]
            caller.type("Y")
            time.sleep(kill_after[index])
            for pid in doors:
                os.kill(pid, signal.SIGKILL)
            killed_nodes.add(node)
            caller.hang_up()
            return
        caller.store()
        caller.quit()
        caller.hang_up()
    failures = run_callers(work)
    check(results, "faults: every caller did its part", not failures, "\n".join(failures))
    wait_for(lambda: len(log.codes) == CALLERS, "every node to be free", TIMEOUT)
    check(results, "faults: no door left running while the launcher runs",
          not door_processes(door_dir), str(door_processes(door_dir)))
    others = {node: code for node, code in log.codes.items() if node not in killed_nodes}
    check(results, "faults: every door not killed ended with exit code 0",
          set(others.values()) == {0} and len(killed_nodes) == roles.count("kill"),
          f"{others}, killed {sorted(killed_nodes)}")
    check(results, "faults: the launcher tells each killed door's signal",
          all(log.codes[node] == 128 + signal.SIGKILL for node in killed_nodes),
          str({node: log.codes[node] for node in killed_nodes}))
    for name in STORED:
        if name.startswith("LASTAD"):
            continue
        check(results, f"faults: what {name} held before is untouched",
              read_stored(door_dir, name).startswith(before[name]))
    for name, ansi in (("ALLADS.ASC", False), ("ALLADS.ANS", True)):
        stored = read_stored(door_dir, name)
        missing = [i for i in range(CALLERS) if roles[i] == "store" and
                   stored.count(block(f"f{i:02}", ansi)) != 1]
        check(results, f"faults: {name} holds each stored advertisement whole", not missing,
              str(missing))
        # A door killed just after Y stored its advertisement whole or not at all.
        halves = [i for i in range(CALLERS) if roles[i] == "kill" and
                  stored.count(f"Harbour f{i:02}".encode()) != stored.count(block(f"f{i:02}", ansi))]
        check(results, f"faults: {name} holds no half of a killed door's advertisement",
              not halves, str(halves))
    stored_log = read_stored(door_dir, "VEKBBS.LOG")
    kept = sum(1 for i in range(CALLERS) if roles[i] == "kill" and
               f"Harbour f{i:02}".encode() in read_stored(door_dir, "ALLADS.ASC"))
    print(f"     ({kept} of {roles.count('kill')} killed doors had stored before the kill)")
    check(results, "faults: the log holds whole lines only",
          re.fullmatch(rb"(TELNET CALLER : Harbour \w+\r\n)*", stored_log) is not None,
          repr(stored_log[-200:]))
    after = SocketCaller(launcher.port)
    after.answer_all("after")
    after.store()
    after.quit()
    launcher.stop()
    check(results, "faults: no lock is left held: a caller after them stores whole",
          read_stored(door_dir, "ALLADS.ASC").endswith(block("after", False)) and
          read_stored(door_dir, "LASTAD.ASC") == block("after", False))
    check(results, "faults: no door outlives the launcher", not door_processes(door_dir))


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    launcher, vekbbs = (os.path.abspath(path) for path in sys.argv[1:])
    door_dir = make_door_dir(CALLERS)
    results = []
    try:
        for scenario in (all_at_once, faults):
            try:
                scenario(launcher, vekbbs, door_dir, results)
            except (AssertionError, OSError, threading.BrokenBarrierError) as failure:
                check(results, scenario.__name__, False, str(failure))
    finally:
        shutil.rmtree(door_dir, ignore_errors=True)
    return summary(results)


if __name__ == "__main__":
    sys.exit(main())
