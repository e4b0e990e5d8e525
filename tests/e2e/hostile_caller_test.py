#!/usr/bin/env python3
"""The built door with a hostile caller on a real line, started as a BBS starts it.

    hostile_caller_test.py VEKBBS [CASE] [--seed N]

- A megabyte of seeded random bytes at every prompt the caller meets: the menu, each of the
  six fields of an advertisement, the review question and the listing's page prompt. Each
  flood leaves out only the bytes that would take the door away from that prompt (a menu
  choice, Enter in a field, Yes or Abort at the review), so the door must still be there to
  answer the next key; then one advertisement is confirmed, and the files must hold it
  whole and nothing else. With the door's own UART driver most of a flood is lost in its
  receive buffer, as on a PC; FOSSIL takes every byte, so where each byte draws a screen
  (the menu, the page prompt) its floods are 8 KB.
- Long runs of ESC and of 0xFF at the same prompts, with and without the telnet filter.
- A telnet caller who asks and asks and never reads the answers.

A door still busy with a flood may lose a key that arrives meanwhile; so the key that ends
a flood is sent again until the door answers it.
"""

import os
import random
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import check, summary  # noqa: E402
from hostile_line import start  # noqa: E402
from launcher_node import PROMPTS  # noqa: E402
from stored_ads import empty_files, make_node, snapshot, stored_files, untouched, whole, write  # noqa: E402

MENU = "What would you like to do?"
REVIEW = "Is this Okay?"
PAGE_PROMPT = "]ontinue,["
MARKER = "Zq7Kx3Wp"  # typed into a field, it comes back whole once the door has caught up
MEGABYTE = 1 << 20
FIRST_ADS = ["Harbour", "Lighthouse", "Quay"]  # three, so that the listing pauses

# The bytes that would take the door away from each prompt.
LEAVES = {
    "menu": b"AaRrLlIiQq",
    "field": b"\r;",  # ";" stacks the rest of the line for the next fields
    "review": b"YyAa;",  # any other key asks the fields again: the flood stays in the entry
    "page": b"\x03\x0bSsNnAaLlIiQq",  # R at the menu lists again, and pauses again
}


def random_floods(seed, sizes):
    rng = random.Random(seed)

    def flood(prompt):
        size = sizes.get(prompt, MEGABYTE)
        data = b""
        while len(data) < size:
            data += rng.randbytes(size).translate(None, LEAVES[prompt])
        return data[:size]
    return flood


def runs(size, sizes):
    return lambda prompt: b"\x1b" * sizes.get(prompt, size) + b"\xff" * sizes.get(prompt, size)


def to_review(line):
    """From a field, Enter until the review question; each answer is the next prompt."""
    for _ in PROMPTS:
        line.type("\r")
        if line.shows_any(PROMPTS[1:] + [REVIEW]) == REVIEW:
            return
    raise AssertionError("six times Enter never reached the review")


def walk(vekbbs, root, wire, config, options, floods):
    """Floods every prompt in turn on one call; the files must be as they were until the
    advertisement is confirmed, and then hold it whole."""
    node = make_node(root, config=config)
    write(node, "VEKBBS.HLP", "How to use the door.\r\n")
    stored_files(node, FIRST_ADS)
    before = snapshot(node)
    line = start(vekbbs, node, wire, options)
    try:
        line.shows(MENU)
        line.flood(floods("menu"))
        line.repeat(b"A", PROMPTS[0])
        for index in range(len(PROMPTS)):
            line.flood(floods("field"))
            line.repeat(MARKER.encode(), MARKER)
            line.type("\r")
            line.shows(PROMPTS[index + 1] if index + 1 < len(PROMPTS) else REVIEW)
        line.flood(floods("review"))
        line.repeat(MARKER.encode(), MARKER[1:])  # its first byte asked the fields again
        to_review(line)
        untouched(node, before)
        line.type("Y")
        line.shows(MENU)
        names = whole(node, newest_coded=True)
        assert names[:-1] == FIRST_ADS, f"stored {names}"
        line.type("R")
        line.shows(PAGE_PROMPT)
        line.flood(floods("page"))
        code = line.repeat_until_end(b"Q")
        assert code == 0, f"exit code {code}"
        assert whole(node, newest_coded=True) == names, "the listing's flood stored something"
        return line.received
    finally:
        line.close()


