#!/usr/bin/env python3
"""Peak memory of the built door under a hostile caller, beside the same door waiting at the
menu for as long, measured in the same run.

    hostile_memory.py VEKBBS [SECONDS]

For each driver a door on a socket meets one caller each: one who waits at the menu (the
reference), one who floods the menu with random bytes and one who floods a field (both
reading what comes back), one who sends long runs of ESC and 0xFF, one who types and never
reads, and a telnet caller who asks DO of an option over and over and never reads the
answers, beside a telnet caller who waits. Each load lasts SECONDS (default 10); the figure
is the door's VmHWM at its end, and how far it is from its reference.
"""

import os
import random
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from door_probe import DRIVERS, make_node, memory_kb  # noqa: E402
from hostile_line import POLL, start  # noqa: E402

MENU = "What would you like to do?"
FIELD = "Enter Your BBS Name"
CHUNK = 1 << 16


def idle(line, until):
    while time.monotonic() < until:
        line.take(POLL)


def random_bytes(leaving_out):
    rng = random.Random(1995)

    def load(line, until):
        while time.monotonic() < until:
            line.flood(rng.randbytes(CHUNK).translate(None, leaving_out))
    return load


def into_a_field(line, until):
    line.type("A")
    line.shows(FIELD)
    random_bytes(b"\r;")(line, until)


def runs(line, until):
    while time.monotonic() < until:
        line.flood(b"\x1b" * CHUNK + b"\xff" * CHUNK)


def never_reading(data):
    def load(line, until):
        while time.monotonic() < until:
            line.write_some(data)
            time.sleep(POLL)
    return load


LOADS = [
    ("reference: waiting at the menu", (), idle),
    ("random bytes at the menu, read", (), random_bytes(b"AaRrLlIiQq")),
    ("random bytes into a field, read", (), into_a_field),
    ("ESC and 0xFF runs at the menu, read", (), runs),
    ("keys, never read", (), never_reading(b"x" * 4096)),
    ("reference: telnet, waiting at the menu", ("--telnet",), idle),
    ("telnet DO requests, never read", ("--telnet",), never_reading(b"\xff\xfd\x1f" * 4096)),
]


def peak(vekbbs, driver, options, load, seconds):
    node = make_node("COM1:", driver)
    try:
        line = start(vekbbs, node, "socket", options)
        try:
            line.shows(MENU)
            load(line, time.monotonic() + seconds)
            line.alive("under the load")
            return memory_kb(line.process.pid)["VmHWM"]
        finally:
            line.close()
    finally:
        shutil.rmtree(node, ignore_errors=True)


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    vekbbs = os.path.abspath(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) == 3 else 10.0
    for driver in DRIVERS:
        print(f"peak resident memory (VmHWM) of a door on a socket, {driver} driver, "
              f"{seconds:.0f} s each:")
        references = {}
        for name, options, load in LOADS:
            kb = peak(vekbbs, driver, options, load, seconds)
            if load is idle:
                references[options] = kb
                print(f"  {name:40} {kb:7d} kB")
            else:
                print(f"  {name:40} {kb:7d} kB  ({kb - references[options]:+d} kB)")


if __name__ == "__main__":
    main()
