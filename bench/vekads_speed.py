#!/usr/bin/env python3
"""Measures the built vekads on large advertisement files, each figure beside `grep -c` over the
same file in the same run.

  vekads_speed.py VEKADS [ADS] [RUNS]

A node with ADS advertisements (100 000 by default) as the door stores them: `vekads list`,
`vekads list --json` and `vekads search` over it, `vekads delete --yes` of the oldest, the
middle and the newest one (each on a fresh copy of the node); the best of RUNS (3) wall
times and the peak memory of each. The listing's peak memory is measured also on a node with
a tenth of the advertisements: streamed, it does not grow with their number.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from stored_ads import LABELS, SAUCE, STARS, WHITE, make_node, write  # noqa: E402


def block(number, ansi):
    values = (f"Board number {number}", f"Sysop {number}", f"555-{number:06}", "24 hours",
              "300-33600", "Fidonet 1:2/3, files, doors")
    lines = [" ", STARS, " "] + [(WHITE if ansi else "") + label + value
                                 for label, value in zip(LABELS, values)]
    return "".join(line + "\r\n" for line in lines)


def node_with(root, count):
    node = make_node(root)
    write(node, "ALLADS.ASC", "".join(block(n, False) for n in range(count)))
    write(node, "ALLADS.ANS", "".join(block(n, True) for n in range(count)) + SAUCE)
    write(node, "VEKBBS.LOG", "".join(f"JOE CALLER : Board number {n}\r\n" * 2
                                      for n in range(count)))
    write(node, "LASTAD.ASC", block(count - 1, False))
    write(node, "LASTAD.ANS", block(count - 1, True))
    return node


def measure(command, cwd, runs, fresh=None):
    """Best wall time of runs, each on a fresh copy of the node when fresh is given."""
    best = None
    for _ in range(runs):
        place = fresh() if fresh else cwd
        start = time.perf_counter()
        done = subprocess.run(command, cwd=place, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
        took = time.perf_counter() - start
        assert done.returncode == 0, f"{command}: exit {done.returncode}"
        best = took if best is None else min(best, took)
        if fresh:
            shutil.rmtree(place)
    return best


def peak_memory(command, cwd):
    """The peak memory (KB) of one run, by GNU time: a child of this Python process would
    count the pages it shares with it before its exec."""
    done = subprocess.run(["/usr/bin/time", "-f", "%M", *command], cwd=cwd,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    assert done.returncode == 0, f"{command}: exit {done.returncode}"
    return int(done.stderr.strip().splitlines()[-1])


def main():
    vekads = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 100_000
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    root = tempfile.mkdtemp(prefix="vekads-bench-")
    try:
        node = node_with(root, count)
        small = node_with(root, count // 10)
        size = os.path.getsize(os.path.join(node, "ALLADS.ANS")) >> 20
        print(f"vekads on {count} advertisements (ALLADS.ANS {size} MB), best of {runs}:")
        grep = measure(["grep", "-c", "BBS Name", "ALLADS.ASC"], node, runs)
        grep_ansi = measure(["grep", "-c", "BBS Name", "ALLADS.ANS"], node, runs)
        reference = f"grep -c over ALLADS.ASC {grep * 1000:.0f} ms, ALLADS.ANS {grep_ansi * 1000:.0f} ms"
        for what, command, limit in (
                ("list", ["list"], 0.5),
                ("list --json", ["list", "--json"], None),
                ("search", ["search", f"number {count // 2}"], 0.5)):
            took = measure([vekads, *command], node, runs)
            mark = "" if limit is None else f" (at most {limit * 1000:.0f} ms)"
            print(f"  {what:14} {took * 1000:6.0f} ms{mark}; {reference}")
        big = peak_memory([vekads, "list"], node)
        tenth = peak_memory([vekads, "list"], small)
        print(f"  list peak memory {big} KB on {count} ads, {tenth} KB on {count // 10}")

        def fresh():
            return shutil.copytree(node, node + f"-copy-{time.monotonic_ns()}")

        for what, number in (("oldest", 1), ("middle", count // 2), ("newest", count)):
            took = measure([vekads, "delete", "--yes", str(number)], None, runs, fresh)
            place = fresh()
            peak = peak_memory([vekads, "delete", "--yes", str(number)], place)
            shutil.rmtree(place)
            print(f"  delete {what:7} {took * 1000:6.0f} ms (at most 1000 ms), peak {peak} KB; "
                  f"{reference}")
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