FOSSIL = "FOSSIL\r\n"
# FOSSIL takes every key, and a key at the menu or the page prompt draws a screen: a
# megabyte there would be a million screens, so those floods are 8 KB.
SCREENS = {"menu": 1 << 13, "page": 1 << 13}
RUN = 1 << 16
RUN_SCREENS = {prompt: size // 2 for prompt, size in SCREENS.items()}


def unread_answers(vekbbs, root):
    """A telnet caller asks DO of an option the door refuses, a megabyte of asking, and reads
    none of the answers; then it reads again: it gets no more answers than a line holds, and
    the door answers its next key."""
    node = make_node(root)
    empty_files(node)
    write(node, "VEKBBS.HLP", "How to use the door.\r\n")
    line = start(vekbbs, node, "socket", ("--telnet",))
    try:
        line.shows(MENU)
        before = line.received
        line.type(b"\xff\xfd\x1f" * (MEGABYTE // 3))
        line.repeat(b"I", "How to use the door.")
        came = line.received - before
        assert came < 64 * 1024, f"{came} bytes of answers piled up for the caller"
        code = line.repeat_until_end(b"Q")
        assert code == 0, f"exit code {code}"
        return line.received
    finally:
        line.close()


def cases(seed):
    """By name: what it does, and the call that does it."""
    def walking(wire, config, options, floods):
        return lambda vekbbs, root: walk(vekbbs, root, wire, config, options, floods)
    return {
        "random-uart-pty": ("random bytes, UART driver on a pty",
                            walking("pty", "", (), random_floods(seed, {}))),
        "random-fossil-socket": ("random bytes, FOSSIL on a socket",
                                 walking("socket", FOSSIL, (), random_floods(seed, SCREENS))),
        "runs-uart-pty": ("ESC and 0xFF runs, UART driver on a pty",
                          walking("pty", "", (), runs(RUN, {}))),
        "runs-uart-telnet": ("ESC and 0xFF runs, UART driver, telnet on a socket",
                             walking("socket", "", ("--telnet",), runs(RUN, {}))),
        "runs-fossil-telnet": ("ESC and 0xFF runs, FOSSIL, telnet on a socket",
                               walking("socket", FOSSIL, ("--telnet",), runs(RUN, RUN_SCREENS))),
        "runs-fossil-stdio": ("ESC and 0xFF runs, FOSSIL on standard input and output",
                              walking("stdio", FOSSIL, (), runs(RUN, RUN_SCREENS))),
        "telnet-unread-answers": ("telnet questions whose answers are never read",
                                  unread_answers),
    }


def main():
    arguments = sys.argv[1:]
    seed = 1995
    if len(arguments) >= 3 and arguments[-2] == "--seed":
        seed = int(arguments[-1])
        arguments = arguments[:-2]
    chosen = cases(seed)
    if len(arguments) not in (1, 2) or not set(arguments[1:]) <= set(chosen):
        print(__doc__)
        print("cases:", " ".join(chosen))
        return 2
    vekbbs = os.path.abspath(arguments[0])
    if arguments[1:]:
        chosen = {arguments[1]: chosen[arguments[1]]}
    print(f"seed {seed} (--seed {seed} repeats this run)")
    root = tempfile.mkdtemp(prefix="vek-hostile-")
    results = []
    try:
        for name, call in chosen.values():
            started = time.monotonic()
            try:
                received = call(vekbbs, root)
                check(results, f"{name}: {received} bytes came back in "
                      f"{time.monotonic() - started:.1f} s", True)
            except AssertionError as failure:
                check(results, name, False, str(failure))
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return summary(results)


if __name__ == "__main__":
    sys.exit(main())
