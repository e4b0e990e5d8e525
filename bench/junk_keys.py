#!/usr/bin/env python3
"""A caller who streams junk keys at the menu, on each driver: the screen log, the memory, and
how soon the door answers the next real key.

    junk_keys.py VEKBBS [SECONDS]

The door runs headless on a socket with its screen log in a file. For SECONDS (default 60)
the caller floods the menu with keys that are no choice ("x"), reading all that comes back;
each one makes the door redraw its menu. The figures: the screen log's size against its cap
of 1 MB a call, the door's resident memory (VmRSS) at a tenth, half and the whole of the
run and its peak (VmHWM), how long the door took to work through the keys still on their way
when the caller stopped, and then how long from a real key (A) to its answer (the first
question), which should be well under 0.2 s.
"""

import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from door_probe import DRIVERS, make_node, memory_kb  # noqa: E402
from hostile_line import start  # noqa: E402

MENU = "What would you like to do?"
FIELD = b"Enter Your BBS Name"
CAP = 1 << 20
QUIET = 0.3  # seconds without a byte from the door: it has caught up


def run(vekbbs, driver, seconds):
    node = make_node("COM1:", driver)
    log = os.path.join(node, "screen.log")
    try:
        line = start(vekbbs, node, "socket", (f"--screen-log={log}",))
        try:
            line.shows(MENU)
            began = time.monotonic()
            samples = {}
            for fraction in (0.1, 0.5, 1.0):
                until = began + seconds * fraction
                while time.monotonic() < until:
                    line.flood(b"x" * 4096)
                samples[fraction] = memory_kb(line.process.pid)["VmRSS"]
            stopped = time.monotonic()
            while line.take(QUIET):
                pass
            caught_up = time.monotonic() - stopped - QUIET
            line.alive("after the junk keys")
            line.window = b""
            sent = time.monotonic()
            line.type("A")
            while FIELD not in line.window:
                line.alive("after the real key")
                line.take(0.01)
            answered = time.monotonic() - sent
            peak = memory_kb(line.process.pid)["VmHWM"]
        finally:
            line.close()
        size = os.path.getsize(log)
        rss = ", ".join(f"{samples[f]} kB" for f in sorted(samples))
        within = "within" if size <= CAP + 200 else "PAST"
        print(f"  {driver:8} screen log {size} bytes ({within} its cap of {CAP} and the line "
              f"that says so); VmRSS {rss}; VmHWM {peak} kB; caught up in {caught_up:.2f} s; "
              f"next key answered in {answered * 1000:.1f} ms")
    finally:
        shutil.rmtree(node, ignore_errors=True)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    vekbbs = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) == 3 else 60.0
    print(f"a caller streaming junk keys at the menu for {seconds:.0f} s, door on a socket:")
    for driver in DRIVERS:
        run(vekbbs, driver, seconds)


if __name__ == "__main__":
    main()
